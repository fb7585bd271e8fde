// LoanSelect.h - the loan offer: the modal screen that opens in the office
// when a customer comes in. It picks the customer type (unless the caller
// fixes it), works out the amount asked for, shows the visitor's portrait and
// request line and lets the player lend or send the visitor home.
//
// It moves no money and writes no ledger slot itself: it records the outcome
// (requestMoney, customerType, closed) and its owner (the office or the
// tutorial overlay) polls `closed` each frame, applies the outcome and
// removes the screen. The screen never removes itself.
#pragma once

#include <string>

#include "ui/CustomLayer.h"

namespace bf {
class Label;
class Layer;
class Menu;
class Sprite;
}  // namespace bf
class CustomSprite;
class TextWindow;
class UILayer;

class LoanSelect : public CustomLayer {
public:
    // Requests are varied by up to this share either way.
    static constexpr float kRequestSpread = 0.15f;
    // While the tutorial runs no request exceeds this before rounding.
    static constexpr int kTutorialRequestCap = 149999;
    // Factor applied until a tutorial request is under the cap.
    static constexpr float kTutorialRequestShrink = 0.9f;
    // Every this many closed loan screens shows the full-screen ad.
    static constexpr int kCloseAdInterval = 20;
    // Full-screen ad spot of the loan screen.
    static constexpr int kCloseAdSpot = 2;

    // A visitor of a type chosen by SelectType.
    static LoanSelect* create(UILayer* hud);
    // A visitor of a fixed customer type (the tutorial's scripted visitors).
    static LoanSelect* create(UILayer* hud, int type);
    ~LoanSelect() override = default;
    const char* typeName() const override { return "LoanSelect"; }

    // Roster index of the next visitor: types of the current territory, the
    // one before it and the everywhere-types; a never-seen type first.
    static int SelectType();
    // The amount a visitor of `type` asks for (random spread, tutorial cap,
    // rounding up) when `currentArea` is the current territory.
    static int CalcRequestMoney(int type, int currentArea);
    // Loan screens closed since the app started.
    static int GetCloseCount() { return ms_CloseCount; }
    // Back to the values of a new process (the app's relaunch).
    static void ResetProcessCounters() { ms_CloseCount = 0; }

    // --- button handlers ---
    void buttonYesCallback(bf::Ref* sender);
    void buttonNoCallback(bf::Ref* sender);
    void buttonCloseCallback(bf::Ref* sender);
    void customerButtonPushCallback();

    void update(float dt) override;

    // --- results read by the owner once `closed` is set ---
    // The amount asked for; 0 when nothing is lent.
    int requestMoney = 0;
    // Roster index of the visitor; -1 when nothing is lent.
    int customerType = -1;
    // Set by the close button.
    bool closed = false;

    // --- read by tests ---
    bool isButtonsRevealed() const { return m_ButtonsRevealed; }
    bool isCountDownRunning() const { return m_CountDown; }
    TextWindow* GetTextWindow() const { return m_TextWindow; }
    // The opaque cover over the HUD's footer, under the button row.
    bf::Node* GetFooterCover() const { return m_FooterCover; }
    bf::Node* GetHeaderCover() const { return m_HeaderCover; }
    CustomSprite* GetPortrait() const { return m_Portrait; }
    bf::Label* GetMoneyLabel() const { return m_MoneyLabel; }
    const std::string& GetRequestLine() const { return m_RequestLine; }

protected:
    LoanSelect() = default;
    bool initWithHud(UILayer* hud, int type);

private:
    // Replaces the yes/no pair by the single close button; hides the profile button.
    void showCloseButton();
    // Switches the portrait to "real_" + key + suffix.
    void setPortrait(const char* suffix);
    // The visitor goes home: refusal line, sad face, nothing lent.
    void sendHome();
    // Opens the customer's profile (CustomerProfileLayer) at z 5 once it exists.
    void openCustomerProfile();

    UILayer* m_Hud = nullptr;
    bf::Layer* m_TopLayer = nullptr;
    bf::Dimmer* m_Dimmer = nullptr;
    bf::Node* m_FooterCover = nullptr;
    bf::Node* m_HeaderCover = nullptr;
    CustomSprite* m_Portrait = nullptr;
    CustomSprite* m_MoneyBg = nullptr;
    bf::Label* m_MoneyLabel = nullptr;
    bf::Label* m_GrantLabel = nullptr;
    TextWindow* m_TextWindow = nullptr;
    bf::Menu* m_ButtonMenu = nullptr;
    bf::Menu* m_DictionaryMenu = nullptr;
    std::string m_RequestLine;
    bool m_CountDown = false;
    float m_CountDownProgress = 0;
    bool m_ButtonsRevealed = false;
    bool m_Decided = false;

    static int ms_CloseCount;
};
