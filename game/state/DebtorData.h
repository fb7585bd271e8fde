// DebtorData.h - the customer roster and the ledger of outstanding loans.
//
// The roster holds the 29 customer types that can walk into the office: the
// fixed character data from the static tables plus each type's persistent
// statistics. The ledger holds 50 slots of outstanding loans (start time,
// yen lent, customer type; type -1 = empty). Callers read and change the
// records and slots directly and call the Update/Add/Remove operations to
// store them. Indices are not checked: callers pass types 0..28, slots 0..49.
#pragma once

#include <cstdint>
#include <string>

#include "state/Singleton.h"

class DebtorData : public Singleton<DebtorData> {
    friend class Singleton<DebtorData>;

public:
    static constexpr int kDebtorTypeCount = 29;      // customer types 0..28
    static constexpr int kBorrowdSlotCount = 50;     // ledger slots 0..49
    static constexpr int kRequestTextCount = 3;      // loan requests per type
    static constexpr int kThreatenCount = 3;         // threats with their own success chance
    static constexpr int kEmptySlotType = -1;        // `type` of an empty ledger slot
    static constexpr int kAreaEverywhere = 6;        // `area` of a type that visits in every territory
    static constexpr int kStatisticCap = 999999999;  // highest stored statistic

    // One outstanding loan.
    struct BORROWD_PERSON_DATA {
        int64_t time = 0;           // epoch second the repayment clock started (0 = clock full)
        int money = 0;              // yen lent
        int type = kEmptySlotType;  // customer type, -1 = empty slot
    };

    // One customer type: fixed data from the tables, statistics from the store.
    struct DEBTOR_PERSONAL_DATA {
        std::string name;  // display name (may contain "\n")
        int area = 0;      // territory 0..5, 6 = every territory, negative = held back for the review reward
        int rarity = 1;    // 1..5 stars
        int wealth = 1;    // 1..5 stars
        std::string profile;
        int loanBase = 0;                            // base amount when the type's area is the current territory
        int loanBaseOther = 0;                       // base amount otherwise
        int returnTime = 0;                          // seconds of the repayment clock
        float returnRate = 0;                        // growth base of the amount per successful threat
        std::string requestText[kRequestTextCount];  // each holds one "￥%s"
        std::string thanksText;
        std::string refusedText;
        std::string excuseText;
        std::string threatenedText;
        float excuseRate = 0;  // chance of refusing to pay when due
        float threatenSuccessRate[kThreatenCount] = {0, 0, 0};
        int appearCount = 0;            // loans granted ("KEY_APPER"+i)
        int totalLoan = 0;              // yen lent ("KEY_TOTAL_LOAN"+i)
        int totalReturn = 0;            // yen collected ("KEY_TOTAL_RETURN"+i)
        int returnNum = 0;              // collections ("KEY_RETURN_NUM"+i)
        bool profilePreviewed = false;  // "PROFILE_PREVIEWED"+i
        bool loanAppeared = false;      // "LOAN_APPERED"+i
        std::string key;                // image key ("real_" + key + "_normal.png", ...)
    };

    // The fixed columns of one roster row.
    struct DEBTOR_TABLE_ROW {
        const char* key;
        const char* name;
        int area;
        int rarity;
        int wealth;
        int loanBase;
        int loanBaseOther;
        int returnTime;
        float returnRate;
        float excuseRate;
    };
    // The static roster table, indexed by customer type.
    static const DEBTOR_TABLE_ROW m_DebtorTable[kDebtorTypeCount];
    // Success chances of the 1st, 2nd and 3rd threat (the same for every type).
    static const float m_ThreatenSuccessRate[kThreatenCount];

    // The roster and the ledger, read and changed directly by the screens.
    DEBTOR_PERSONAL_DATA personalData[kDebtorTypeCount];
    BORROWD_PERSON_DATA borrowdPersons[kBorrowdSlotCount];

    // --- roster ---
    // Rebuilds all 29 records from the tables and the statistics keys.
    void DataSet();
    // Stores the statistics of one type (each capped at kStatisticCap) and flushes.
    void UpdateDebtorPersonalData(int type);
    void SetProfilePreviewed(int type, bool previewed);
    bool GetProfilePreviewed(int type);
    // The area a table area becomes: a held-back (negative) area turns into
    // "every territory" once the review reward is unlocked.
    static int AreaAfterReview(int tableArea, bool reviewUnlocked);
    // The yen amounts of a type are rounded up (Common::RoundingUp) to this
    // many digits: a multiple of 10,000 when its loanBase exceeds 9,999,
    // else of 1,000.
    static int AmountRoundingDigits(int loanBase) { return loanBase > 9999 ? 4 : 3; }

    // --- ledger ---
    // Empties the ledger, then reads all 50 slots from the store. A slot whose
    // stored type is not a customer type (0..28) is empty, here and so
    // everywhere. The stored outstanding-loan count is made to agree with the
    // ledger, which is the truth.
    void LoadBorrowdList();
    // Writes all 50 slots (no flush).
    void SaveBorrowdList();
    // Empties the ledger in memory only.
    void ClearBorrowdPersons();
    // Puts the loan into the lowest empty slot, stores it and flushes; does
    // nothing and returns false when all slots are taken.
    bool AddBorrowdData(BORROWD_PERSON_DATA data);
    // Empties one slot (its money entry stays) and stores it (no flush).
    void RemoveBorrowdData(int slot);
    // Makes every outstanding loan due at once (time 0) and flushes.
    void SharedAfterBorrowdData();
    // Number of occupied slots.
    int GetBorrowdCount() const;

    // --- review reward ---
    void SetReviewUnlock(bool unlocked);
    bool GetReviewUnlock();
    void SetReviewStart(int64_t time);
    int64_t GetReviewStart();

private:
    DebtorData();
    ~DebtorData() = default;

    // Writes the three keys of one slot.
    void saveSlot(int slot);
};
