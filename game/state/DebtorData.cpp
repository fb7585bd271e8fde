// DebtorData.cpp - the roster table of the 29 customer types, the building of
// the roster records, and the ledger slots in the store.
#include "state/DebtorData.h"

#include <algorithm>
#include <string>

#include "engine/store/store.h"
#include "state/DebtorTexts.h"
#include "state/SaveData.h"

// DataSet reads the roster table and the texts with the same index, so a row added to one needs a
// row at the same place in the other. Only the counts are checked here, not the order.
static_assert(DebtorData::kDebtorTypeCount == kDebtorTextCount, "every customer type needs its texts");
static_assert(DebtorData::kRequestTextCount == kDebtorRequestTextCount, "request line counts differ");

// ---------------------------------------------------------------------------
// Static tables
// ---------------------------------------------------------------------------
// Areas: 0 秋葉原, 1 池袋, 2 渋谷, 3 新宿, 4 銀座, 5 六本木.
const DebtorData::DEBTOR_TABLE_ROW DebtorData::m_DebtorTable[kDebtorTypeCount] = {
    // key            name                              area rar wea loanBase  other    time rate  excuse
    {"timidman", "弱気なリーマン", 0, 1, 2, 110000, 130000, 240, 2.1f, 0.3f},
    {"kyaba", "キャバ嬢", 3, 1, 3, 630000, 890000, 240, 2.1f, 0.3f},
    {"geek", "オタク", 0, 2, 2, 90000, 110000, 240, 2.1f, 0.3f},
    {"model", "勘違い読モ", 2, 2, 1, 310000, 430000, 120, 1.9f, 0.3f},
    {"illegal", "不法入国者", 5, 2, 2, 1700000, 1700000, 180, 2.1f, 0.3f},
    {"shemale", "オカマ", 3, 2, 2, 580000, 800000, 180, 2.1f, 0.3f},
    {"ramen", "ラーメン屋店主", 1, 2, 3, 180000, 200000, 240, 2.1f, 0.3f},
    {"plainlady", "超地味な子", 1, 1, 2, 140000, 170000, 180, 2.1f, 0.3f},
    {"wife", "シロガネーゼな\n主婦", 4, 3, 4, 1250000, 1500000, 300, 2.2f, 0.2f},
    {"jeweler", "宝石商", 4, 3, 4, 1000000, 1300000, 300, 2.2f, 0.2f},
    {"drug", "クスリの売人", 2, 4, 4, 380000, 500000, 300, 2.2f, 0.2f},
    {"dancer", "留学帰りの\nダンサー", 1, 2, 2, 160000, 180000, 180, 2.1f, 0.3f},
    {"realtor", "怪しい不動産屋", 5, 3, 5, 2200000, 2200000, 480, 2.3f, 0.2f},
    {"no1kyaba", "六本木No.1\nクラブのキャバ嬢", 5, 4, 5, 2900000, 2900000, 480, 2.3f, 0.2f},
    {"bandman", "売れない\nバンドマン", 0, 2, 1, 60000, 100000, 120, 1.9f, 0.3f},
    {"president", "分速1,000万円\n稼ぐ男", 5, 5, 5, 2400000, 2400000, 480, 2.3f, 0.2f},
    {"student", "意識高い(笑)学生", 2, 3, 1, 260000, 380000, 120, 1.9f, 0.3f},
    {"pachinko", "パチンコにハマる\nおばはん", 1, 2, 1, 150000, 170000, 120, 1.9f, 0.3f},
    {"occult", "オカルトバカ", 1, 3, 1, 130000, 170000, 120, 1.9f, 0.3f},
    {"horserace", "競馬狂", 1, 1, 1, 150000, 170000, 120, 1.9f, 0.3f},
    {"idol", "アキバの\n地下アイドル", 0, 3, 2, 70000, 100000, 180, 2.1f, 0.3f},
    {"yankee", "元暴走族の隊長", 5, 4, 3, 1600000, 1600000, 240, 1.9f, 0.3f},
    {"intellectual", "インテリヤクザ", 5, 5, 4, 1900000, 1900000, 300, 2.3f, 0.2f},
    {"playboy", "イベサーの男", 2, 2, 2, 290000, 410000, 180, 2.1f, 0.3f},
    {"fashionista", "原宿の\nファッショニスタ", 2, 4, 2, 340000, 460000, 180, 2.1f, 0.3f},
    {"painter", "売れない\n自称天才画家", 2, 3, 1, 270000, 390000, 120, 1.9f, 0.3f},
    {"fan", "バンドのおっかけ", 2, 2, 2, 250000, 370000, 180, 2.1f, 0.3f},
    {"widow", "艶美な未亡人", 3, 5, 1, 690000, 900000, 300, 2.3f, 0.2f},
    {"reseller", "ダフ屋のおっさん", 1, 1, 4, 140000, 180000, 120, 1.9f, 0.3f},
};

