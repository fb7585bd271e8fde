// UILayer.h - the head-up display shown over the office and the town: the
// funds counter ("軍資金") with its count-up for incoming repayments, the
// target amount, the current territory, the navigation buttons, the switch
// between office and town, and the free SNS advertising burst.
//
// The HUD knows neither scene: a tap on the town button raises a request the
// office polls (it pushes the town), the back button pops to the scene below,
// and the visitors bought by an advertising post wait here until the office
// takes them.
//
// While a scene is shown its HUD holds the live money and outstanding-loan
// values: every change of money goes through MakeMoneyLabel, which stores it
// at once. The player's funds, as every other screen sees them, are
// money + the part of a repayment still counting up (GetFunds()).
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/node.h"

namespace bf {
class Label;
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace bf
class MovieAdEventLayer;

// Which HUD a scene gets.
enum UI_TYPE : int {
    UI_TYPE_NONE = -1,   // not set up yet
    UI_TYPE_OFFICE = 0,  // office: header and footer with the office buttons
    UI_TYPE_TOWN = 1,    // town: header and footer with the town buttons
    UI_TYPE_HEADER = 2,  // header only; nothing happens per frame
};

class UILayer : public bf::Layer {
public:
    // Money and the outstanding-loan count are kept within [0, kMoneyMax].
    static constexpr long long kMoneyMax = 9999999999LL;
    // Ledger size: no visitor is announced with this many loans outstanding.
    static constexpr int kMaxLoans = 50;
    // Seconds between two free SNS advertising posts.
    static constexpr int kPublicityInterval = 3600;
    // Visitors of one advertising burst.
    static constexpr int kPublicityVisitors = 5;
    // Every this many office/town switches shows the full-screen ad.
    static constexpr int kSceneSwitchAdInterval = 7;
    // Seconds of the office/town flip.
    static constexpr float kFlipSeconds = 0.5f;
    // Funds at which the review pop-up is armed.
    static constexpr long long kReviewMoney = 1500000;
    // Z-order of a reward-video offer over the HUD.
    static constexpr int kMovieAdOfferZ = 10;

    // Builds the HUD of `type` for `sceneNode` (the owning scene layer; not owned).
    static UILayer* create(UI_TYPE type, bf::Node* sceneNode);
    ~UILayer() override;
    const char* typeName() const override { return "UILayer"; }

    // The most recently built HUD that is alive (the one on screen).
    static UILayer* _mine;

    // Target amount ("目標金額") for a current territory 0..5.
    static long long GetTargetMoney(int area);

    // --- money ---
    // Sets money (clamped), refreshes the label, stores it, updates the
    // territory-list badge and arms the review pop-up.
    void MakeMoneyLabel(long long money);
    // Sets the outstanding-loan count (clamped), refreshes the target label, stores it.
    void MakeLoanLabel(long long loan);
    // Starts a count-up that adds `money` over one second.
    // Adds a repayment to money at once (it is stored with the action that
    // earned it); the counter then climbs to it over one second.
    void SetReturnMoney(int money);
    // One step of the count-up (scheduled every frame while it runs).
    void UpdateReturnMoneyAnime(float dt);
    // Ends a running count-up at once: the counter shows all the money. Run
    // before a scene switch and before anything sets money from the funds.
    void FinishReturnMoneyAnime();
    // Reloads money and loans from the store (every 0.1 s).
    void UpdateMoney(float dt);

    // The money the counter shows (the stored money minus the part of a
    // repayment still counting up).
    long long GetMoney() const { return m_Money - m_ReturnMoney; }
    long long GetLoan() const { return m_Loan; }
    // The part of a repayment the counter has not shown yet.
    int GetReturnMoney() const { return m_ReturnMoney; }
    // The player's funds: the stored money, what the counter shows + the pending part.
    long long GetFunds() const { return m_Money; }
    int GetCurrentArea() const { return m_CurrentArea; }
    UI_TYPE GetUIType() const { return m_UIType; }

    // --- flags other screens use ---
    // The HUD's buttons and the office's visitor logic work only while set.
    bool m_IsButtonEnable = false;
    // Holds the count-up where it is.
    bool m_IsReturnMoneyStop = false;

    // True once after the territory-list button was pressed: the scene that
    // owns the HUD opens the list (MapListLayer) over it.
    bool TakeTerritoryListRequest();

    // --- office extras ---
    // Shows the pulsing reward-video button (office); once.
    void setMovieAdButton();
    bool isMovieAdButtonShown() const { return m_MovieAdMenu != nullptr; }
    bf::Sprite* GetTownListBadge() const { return m_TownListBadge; }
    bf::Sprite* GetPublicityBadge() const { return m_PublicityBadge; }

    // --- the parts other screens point at (tutorial spotlights) ---
    bf::Layer* GetTopLayer() const { return m_TopLayer; }
    bf::Layer* GetBottomLayer() const { return m_BottomLayer; }
    bf::Label* GetMoneyLabel() const { return m_MoneyLabel; }
    // The button that changes scenes: "go to town" (office) or "back to the office" (town).
    bf::Node* GetSceneSwitchButton() const { return m_SceneSwitchButton; }

