// ThreatenEvent.h - the collection dialog that opens when a due debtor
// refuses to pay. The player collects at once or threatens again and again:
// each successful threat raises what the debtor pays, each threat risks the
// debtor fleeing with the loan. The dialog lives on the town HUD; the walker
// that opened it polls `finished` / `fled` and finishes the outcome. The
// dialog never removes itself.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace bf {
class Label;
class Layer;
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace bf
class PulseWave;
class TextWindow;
class TutorialLayer;
class UILayer;

class ThreatenEvent : public bf::Layer {
public:
    // Phases of the dialog.
    enum PHASE : int {
        PHASE_INTRO = 0,     // the "取立チャンス！" letters
        PHASE_WAIT_TAP = 1,  // tap to continue
        PHASE_DIALOG = 2,    // dialog built, the excuse typing
        PHASE_CHOICE = 3,    // threaten or collect
        PHASE_SUCCESS = 4,   // the success banner is showing
    };
    // Success chance of the fourth and later threats.
    static constexpr float kLateThreatSuccessRate = 0.5f;
    // Collect factor while no threat has been made (as a willing debtor).
    static constexpr float kWillingRate = 1.7f;
    // Every this many finished collections shows the full-screen ad.
    static constexpr int kCloseAdInterval = 5;
    // Full-screen ad spot of the collection dialog.
    static constexpr int kCloseAdSpot = 3;
    // Amounts never grow beyond this (they are paid through a 32-bit count-up).
    static constexpr long long kMaxAmount = 2000000000LL;

    static ThreatenEvent* create(int loanMoney, int customerType, UILayer* hud);
    const char* typeName() const override { return "ThreatenEvent"; }

    // r raised to the threat count (r itself for counts 0 and 1).
    float calcUpRate(float r) const;
    // 1.7 for count 1; else r raised to (count - 1) (r itself for counts 0 and 2).
    float calcReturnRate(float r) const;
    // What the debtor owes after one more successful threat.
    int GetRaiseMoney() const;
    // What is paid when the player collects now.
    int GetCollectMoney() const;

    // --- handlers ---
    void buttonNoCallback(bf::Ref* sender);     // threaten
    void buttonYesCallback(bf::Ref* sender);    // collect
    void buttonCloseCallback(bf::Ref* sender);  // back to the city
    void successAnimeFinishCallback();

    void update(float dt) override;

    // Finished collections since the app started.
    static int GetFinishCount() { return ms_FinishCount; }
    // Back to the values of a new process (the app's relaunch).
    static void ResetProcessCounters() { ms_FinishCount = 0; }

    // --- results read by the walker ---
    bool finished = false;
    bool fled = false;
    // The ledger slot of the debtor (set by the walker that opens the dialog;
    // -1 when none): the outcome frees it in the same commit as the money.
    int slot = -1;

    // --- read by tests ---
    int GetPhase() const { return m_Phase; }
    int GetThreatCount() const { return m_ThreatCount; }
    int GetLoanMoney() const { return m_LoanMoney; }
    int GetCustomerType() const { return m_CustomerType; }
    bool isCollected() const { return m_Collected; }
    PulseWave* GetPulseWave() const { return m_PulseWave; }
    bf::Sprite* GetPortrait() const { return m_Portrait; }
    bf::Sprite* GetNamePlate() const { return m_NamePlate; }
    bf::Label* GetThreatenLabel() const { return m_ThreatenLabel; }
    bf::Label* GetCollectLabel() const { return m_CollectLabel; }
    bf::MenuItemSprite* GetThreatenItem() const { return m_ThreatenItem; }
    bf::MenuItemSprite* GetCollectItem() const { return m_CollectItem; }
    TextWindow* GetTextWindow() const { return m_TextWindow; }
    // The blinking next mark on the banner that asks for the tap (phase 1).
    bf::Sprite* GetTapMark() const { return m_TapMark; }
    // The opaque cover over the HUD's footer while the dialog is up.
    bf::Node* GetFooterCover() const { return m_FooterCover; }
    bf::Node* GetHeaderCover() const { return m_HeaderCover; }

protected:
    ThreatenEvent() = default;
    bool initWithLoan(int loanMoney, int customerType, UILayer* hud);

private:
    void recordOutcome(int amount);
    // Builds the dialog after the first tap.
    void buildDialog();
    // Offers the threaten / collect choice.
    void showChoice();
    // Rounds loan x rate up to the type's unit, within kMaxAmount.
    int amountFor(float rate) const;
    // Refreshes the texts of the two amount labels.
    void refreshAmountLabels();
    // Adds the threat-lesson overlay (TutorialLayer of `state`) at z 10.
    void openTutorial(int state);
    // Removes the overlay once it reports finished (phase 3).
    void pollTutorial();

    UILayer* m_Hud = nullptr;
    int m_LoanMoney = 0;
    int m_CustomerType = 0;
    int m_ThreatCount = 0;
    int m_Phase = PHASE_INTRO;
    bool m_Collected = false;
    bf::Dimmer* m_Dimmer = nullptr;
    bf::Node* m_FooterCover = nullptr;
    bf::Node* m_HeaderCover = nullptr;
    bf::Sprite* m_TapMark = nullptr;
    bf::Sprite* m_Portrait = nullptr;
    bf::Sprite* m_NamePlate = nullptr;
    PulseWave* m_PulseWave = nullptr;
    TextWindow* m_TextWindow = nullptr;
    bf::Menu* m_ChoiceMenu = nullptr;
    bf::MenuItemSprite* m_ThreatenItem = nullptr;
    bf::MenuItemSprite* m_CollectItem = nullptr;
    bf::Label* m_ThreatenLabel = nullptr;
    bf::Label* m_CollectLabel = nullptr;
    bf::Label* m_MoneyLabel = nullptr;
    bf::Layer* m_TopLayer = nullptr;
    bf::Layer* m_BottomLayer = nullptr;
    bf::Sprite* m_SuccessBanner = nullptr;
    TutorialLayer* m_Tutorial = nullptr;  // the threat-lesson overlay, when present

    static int ms_FinishCount;
};