// One set of rates for all customer types: DataSet copies these three into each record.
const float DebtorData::m_ThreatenSuccessRate[kThreatenCount] = {0.9f, 0.85f, 0.8f};

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------
namespace {

// These strings name values in players' existing saves. Changing even their odd spelling would
// make the old values unreachable, and the reads would fall back to their defaults.
constexpr const char* kApperPrefix = "KEY_APPER";
constexpr const char* kTotalLoanPrefix = "KEY_TOTAL_LOAN";
constexpr const char* kTotalReturnPrefix = "KEY_TOTAL_RETURN";
constexpr const char* kReturnNumPrefix = "KEY_RETURN_NUM";
constexpr const char* kLoanAppearedPrefix = "LOAN_APPERED";
constexpr const char* kProfilePreviewedPrefix = "PROFILE_PREVIEWED";
constexpr const char* kBorrowdTimePrefix = "KEY_BORROWD_TIME";
constexpr const char* kBorrowdMoneyPrefix = "KEY_BORROWD_MONEY";
constexpr const char* kBorrowdTypePrefix = "KEY_BORROWD_TYPE";
constexpr const char* kReviewUnlock = "REVIEW_UNLOCK";
constexpr const char* kReviewTime = "REVIEW_TIME";

bf::Store& store() { return bf::Store::shared(); }

// Indexed key: the prefix followed by the decimal index.
std::string indexed(const char* prefix, int index) { return prefix + std::to_string(index); }

}  // namespace

// ---------------------------------------------------------------------------
// Roster
// ---------------------------------------------------------------------------
DebtorData::DebtorData() { DataSet(); }

// Only a negative table area depends on the review: -1 becomes kAreaEverywhere once unlocked and
// stays -1 before that, while 3 stays 3 either way.
int DebtorData::AreaAfterReview(int tableArea, bool reviewUnlocked) {
    return (tableArea < 0 && reviewUnlocked) ? kAreaEverywhere : tableArea;
}

