// SaveData.h - the player's money, counters, progress flags and a few
// timestamps, each kept as one entry of the engine's key-value store.
//
// Getters read the store on every call (except the cached tutorial state);
// setters write at once. 64-bit amounts are stored as two integers: the
// value / 100000 under a key ending in ABOVE and value % 100000 under one
// ending in BELOW (truncating division, so BELOW carries the sign).
#pragma once

#include <cstdint>
#include <string>

#include "state/Singleton.h"
#include "state/TutorialType.h"

class SaveData : public Singleton<SaveData> {
    friend class Singleton<SaveData>;

public:
    // Split factor of the ABOVE/BELOW pairs.
    static constexpr long long kSplitFactor = 100000;
    // Highest value the running totals (collected, lent) are allowed to reach.
    static constexpr long long kTotalMoneyCap = 9999999999LL;

    // --- 64-bit pair conversions ---
    // value -> (value / 100000, value % 100000), truncating toward zero.
    static void Make_LongLong_10_to_Integer(long long value, int* above, int* below);
    // (above, below) -> above * 100000 + below, in 64 bits.
    static void Make_Integer_to_LongLong_10(int above, int below, long long* value);

    // --- money and outstanding loans (writes flush) ---
    void SetMoney(long long money);
    long long GetMoney();
    void SetLoan(long long loan);
    long long GetLoan();

    // --- timestamps (epoch seconds) ---
    // Stored in 64 bits; a value saved in 32 bits earlier reads the same.
    void SetBackground(int64_t time);
    int64_t GetBackground();
    void SetSNSPulicityTime(int64_t time);
    int64_t GetSNSPulicityTime();
    void SetTownShareTime(int64_t time);

    // --- tutorial state (cached after the first read) ---
    TUTORIAL_TYPE GetTutorialType();
    void SetTutorialType(TUTORIAL_TYPE type);
    // Stores the cached state + 1.
    void SetNextTutorial();

    // --- flags ---
    void SetCleard(bool cleared);
    bool GetCleard();
    void SetAppBack(bool back);
    bool GetAppBack();

    // --- totals (money setters flush; Add* caps at kTotalMoneyCap) ---
    void SetTotalReturnMoney(long long money);
    long long GetTotalReturnMoney();
    void AddTotalReturnMoney(long long money);
    void SetTotalLoanMoney(long long money);
    long long GetTotalLoanMoney();
    void AddTotalLoanMoney(long long money);

    // --- counters (no flush; Add* stops at INT_MAX instead of wrapping) ---
    void SetTotalReturnNum(int num);
    int GetTotalReturnNum();
    void AddTotalReturnNum(int num);
    void SetTotalLoanNum(int num);
    int GetTotalLoanNum();
    void AddTotalLoanNum(int num);
    void SetMailNum(int num);
    int GetMailNum();
    void AddMailNum(int num);

    // --- settings flags (writes flush) ---
    void setPushStateEnable(bool enable);
    bool getPusuStateEnable();
    void setReviewPopupMake(bool make);
    bool getReviewPopupMake();
    void setReviewFinished(bool finished);
    bool getReviewFinished();

private:
    SaveData() = default;
    ~SaveData() = default;

    // Writes a 64-bit amount as its ABOVE/BELOW pair and flushes.
    static void setPair(const std::string& aboveKey, const std::string& belowKey, long long value);
    // Reads a 64-bit amount from its pair (absent = 0).
    static long long getPair(const std::string& aboveKey, const std::string& belowKey);

    int tutorialState_ = -1;  // -1 until the store has been read
};
