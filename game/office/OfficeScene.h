// OfficeScene.h - the hub of the game: the back-street office with its PC.
//
// Every PC tap types one advertising line on the PC screen; after a drawn
// number of taps someone knocks: usually a customer, handed to the loan offer
// (LoanSelect), one time in twenty yakuza, handed to the tribute visit (Gang).
// The office owns the HUD, turns a granted loan into money and a ledger slot,
// applies the tribute, runs the visitor bursts bought by advertising posts,
// hosts the tutorial overlay and the secretary events, and answers the back key.
//
// The visiting screens never call back: they raise a flag, the office polls it
// in update(), reads the results and removes them.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/events.h"
#include "ui/CustomLayer.h"

namespace bf {
class Label;
class Menu;
class MenuItemSprite;
class Scene;
class Sprite;
}  // namespace bf
class Gang;
class LoanSelect;
class MapListLayer;
class Popup_ClearShare;
class Popup_Review;
class Secretary;
class TutorialLayer;
class UILayer;

class OfficeScene : public CustomLayer {
public:
    // What the office is busy with.
    enum MODE : int {
        MODE_IDLE = 0,       // the PC reacts, idle checks run
        MODE_CUSTOMER = 1,   // a LoanSelect is open
        MODE_GANG = 2,       // a Gang is open
        MODE_ABSENCE = 3,    // the secretary reports the absence tribute
        MODE_SECRETARY = 4,  // a secretary event
        MODE_REVIEW = 5,     // the review pop-up
    };

    // Taps per visitor are drawn from kMinTapTarget .. kMaxTapTarget - 1.
    static constexpr int kMinTapTarget = 10;
    static constexpr int kMaxTapTarget = 30;
    // One visitor in this many is yakuza.
    static constexpr int kGangChance = 20;
    // Taps of the tutorial's PC lessons.
    static constexpr int kTutorialTaps = 20;
    // Outstanding loans at which the PC only shows the limit alert.
    static constexpr int kMaxLoans = 50;
    // A burst stops early above this many outstanding loans.
    static constexpr int kBurstLoanLimit = 48;
    // The PC screen shows fewer rendered lines than this.
    static constexpr int kMaxPcLines = 20;
    // Every this many PC taps shows a full-screen ad.
    static constexpr int kPcTapAdInterval = 100;
    // PC taps (without the reward-video button) before the button is offered.
    static constexpr int kPcTapMovieAd = 199;
    // Seconds from the knock to the visitor entering.
    static constexpr float kVisitorDelay = 2.0f;
    // Money and ledger of a restarted tutorial.
    static constexpr long long kTutorialMoney = 500000;

    // A new scene with a new office; stops a running advertising burst.
    static bf::Scene* createScene();
    static OfficeScene* create();
    const char* typeName() const override { return "OfficeScene"; }
    ~OfficeScene() override;

    // --- shared with other screens ---
    // The advertising burst: a successful post adds 5 and sets the flag.
    static bool _continue;
    static int _continueCnt;
    // PC taps counted towards offering a reward video.
    static int _cntPcTapTotal;
    // PC taps counted towards a full-screen ad.
    static int _pcTapCountInterstitial;
    // Back to the values of a new process (the app's relaunch).
    static void ResetProcessCounters();

    // --- handlers ---
    // The PC button.
    void pcPushCallback(bf::Ref* sender);
    // The back key: quit confirmation in idle mode only.
    void onKeyReleased(bf::KeyCode key, bf::Event* event);

    // --- office events (the secretary's scenes) ---
    // Starts the absence report when the player was away a day or more; returns whether it did.
    bool CheckBackgroundGang();
    // Starts the secretary's line for a money milestone reached.
    void CheckMoneyEvent();
    // Runs a secretary event (mode 4) frame by frame.
    void UpdateSecretaryEvent();

    void update(float dt) override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

