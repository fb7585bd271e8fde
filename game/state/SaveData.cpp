// SaveData.cpp - the store keys behind the player's money, counters and flags.
#include "state/SaveData.h"

#include <climits>
#include <string>

#include "engine/store/store.h"

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------
namespace {

// Keys are strings made once: a key read every frame then costs no allocation.
const std::string kMoneyAbove = "KEY_MONEY_ABOVE";
const std::string kMoneyBelow = "KEY_MONEY_BELOW";
const std::string kLoanAbove = "KEY_LOAN_ABOVE";
const std::string kLoanBelow = "KEY_LOAN_BELOW";
const std::string kBackground = "KEY_BACKGROUND";
const std::string kTutorialState = "KEY_TUTORIAL_STATE";
// The spelling inside the string is what the store holds: under another spelling GetCleard would
// find no entry in an existing save and answer false.
const std::string kAllCleard = "KEY_ALL_CLEARD";
const std::string kSnsPublicity = "KEY_SNS_PUBLICITY";
const std::string kTownShareTime = "KEY_TOWN_SHARE_TIME";
const std::string kTotalReturnMoneyAbove = "KEY_TOTAL_RETURN_MONEY_ABOVE";
const std::string kTotalReturnMoneyBelow = "KEY_TOTAL_RETURN_MONEY_BELOW";
// The blank in the BELOW key is part of the saved format: existing saves use it.
const std::string kTotalLoanMoneyAbove = "KEY_TOTAL_LOAN_MONEY_ABOVE";
const std::string kTotalLoanMoneyBelow = "KEY_TOTAL_ LOAN_MONEY_BELOW";
const std::string kTotalReturnNum = "KEY_TOTAL_RETURN_NUM";
const std::string kTotalLoanNum = "KEY_TOTAL_LOAN_NUM";
const std::string kTotalMail = "KEY_TOTAL_MAIL";
const std::string kAppBack = "KEY_APP_BACK";
const std::string kPush = "Push";
const std::string kReviewPopup = "ReviewPopup";
const std::string kReviewPopupFinished = "ReviewPopupFinished";

bf::Store& store() { return bf::Store::shared(); }

// a + b held inside int's range (a counter stops at its end instead of wrapping).
int cappedSum(int a, int b) {
    // The sum is formed in 64 bits, because an int addition past the end of the range is undefined
    // and could not be checked afterwards.
    const long long sum = (long long)a + b;
    // With a at INT_MAX and b = 1 the sum is 2147483648, so INT_MAX comes back; a sum below
    // INT_MIN is held at INT_MIN in the same way.
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum);
}

// Sets a bool and flushes at once (settings flags).
void setBoolFlushed(const std::string& key, bool value) {
    store().setBool(key, value);
    store().flush();
}

}  // namespace

// ---------------------------------------------------------------------------
// 64-bit pairs
// ---------------------------------------------------------------------------
void SaveData::Make_LongLong_10_to_Integer(long long value, int* above, int* below) {
    // 1234567 becomes above = 12 and below = 34567; -250000 becomes -2 and -50000. A null pointer
    // skips its half. above has to fit an int, which limits value to about 214 trillion either
    // way.
    if (above) *above = static_cast<int>(value / kSplitFactor);
    if (below) *below = static_cast<int>(value % kSplitFactor);
}

void SaveData::Make_Integer_to_LongLong_10(int above, int below, long long* value) {
    // Widening above first keeps the product in 64 bits: 99999 * 100000 is already more than an
    // int holds. Both halves carry the sign, so plain addition also restores negative amounts: -2
    // and -50000 give -250000.
    if (value) *value = static_cast<long long>(above) * kSplitFactor + static_cast<long long>(below);
}

void SaveData::setPair(const std::string& aboveKey, const std::string& belowKey, long long value) {
    int above = 0, below = 0;
    Make_LongLong_10_to_Integer(value, &above, &below);
    // Both halves are set before the single flush, so it stores a matching pair. A flush between
    // them could leave a new ABOVE beside an old BELOW, which getPair would join into an amount
    // that never existed.
    store().setInt(aboveKey, above);
    store().setInt(belowKey, below);
    store().flush();
}

long long SaveData::getPair(const std::string& aboveKey, const std::string& belowKey) {
    long long value = 0;
    // An absent half counts as 0, so an amount that was never stored reads as 0 without a separate
    // check.
    Make_Integer_to_LongLong_10(store().getInt(aboveKey, 0), store().getInt(belowKey, 0), &value);
    return value;
}

// ---------------------------------------------------------------------------
// Money and outstanding loans
// ---------------------------------------------------------------------------
void SaveData::SetMoney(long long money) { setPair(kMoneyAbove, kMoneyBelow, money); }
long long SaveData::GetMoney() { return getPair(kMoneyAbove, kMoneyBelow); }
void SaveData::SetLoan(long long loan) { setPair(kLoanAbove, kLoanBelow, loan); }
long long SaveData::GetLoan() { return getPair(kLoanAbove, kLoanBelow); }