    // A cover for the footer panel as it looks under a modal screen's dimmer of
    // `dimmerOpacity`: the panel's picture without its buttons, opaque, for a
    // layer centred on the screen (the footer's shift for the aspect
    // included). A modal screen whose buttons lie over the footer puts it
    // just above its dimmer, so the HUD's buttons and captions neither show
    // through its buttons nor peek out beside them.
    static bf::Node* CreateFooterCover(uint8_t dimmerOpacity);
    // The same for the header panel (the band above it on tall screens
    // included): a modal screen with its own funds strip puts it just above
    // its dimmer, so the HUD's funds and target never show beside the strip's.
    static bf::Node* CreateHeaderCover(uint8_t dimmerOpacity);

    // --- button handlers ---
    void GoTownPushCallback(bf::Ref* sender);
    void BackOfficePushCallback(bf::Ref* sender);
    void GoTownListPushCallback(bf::Ref* sender);
    void GoCustomerListPushCallback(bf::Ref* sender);
    void SettingPushCallback(bf::Ref* sender);
    void BoostTimePushCallback(bf::Ref* sender);
    void GoPublicityListPushCallback(bf::Ref* sender);
    void MovieAdPushCallback(bf::Ref* sender);

    // --- SNS advertising (answers of the platform's share dialogs) ---
    static void SelectShareServiceTypeAdvertise(const int& service);
    static void SuccessPostAdvertise(const int& service);

    // The open reward-video offer, if any.
    MovieAdEventLayer* GetMovieAdLayer() const { return m_MovieAdLayer; }
    // Opens the reward-video offer of `kind` (0 money, 1 collect from
    // everyone) at z 10; returns it or null. The buttons keep it as theirs.
    MovieAdEventLayer* openMovieAdOffer(int kind);
    // True once after a watched town video made every loan due at once: the
    // town then lets its walkers reload their loan times.
    bool TakeLoansMadeDue();

    // Office/town switches since the app started (one counter for both ways).
    static int GetSceneChangeCount() { return ms_SceneChangeCount; }

    // --- flags the owning scene polls ---
    // True once after the town button was pressed: the office pushes the town.
    bool TakeTownRequest();
    // True once after the album button was pressed: the office opens the album.
    bool TakeCustomerListRequest();
    // Visitors bought by successful advertising posts that the office has not
    // taken yet; taking them clears the count.
    static int TakeAdvertisedVisitors();
    // Back to the values of a new process (the app's relaunch).
    static void ResetProcessCounters();

    void update(float dt) override;
    void onEnter() override;

protected:
    UILayer() = default;
    bool initWithType(UI_TYPE type, bf::Node* sceneNode);

private:
    void refreshMoneyText();
    void buildHeader();
    void buildOfficeFooter();
    void buildTownFooter();
    // Menu with one image button placed at `pos` on the bottom layer.
    bf::MenuItemImage* addFooterButton(const std::string& normal, const std::string& pressed, bf::Vec2 pos, int z,
                                       void (UILayer::*handler)(bf::Ref*), bf::Menu** menuOut = nullptr);
    // Shifts header and footer for the screen's aspect.
    void adjustForAspect();
    void refreshTownListBadge();
    // Counts a scene switch and shows the full-screen ad on every 7th.
    static void countSceneChange();
    // True when a button of the "other buttons" group may act.
    bool canUseMenuButton() const;

    // --- screens not built yet ---
    // Asks the office for the customer album.
    void openCustomerList();
    // Opens the settings sheet (SettingLayer) over this HUD.
    void openSettings();
    // Pays out and removes a finished reward-video offer.
    void pollMovieAdOffer();

    UI_TYPE m_UIType = UI_TYPE_NONE;
    bf::Node* m_SceneNode = nullptr;  // not owned
    bf::Layer* m_TopLayer = nullptr;
    bf::Layer* m_BottomLayer = nullptr;
    bf::Label* m_AreaLabel = nullptr;
    bf::Menu* m_BoostMenu = nullptr;
    bf::Node* m_SceneSwitchButton = nullptr;
    bf::Label* m_MoneyLabel = nullptr;
    bf::Label* m_TargetLabel = nullptr;
    long long m_Money = 0;
    long long m_Loan = 0;
    int m_CurrentArea = 0;
    int m_ReturnRate = 0;
    int m_ReturnMoney = 0;
    MovieAdEventLayer* m_MovieAdLayer = nullptr;  // the open reward-video offer (a child)
    bool m_LoansMadeDue = false;
    bf::Menu* m_MovieAdMenu = nullptr;
    bf::Sprite* m_TownListBadge = nullptr;
    bf::Sprite* m_PublicityBadge = nullptr;
    bool m_TerritoryListRequested = false;

    bool m_TownRequested = false;
    bool m_CustomerListRequested = false;

    static int ms_SceneChangeCount;
    static int ms_AdvertisedVisitors;
};