    // --- state other screens and tests read ---
    int GetMode() const { return m_Mode; }
    UILayer* GetHud() const { return m_Hud; }
    int GetTapCount() const { return m_TapCount; }
    int GetTapTarget() const { return m_TapTarget; }
    const std::vector<std::string>& GetPcLines() const { return m_PcLines; }
    bf::Label* GetPcLabel() const { return m_PcLabel; }
    LoanSelect* GetLoanSelect() const { return m_LoanSelect; }
    Gang* GetGang() const { return m_Gang; }
    Secretary* GetSecretary() const { return m_Secretary; }
    TutorialLayer* GetTutorialLayer() const { return m_TutorialLayer; }
    bool IsBurstPending() const { return m_BurstPending; }
    // Where the PC is (its button's menu), for the tutorial's spotlight.
    bf::Vec2 GetPcPosition() const;

    // Money after `visits` absence visits at `rate` each. Amounts that fit 32
    // bits are reduced in single precision, as the game's figures expect;
    // larger ones in double precision instead of being cut to 32 bits.
    static long long AbsenceMoneyAfter(long long funds, int visits, float rate);

protected:
    bool init() override;

private:
    // Background picture for a current territory.
    static const char* BackgroundFor(int area);
    // Types one advertising line on the PC screen.
    void typePcLine();
    // Knock and visitor after the tap target (Algorithm of an announcement).
    void announceVisitor();
    // The knock of a burst visitor.
    void announceBurstVisitor();
    // Shows the knock text twice, `gap` seconds apart, with its sound.
    void runKnock(bool gang, float gap);
    // Opens a customer visit (mode 1) or a yakuza visit (mode 2).
    void openLoanSelect();
    void openGang();
    // Ends a visit: back to idle with the PC and the HUD working again.
    void reenableAfterVisit();
    void setPcEnabled(bool on);
    void clearPcScreen();
    void removeMailSprite();
    // The "カタッ" under the finger.
    void showTapFeedback();
    // Applies a closed loan offer / a closed yakuza visit.
    void finishLoanSelect();
    void finishGang();

    // --- office events (OfficeEvents.cpp) ---
    // The first-entry event of a new territory or of the cleared game.
    void checkFirstEntryEvent();
    // Runs the absence report (mode 3) frame by frame.
    void updateAbsenceReport();
    // Adds the secretary of an event at z 5.
    void openEventSecretary();

    // --- the tutorial overlay ---
    // Adds the tutorial overlay (TutorialLayer) of `type` at z 10.
    void openTutorialLayer(int type);
    // Switches the running overlay to `type` (TutorialLayer::SetType).
    void setTutorialLayerType(int type);
    // Removes the tutorial overlay, if any.
    void removeTutorialLayer();
    // True when the overlay reports finished (its phase 3).
    bool isTutorialLayerFinished() const;
    // Opens the loan lesson's next scripted visitor when the overlay asks for one.
    void openTutorialVisitor();

    // --- the review pop-up ---
    // Adds the review pop-up (Popup_Review) at z 10; true when added.
    bool openReviewPopup();
    // True when the review pop-up reports closed.
    bool isReviewPopupClosed() const;
    void removeReviewPopup();

    UILayer* m_Hud = nullptr;
    bf::Menu* m_PcMenu = nullptr;
    bf::MenuItemSprite* m_PcButton = nullptr;
    bf::Label* m_PcLabel = nullptr;
    std::vector<std::string> m_PcLines;
    LoanSelect* m_LoanSelect = nullptr;
    Gang* m_Gang = nullptr;
    int m_Mode = MODE_IDLE;
    bf::Sprite* m_MailSprite = nullptr;
    int m_TapCount = 0;
    int m_TapTarget = kMinTapTarget;
    Secretary* m_Secretary = nullptr;
    TutorialLayer* m_TutorialLayer = nullptr;
    // The open LoanSelect is one of the loan lesson's scripted visitors.
    bool m_TutorialVisitor = false;
    bool m_BurstPending = false;
    // A visitor has knocked and comes in after kVisitorDelay: the office's
    // idle events (the absence report) wait until the visit is over.
    bool m_VisitorOnTheWay = false;
    int m_AbsenceCount = 0;
    int m_EventIndex = -1;
    int m_EventLine = -1;
    Popup_ClearShare* m_SharePopup = nullptr;
    Popup_Review* m_ReviewPopup = nullptr;
    bool m_EnterFinished = false;
    bf::RefPtr<MapListLayer> m_MapList;  // the open territory list (a child of the HUD), held until it leaves
};