// ---------------------------------------------------------------------------
// Timestamps
// ---------------------------------------------------------------------------
void SaveData::SetBackground(int64_t time) { store().setInt64(kBackground, time); }
int64_t SaveData::GetBackground() { return store().getInt64(kBackground, 0); }
// The time setters of this section only set their entry. Unlike setPair they do not flush, so a
// caller that needs the time stored at once has to flush the store itself.
void SaveData::SetSNSPulicityTime(int64_t time) { store().setInt64(kSnsPublicity, time); }
int64_t SaveData::GetSNSPulicityTime() { return store().getInt64(kSnsPublicity, 0); }
void SaveData::SetTownShareTime(int64_t time) { store().setInt64(kTownShareTime, time); }

// ---------------------------------------------------------------------------
// Tutorial state
// ---------------------------------------------------------------------------
TUTORIAL_TYPE SaveData::GetTutorialType() {
    // -1 marks the cache as unread. The first call fetches the stored state, or TUTORIAL_NEW_GAME
    // when there is none; later calls answer from the member and do not notice a change made
    // directly in the store.
    if (tutorialState_ == -1) tutorialState_ = store().getInt(kTutorialState, TUTORIAL_NEW_GAME);
    return static_cast<TUTORIAL_TYPE>(tutorialState_);
}

void SaveData::SetTutorialType(TUTORIAL_TYPE type) {
    // The cache changes together with the store; otherwise GetTutorialType would go on returning
    // the old state. There is no flush here.
    tutorialState_ = static_cast<int>(type);
    store().setInt(kTutorialState, tutorialState_);
}

void SaveData::SetNextTutorial() {
    // Read the stored state first if nobody has yet, so "+ 1" starts from it.
    int next = static_cast<int>(GetTutorialType()) + 1;
    // Going through SetTutorialType moves cache and store forward together. The step has no upper
    // limit here, so call this only while a next state exists.
    SetTutorialType(static_cast<TUTORIAL_TYPE>(next));
}

// ---------------------------------------------------------------------------
// Flags
// ---------------------------------------------------------------------------
void SaveData::SetCleard(bool cleared) { store().setBool(kAllCleard, cleared); }
bool SaveData::GetCleard() { return store().getBool(kAllCleard, false); }
void SaveData::SetAppBack(bool back) { store().setBool(kAppBack, back); }
bool SaveData::GetAppBack() { return store().getBool(kAppBack, false); }

// ---------------------------------------------------------------------------
// Totals
// ---------------------------------------------------------------------------
void SaveData::SetTotalReturnMoney(long long money) { setPair(kTotalReturnMoneyAbove, kTotalReturnMoneyBelow, money); }
long long SaveData::GetTotalReturnMoney() { return getPair(kTotalReturnMoneyAbove, kTotalReturnMoneyBelow); }
void SaveData::AddTotalReturnMoney(long long money) {
    long long sum = GetTotalReturnMoney() + money;
    // Only the Add call applies the cap; SetTotalReturnMoney stores what it is given. With
    // 9999999990 stored, adding 20 makes 10000000010, which is held at 9999999999. There is no
    // lower limit.
    if (sum > kTotalMoneyCap) sum = kTotalMoneyCap;
    SetTotalReturnMoney(sum);
}

void SaveData::SetTotalLoanMoney(long long money) { setPair(kTotalLoanMoneyAbove, kTotalLoanMoneyBelow, money); }
long long SaveData::GetTotalLoanMoney() { return getPair(kTotalLoanMoneyAbove, kTotalLoanMoneyBelow); }
void SaveData::AddTotalLoanMoney(long long money) {
    long long sum = GetTotalLoanMoney() + money;
    // At the cap the amount splits into 99999 and 99999, so both stored halves stay well inside an
    // int.
    if (sum > kTotalMoneyCap) sum = kTotalMoneyCap;
    SetTotalLoanMoney(sum);
}

// ---------------------------------------------------------------------------
// Counters
// ---------------------------------------------------------------------------
void SaveData::SetTotalReturnNum(int num) { store().setInt(kTotalReturnNum, num); }
int SaveData::GetTotalReturnNum() { return store().getInt(kTotalReturnNum, 0); }
void SaveData::AddTotalReturnNum(int num) { SetTotalReturnNum(cappedSum(GetTotalReturnNum(), num)); }
void SaveData::SetTotalLoanNum(int num) { store().setInt(kTotalLoanNum, num); }
int SaveData::GetTotalLoanNum() { return store().getInt(kTotalLoanNum, 0); }
void SaveData::AddTotalLoanNum(int num) { SetTotalLoanNum(cappedSum(GetTotalLoanNum(), num)); }
void SaveData::SetMailNum(int num) { store().setInt(kTotalMail, num); }
int SaveData::GetMailNum() { return store().getInt(kTotalMail, 0); }
void SaveData::AddMailNum(int num) { SetMailNum(cappedSum(GetMailNum(), num)); }

// ---------------------------------------------------------------------------
// Settings flags
// ---------------------------------------------------------------------------
void SaveData::setPushStateEnable(bool enable) { setBoolFlushed(kPush, enable); }
// This is the one flag in this file that defaults to true: push counts as enabled until false has
// been stored.
bool SaveData::getPusuStateEnable() { return store().getBool(kPush, true); }
void SaveData::setReviewPopupMake(bool make) { setBoolFlushed(kReviewPopup, make); }
bool SaveData::getReviewPopupMake() { return store().getBool(kReviewPopup, false); }
void SaveData::setReviewFinished(bool finished) { setBoolFlushed(kReviewPopupFinished, finished); }
bool SaveData::getReviewFinished() { return store().getBool(kReviewPopupFinished, false); }
