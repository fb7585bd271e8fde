// SaveKeys.cpp - the table of store keys: the player's money, counters and
// flags, the roster's statistics and the ledger, the territories, the sound
// settings and the one-time explanations.
#include "state/SaveKeys.h"

#include <climits>

#include "state/DebtorData.h"
#include "state/MapData.h"
#include "state/SaveData.h"
#include "state/TutorialType.h"

using bf::Store;

namespace {

// Highest investment level of a territory ("Lv.MAX").
constexpr int64_t kMaxMapLevel = 10;
// The milestones of money the office celebrates once each.
constexpr int64_t kMoneyMilestones[] = {5000000, 10000000, 50000000, 100000000, 500000000};
// First-entry events of the office: one per territory expansion and the ending.
constexpr int kFirstBootEvents = 6;

SaveKeyRule Flag(const char* meaning) { return SaveKeyRule{Store::Entry::Bool, 0, 0, 0, 0, meaning}; }
SaveKeyRule Number(int64_t min, int64_t max, const char* meaning) {
    return SaveKeyRule{Store::Entry::Int, min, max, 0, 0, meaning};
}
SaveKeyRule Volume(const char* meaning) { return SaveKeyRule{Store::Entry::Float, 0, 0, 0.f, 1.f, meaning}; }

// One half of a 64-bit amount kept as ABOVE = v / 100000 and BELOW = v % 100000;
// amounts lie in 0 … 9,999,999,999, so both halves lie in 0 … 99,999.
SaveKeyRule AmountHalf(const char* meaning) { return Number(0, SaveData::kSplitFactor - 1, meaning); }
// An epoch second read in 32 bits, or in 64.
SaveKeyRule Time64(const char* meaning) { return Number(0, kLatestSaveTime, meaning); }

std::map<std::string, SaveKeyRule> BuildTable() {
    std::map<std::string, SaveKeyRule> t;
    auto indexed = [](const char* prefix, int64_t i) { return prefix + std::to_string(i); };

    // The player's money, counters, flags and timestamps.
    for (const char* half : {"KEY_MONEY_ABOVE", "KEY_MONEY_BELOW"}) t[half] = AmountHalf("a half of the money");
    for (const char* half : {"KEY_LOAN_ABOVE", "KEY_LOAN_BELOW"}) t[half] = AmountHalf("a half of the loan count");
    for (const char* half : {"KEY_TOTAL_RETURN_MONEY_ABOVE", "KEY_TOTAL_RETURN_MONEY_BELOW"})
        t[half] = AmountHalf("a half of the total collected");
    // The blank inside the second key is how the game has always stored it.
    for (const char* half : {"KEY_TOTAL_LOAN_MONEY_ABOVE", "KEY_TOTAL_ LOAN_MONEY_BELOW"})
        t[half] = AmountHalf("a half of the total lent");
    t["KEY_BACKGROUND"] = Time64("the time the game last went to the background");
    t["KEY_SNS_PUBLICITY"] = Time64("the time of the last advertising post");
    t["KEY_TOWN_SHARE_TIME"] = Time64("the time of the last town share");
    t["KEY_TUTORIAL_STATE"] = Number(TUTORIAL_NEW_GAME, TUTORIAL_FINISHED, "the tutorial state");
    t["KEY_ALL_CLEARD"] = Flag("the game has been cleared");
    t["KEY_APP_BACK"] = Flag("the game has come back to the foreground");
    t["KEY_TOTAL_RETURN_NUM"] = Number(0, INT_MAX, "the number of collections");
    t["KEY_TOTAL_LOAN_NUM"] = Number(0, INT_MAX, "the number of loans");
    t["KEY_TOTAL_MAIL"] = Number(0, INT_MAX, "the number of PC taps");
    t["Push"] = Flag("reminders are on");
    t["ReviewPopup"] = Flag("the review pop-up is due");
    t["ReviewPopupFinished"] = Flag("the review pop-up is done with");

    // The roster's statistics, the ledger and the review reward.
    const int64_t cap = DebtorData::kStatisticCap;
    for (int i = 0; i < DebtorData::kDebtorTypeCount; ++i) {
        t[indexed("KEY_APPER", i)] = Number(0, cap, "a customer type's loan count");
        t[indexed("KEY_TOTAL_LOAN", i)] = Number(0, cap, "the yen lent to a customer type");
        t[indexed("KEY_TOTAL_RETURN", i)] = Number(0, cap, "the yen collected from a customer type");
        t[indexed("KEY_RETURN_NUM", i)] = Number(0, cap, "a customer type's collection count");
        t[indexed("LOAN_APPERED", i)] = Flag("a customer type has visited");
        t[indexed("PROFILE_PREVIEWED", i)] = Flag("a customer profile has been opened");
    }
    for (int i = 0; i < DebtorData::kBorrowdSlotCount; ++i) {
        t[indexed("KEY_BORROWD_TIME", i)] = Time64("the time a loan was granted");
        t[indexed("KEY_BORROWD_MONEY", i)] = Number(0, INT_MAX, "the yen of a loan");
        t[indexed("KEY_BORROWD_TYPE", i)] = Number(DebtorData::kEmptySlotType, DebtorData::kDebtorTypeCount - 1,
                                                   "a ledger slot's customer type (0-28, or -1 when empty)");
    }
    t["REVIEW_UNLOCK"] = Flag("the review reward has been granted");
    t["REVIEW_TIME"] = Time64("the time the review page was opened");

    // The territories.
    for (int i = 0; i < kMapAreaCount; ++i) {
        t[indexed("KEY_MAP_LEVEL", i)] = Number(0, kMaxMapLevel, "a territory's level (0 not bought, 1-10)");
        t[indexed("KEY_MAP_RETURN", i)] = Time64("the time of a territory's last daily return");
    }

    // The sound settings.
    t["BGM_VOLUME"] = Volume("the music volume");
    t["SE_VOLUME"] = Volume("the effect volume");
    t["SOUND_MUTE"] = Flag("the sound is muted");

    // One-time scenes and explanations still due.
    for (int e = 0; e < kFirstBootEvents; ++e) t[indexed("OFFICE_FIRST_BOOT_", e)] = Flag("an office event is due");
    for (int64_t amount : kMoneyMilestones) t[indexed("MONEY_EVENT_", amount)] = Flag("a money milestone is due");
    t["KEY_TUTORIAL_MAP_LIST"] = Flag("the territory list's explanation is due");
    t["TUTORIAL_CUSTOMER_LIST"] = Flag("the album's explanation is due");
    return t;
}

}  // namespace

const std::map<std::string, SaveKeyRule>& SaveKeyTable() {
    static const std::map<std::string, SaveKeyRule> table = BuildTable();
    return table;
}

const SaveKeyRule* FindSaveKeyRule(const std::string& key) {
    const auto& table = SaveKeyTable();
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}