// Builds each record from three sources that share the index i: the fixed table row, the texts and
// the player's stored statistics. Running it again drops any change to a record that
// UpdateDebtorPersonalData has not yet written.
void DebtorData::DataSet() {
    // Read once for the whole roster. SetReviewUnlock writes only the store, so the areas worked
    // out here follow a new unlock when DataSet runs again.
    const bool unlocked = GetReviewUnlock();
    for (int i = 0; i < kDebtorTypeCount; ++i) {
        const DEBTOR_TABLE_ROW& row = m_DebtorTable[i];
        const DEBTOR_TEXTS& texts = kDebtorTexts[i];
        DEBTOR_PERSONAL_DATA d;  // a fresh record replaces any earlier one
        d.name = row.name;
        d.rarity = row.rarity;
        d.wealth = row.wealth;
        d.loanBase = row.loanBase;
        d.loanBaseOther = row.loanBaseOther;
        d.returnRate = row.returnRate;
        d.returnTime = row.returnTime;
        d.profile = texts.profile;
        d.key = row.key;
        d.excuseRate = row.excuseRate;
        for (int t = 0; t < kThreatenCount; ++t) d.threatenSuccessRate[t] = m_ThreatenSuccessRate[t];
        d.thanksText = texts.thanksText;
        d.refusedText = texts.refusedText;
        d.excuseText = texts.excuseText;
        d.threatenedText = texts.threatenedText;
        for (int r = 0; r < kRequestTextCount; ++r) d.requestText[r] = texts.requestText[r];

        // The row number is part of the key ("KEY_APPER0" is the first row's), so reordering the
        // table would hand one customer's history to another. A customer with nothing stored
        // starts at 0 and false.
        d.appearCount = store().getInt(indexed(kApperPrefix, i), 0);
        d.totalLoan = store().getInt(indexed(kTotalLoanPrefix, i), 0);
        d.totalReturn = store().getInt(indexed(kTotalReturnPrefix, i), 0);
        d.returnNum = store().getInt(indexed(kReturnNumPrefix, i), 0);
        d.profilePreviewed = store().getBool(indexed(kProfilePreviewedPrefix, i), false);
        d.loanAppeared = store().getBool(indexed(kLoanAppearedPrefix, i), false);

        d.area = AreaAfterReview(row.area, unlocked);
        // The record is moved to spare copying its texts; d must not be read after this.
        personalData[i] = std::move(d);
    }
}

// Writes the changing part of one record back under the keys DataSet reads; names, rates and texts
// come from the tables and are not stored. The type is used as an index unchecked, so it must be
// from 0 to kDebtorTypeCount - 1.
void DebtorData::UpdateDebtorPersonalData(int type) {
    const DEBTOR_PERSONAL_DATA& d = personalData[type];
    // The cap applies to the stored value only: the record in memory keeps its larger number until
    // DataSet reads the capped one back.
    auto capped = [](int v) { return std::min(v, kStatisticCap); };
    store().setInt(indexed(kApperPrefix, type), capped(d.appearCount));
    store().setInt(indexed(kTotalLoanPrefix, type), capped(d.totalLoan));
    store().setInt(indexed(kTotalReturnPrefix, type), capped(d.totalReturn));
    store().setInt(indexed(kReturnNumPrefix, type), capped(d.returnNum));
    store().setBool(indexed(kLoanAppearedPrefix, type), d.loanAppeared);
    store().setBool(indexed(kProfilePreviewedPrefix, type), d.profilePreviewed);
    store().flush();
}

// Changes the stored flag alone. The record in personalData has its own copy, and
// UpdateDebtorPersonalData writes that copy to this same key.
void DebtorData::SetProfilePreviewed(int type, bool previewed) {
    store().setBool(indexed(kProfilePreviewedPrefix, type), previewed);
}

bool DebtorData::GetProfilePreviewed(int type) {
    return store().getBool(indexed(kProfilePreviewedPrefix, type), false);
}

// ---------------------------------------------------------------------------
// Ledger
// ---------------------------------------------------------------------------
void DebtorData::ClearBorrowdPersons() {
    // Resets the slots in memory; the stored ledger stays as it is until a slot is saved.
    for (BORROWD_PERSON_DATA& slot : borrowdPersons) slot = BORROWD_PERSON_DATA();
}

