// TownHuman.h - one debtor walking about the town with a repayment clock over
// the head. The clock fills from the moment of the loan over the type's
// return time; once full a tap collects: most debtors pay at once (coins,
// the amount flying up, the HUD counting it in), some refuse and open the
// collection dialog (ThreatenEvent). The walker also finishes that dialog:
// it frees the ledger slot and removes itself, or announces an escape.
#pragma once

#include <cstdint>

#include <string>

#include "engine/scene/node.h"

namespace bf {
class EventListenerTouchOneByOne;
class ProgressTimer;
class Sprite;
class SpriteBatchNode;
}  // namespace bf
class ThreatenEvent;
class UILayer;

class TownHuman : public bf::Node {
public:
    // Repayment until the town sets the real one.
    static constexpr int kDefaultRepayment = 100000;
    // Coins of one burst.
    static constexpr int kCoinCount = 20;
    // With this much money or less and at most kCalmLoanCount loans, nobody refuses.
    static constexpr long long kCalmMoney = 100000;
    static constexpr long long kCalmLoanCount = 3;

    // Builds the walker of ledger slot `slot` drawing `key`'s frames through `batch`.
    static TownHuman* create(const std::string& key, int slot, float delay, bf::SpriteBatchNode* batch);
    ~TownHuman() override;
    const char* typeName() const override { return "TownHuman"; }

    // --- set by the town after building ---
    void SetRepayment(int money) { m_ReturnMoney = money; }
    void SetCustomerType(int type) { m_CustomerType = type; }
    void SetReturnTime(float seconds) { m_ReturnTime = seconds; }
    void SetLoanTime(int64_t epoch) { m_LoanTime = epoch; }
    void SetHud(UILayer* hud) { m_Hud = hud; }

    // The tap: nothing before the clock is full, else pay or refuse.
    void TouchHuman();
    // The coin burst of a payment.
    void SetReleaseAction();

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // --- read by the town, tests and the benchmark ---
    bf::Sprite* GetSprite() const { return m_Sprite; }
    int GetSlot() const { return m_Slot; }
    int GetCustomerType() const { return m_CustomerType; }
    int GetRepayment() const { return m_ReturnMoney; }
    float GetReturnTime() const { return m_ReturnTime; }
    int64_t GetLoanTime() const { return m_LoanTime; }
    bool isWalking() const { return m_IsWalking; }
    // True once the clock is full (the money icon shows).
    bool isDue() const { return m_Clock == nullptr; }
    // Clock fill 0..100 (100 once due).
    float GetClockPercent() const;
    ThreatenEvent* GetDialog() const { return m_Dialog; }

protected:
    TownHuman() = default;
    bool initWithKey(const std::string& key, int slot, float delay, bf::SpriteBatchNode* batch);

private:
    // Starts the endless walk over eight random points.
    void startWalking();
    // Pays at once: statistics, count-up, flying amount, slot freed, walker gone.
    void pay();
    // Ends the walker after the dialog: loans - 1, slot freed, dialog, sprite and walker removed.
    void finishDialog();
    // Shows the escape notice (EscapeCity) on the HUD at z 2;
    // false when it could not be shown.
    bool openEscapeNotice();
    // Adds the collected-lesson overlay (TutorialLayer, state 7) to the HUD at z 1.
    void openTutorialCollected();
    // Removes the character's sprite from the batch.
    void removeSprite();

    bf::Sprite* m_Sprite = nullptr;
    float m_ReturnTime = 0;
    int64_t m_LoanTime = 0;
    bool m_IsWalking = false;
    int m_ReturnMoney = kDefaultRepayment;
    int m_Slot = 0;
    int m_CustomerType = 0;
    bf::Sprite* m_ClockBg = nullptr;
    std::string m_Key;
    float m_Delay = 0;
    float m_DueSeconds = 0;  // time since the clock filled, for the hop
    ThreatenEvent* m_Dialog = nullptr;
    UILayer* m_Hud = nullptr;
    bf::ProgressTimer* m_Clock = nullptr;
    bf::EventListenerTouchOneByOne* m_Listener = nullptr;
};