// Replaces the ledger in memory with the stored one, then brings SaveData's loan count into line
// with it. Clearing first matters because skipped slots are not written in the loop and would
// otherwise keep their old loans.
void DebtorData::LoadBorrowdList() {
    ClearBorrowdPersons();
    for (int i = 0; i < kBorrowdSlotCount; ++i) {
        const int type = store().getInt(indexed(kBorrowdTypePrefix, i), kEmptySlotType);
        // The type is also the roster index, so with 29 types a stored 29 or -1 leaves the slot
        // empty, and its time and money are not read.
        if (type < 0 || type >= kDebtorTypeCount) continue;  // empty, or not a type we know: empty
        borrowdPersons[i].time = store().getInt64(indexed(kBorrowdTimePrefix, i), 0);
        borrowdPersons[i].money = store().getInt(indexed(kBorrowdMoneyPrefix, i), 0);
        borrowdPersons[i].type = type;
    }
    // The ledger is the truth for the outstanding count.
    SaveData* save = Singleton<SaveData>::GetInstance();
    // If SaveData says 5 but only 3 slots are taken, the count becomes 3; when they agree nothing
    // is written.
    if (save->GetLoan() != GetBorrowdCount()) save->SetLoan(GetBorrowdCount());
}

// Writes one slot's three values without flushing, so a caller that changes several slots can
// flush once at the end.
void DebtorData::saveSlot(int slot) {
    const BORROWD_PERSON_DATA& d = borrowdPersons[slot];
    store().setInt64(indexed(kBorrowdTimePrefix, slot), d.time);
    store().setInt(indexed(kBorrowdMoneyPrefix, slot), d.money);
    store().setInt(indexed(kBorrowdTypePrefix, slot), d.type);
}

void DebtorData::SaveBorrowdList() {
    // Empty slots are written too, so that a loan stored there earlier does not come back on the
    // next load.
    for (int i = 0; i < kBorrowdSlotCount; ++i) saveSlot(i);
}

// Puts the loan in the first free slot and saves it at once: with slots 0 and 2 taken it goes into
// 1. On false neither the ledger nor the store has changed. SaveData's loan count is not touched
// here.
bool DebtorData::AddBorrowdData(BORROWD_PERSON_DATA data) {
    for (int i = 0; i < kBorrowdSlotCount; ++i) {
        if (borrowdPersons[i].type != kEmptySlotType) continue;
        // The data needs a real customer type, since a slot holding kEmptySlotType still counts as
        // free.
        borrowdPersons[i] = data;
        saveSlot(i);
        store().flush();
        return true;
    }
    // Every slot is taken: the office refuses visitors before this happens.
    return false;
}

// Frees the slot in place without moving the later ones up, so the other slot numbers stay valid.
// The index is not checked, and there is no flush here.
void DebtorData::RemoveBorrowdData(int slot) {
    borrowdPersons[slot].time = 0;
    borrowdPersons[slot].type = kEmptySlotType;  // money is left as it was
    saveSlot(slot);
}

// Sets the time of each outstanding loan to 0, in memory and in the store, and leaves money and
// type alone, so the loans still count as taken.
void DebtorData::SharedAfterBorrowdData() {
    for (int i = 0; i < kBorrowdSlotCount; ++i) {
        if (borrowdPersons[i].type == kEmptySlotType) continue;
        borrowdPersons[i].time = 0;
        store().setInt(indexed(kBorrowdTimePrefix, i), 0);
    }
    // One flush after the loop covers all the slots changed above.
    store().flush();
}

int DebtorData::GetBorrowdCount() const {
    int count = 0;
    for (const BORROWD_PERSON_DATA& slot : borrowdPersons) {
        // The type alone decides whether a slot is taken; a time of 0 or leftover money says
        // nothing about it.
        if (slot.type != kEmptySlotType) ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Review reward
// ---------------------------------------------------------------------------
void DebtorData::SetReviewUnlock(bool unlocked) { store().setBool(kReviewUnlock, unlocked); }
bool DebtorData::GetReviewUnlock() { return store().getBool(kReviewUnlock, false); }
void DebtorData::SetReviewStart(int64_t time) { store().setInt64(kReviewTime, time); }
// Gives 0 when no start time has been stored.
int64_t DebtorData::GetReviewStart() { return store().getInt64(kReviewTime, 0); }
