// test_state.cpp - the game's state models on a fresh store: money pairs and
// capped totals, which writes are durable, the customer roster and the loan
// ledger, territory levels and the current territory, random numbers,
// rounding and number formatting, the screen shake, and the sound manager.
#include <gtest/gtest.h>

#include <memory>

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/base.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/store/store.h"
#include "scratch_dir.h"
#include "state/Common.h"
#include "state/DebtorData.h"
#include "state/MapData.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Fixture: a fresh store file and fresh models for every test
// ---------------------------------------------------------------------------
void DestroyModels() {
    // Dropping the singletons makes the next GetInstance() call build a new model, so nothing a
    // model has cached, such as the tutorial state, leaks from one test into another.
    SoundManager::DestroyInstance();
    SaveData::DestroyInstance();
    DebtorData::DestroyInstance();
    MapData::DestroyInstance();
    Common::DestroyInstance();
}

// Each test gets its own store file in its own directory. The aliases below give this one fixture
// several suite names, so a failure is reported under the model it concerns while the setup stays
// shared.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDir>("state");
        ASSERT_TRUE(scratch_->ok());
        dir_ = scratch_->str();
        path_ = dir_ + "/save.db";
        // A model built before this point may hold values read from an earlier store file, so the
        // models go before the new file is opened.
        DestroyModels();
        bf::Store::shared().close();
        // A fatal failure here makes gtest skip the test body and still run TearDown(), so a test
        // never runs against a store that did not open.
        ASSERT_TRUE(bf::Store::shared().open(path_));
        // The audio object is shared by the whole process and is not rebuilt per test. Taking the
        // list of started effects here empties it, so the sound tests can compare exact counts of
        // their own starts.
        bf::Audio::shared().takeEffectsStarted();
    }
    void TearDown() override {
        // The save file lies inside the scratch directory, so the store is closed before the
        // ScratchDir object is released.
        DestroyModels();
        bf::Store::shared().close();
        scratch_.reset();
    }
    // Closes the store without flushing and opens it again, as if the process
    // had been killed and relaunched; the models start anew too.
    void relaunch() {
        DestroyModels();
        bf::Store::shared().close();
        // A failed ASSERT inside a helper returns only from the helper. The calling test carries
        // on, with this failure already recorded.
        ASSERT_TRUE(bf::Store::shared().open(path_));
    }
    static bf::Store& store() { return bf::Store::shared(); }

    std::unique_ptr<ScratchDir> scratch_;
    std::string dir_;
    // Kept as a member so that relaunch() opens the same file again and sees just what had reached
    // it.
    std::string path_;
};

using SaveDataTest = StateTest;
using DebtorDataTest = StateTest;
using MapDataTest = StateTest;
using CommonTest = StateTest;
using SoundManagerTest = StateTest;

// ===========================================================================
// SaveData
// ===========================================================================

TEST_F(SaveDataTest, MoneyIsSplitIntoAboveAndBelowWithTruncatingDivision) {
    // An amount is kept as value / 100000 and value % 100000. Both truncate toward zero, so both
    // halves carry the sign: -1234567 becomes -12 and -34567, and -12 * 100000 - 34567 gives the
    // amount back. The largest case, 9999999999, splits into 99999 and 99999, so either half fits
    // an int although the whole does not.
    struct Case {
        long long value;
        int above;
        int below;
    };
    const Case cases[] = {
        {-1, 0, -1},    {1234567, 12, 34567}, {0, 0, 0},        {-1234567, -12, -34567},
        {100000, 1, 0}, {99999, 0, 99999},    {-100000, -1, 0}, {9999999999LL, 99999, 99999},
    };
    for (const Case& c : cases) {
        SaveData::GetInstance()->SetMoney(c.value);
        // The default 7 is not an expected half in any case, so a key that was never written
        // cannot pass for a stored 0.
        EXPECT_EQ(store().getInt("KEY_MONEY_ABOVE", 7), c.above) << c.value;
        EXPECT_EQ(store().getInt("KEY_MONEY_BELOW", 7), c.below) << c.value;
        relaunch();  // the money write flushes, so it survives a kill
        EXPECT_EQ(SaveData::GetInstance()->GetMoney(), c.value);

        // The same split and join without the store: if these checks fail along with those above,
        // the arithmetic is at fault and not the keys or the flush.
        int above = 0, below = 0;
        long long back = 0;
        SaveData::Make_LongLong_10_to_Integer(c.value, &above, &below);
        SaveData::Make_Integer_to_LongLong_10(above, below, &back);
        EXPECT_EQ(above, c.above);
        EXPECT_EQ(below, c.below);
        EXPECT_EQ(back, c.value);
    }
}

// The blank in "KEY_TOTAL_ LOAN_MONEY_BELOW" is part of the key. Saves already hold the lower half
// under that spelling, so changing it would make the loan total lose everything below 100,000 when
// such a save is read.
TEST_F(SaveDataTest, PairsUseTheirExactKeysIncludingTheBlankInTheLoanTotal) {
    struct Case {
        std::function<void(long long)> set;
        std::function<long long()> get;
        const char* above;
        const char* below;
    };
    SaveData* s = SaveData::GetInstance();
    const Case cases[] = {
        {[s](long long v) { s->SetMoney(v); }, [s] { return s->GetMoney(); }, "KEY_MONEY_ABOVE", "KEY_MONEY_BELOW"},
        {[s](long long v) { s->SetLoan(v); }, [s] { return s->GetLoan(); }, "KEY_LOAN_ABOVE", "KEY_LOAN_BELOW"},
        {[s](long long v) { s->SetTotalReturnMoney(v); }, [s] { return s->GetTotalReturnMoney(); },
         "KEY_TOTAL_RETURN_MONEY_ABOVE", "KEY_TOTAL_RETURN_MONEY_BELOW"},
        {[s](long long v) { s->SetTotalLoanMoney(v); }, [s] { return s->GetTotalLoanMoney(); },
         "KEY_TOTAL_LOAN_MONEY_ABOVE", "KEY_TOTAL_ LOAN_MONEY_BELOW"},
    };
    for (const Case& c : cases) {
        c.set(1234567);
        EXPECT_EQ(store().getInt(c.above), 12) << c.above;
        EXPECT_EQ(store().getInt(c.below), 34567) << c.below;
        // A pair written by an older build reads back the same way.
        store().setInt(c.above, 3);
        store().setInt(c.below, -4);
        // The halves are simply joined, even with opposite signs: 3 * 100000 + (-4) = 299996. The
        // getter also sees values put into the store behind the model's back, so the pairs are
        // read on each call and not cached, unlike the tutorial state.
        EXPECT_EQ(c.get(), 299996) << c.above;
    }
    // The spelling without the blank must not appear beside the real key, or two lower halves
    // could disagree.
    EXPECT_FALSE(store().has("KEY_TOTAL_LOAN_MONEY_BELOW"));
}

TEST_F(SaveDataTest, CappedTotalsStopAtTheCapAndStayThere) {
    SaveData* s = SaveData::GetInstance();
    struct Case {
        const char* what;
        std::function<void(long long)> set;
        std::function<void(long long)> add;
        std::function<long long()> get;
    };
    const Case cases[] = {
        {"lent", [s](long long v) { s->SetTotalLoanMoney(v); }, [s](long long v) { s->AddTotalLoanMoney(v); },
         [s] { return s->GetTotalLoanMoney(); }},
        {"collected", [s](long long v) { s->SetTotalReturnMoney(v); }, [s](long long v) { s->AddTotalReturnMoney(v); },
         [s] { return s->GetTotalReturnMoney(); }},
    };
    for (const Case& c : cases) {
        // Starts 999 below the cap of 9,999,999,999, so adding 5,000 would give 10,000,004,000 and
        // has to be cut back. The additions that follow start exactly on the cap.
        c.set(9999999000LL);
        c.add(5000);
        EXPECT_EQ(c.get(), 9999999999LL) << c.what;
        c.add(1);
        EXPECT_EQ(c.get(), 9999999999LL) << c.what;
        c.add(2000000000LL);  // far past the cap, in 64 bits
        EXPECT_EQ(c.get(), 9999999999LL) << c.what;
        relaunch();
        EXPECT_EQ(c.get(), 9999999999LL) << c.what << " (flushed)";
        // No lower bound.
        c.set(0);
        c.add(-5);
        EXPECT_EQ(c.get(), -5) << c.what;
    }
}

TEST_F(SaveDataTest, FreshStoreGivesTheDefaults) {
    SaveData* s = SaveData::GetInstance();
    EXPECT_EQ(s->GetMoney(), 0);
    EXPECT_EQ(s->GetLoan(), 0);
    EXPECT_EQ(s->GetTutorialType(), TUTORIAL_NEW_GAME);
    // This flag starts out on, unlike the other flags checked here, so a missing key has to read
    // as true.
    EXPECT_TRUE(s->getPusuStateEnable());
    EXPECT_FALSE(s->GetCleard());
    EXPECT_FALSE(s->GetAppBack());
    EXPECT_FALSE(s->getReviewPopupMake());
    EXPECT_FALSE(s->getReviewFinished());
    EXPECT_EQ(s->GetBackground(), 0);
    EXPECT_EQ(s->GetSNSPulicityTime(), 0);
    EXPECT_EQ(s->GetTotalReturnMoney(), 0);
    EXPECT_EQ(s->GetTotalLoanMoney(), 0);
    EXPECT_EQ(s->GetTotalReturnNum(), 0);
    EXPECT_EQ(s->GetTotalLoanNum(), 0);
    EXPECT_EQ(s->GetMailNum(), 0);
}

// A write is visible in the open store at once whether or not it is flushed, and relaunch() then
// drops what was not. Since that happens after every case, no pending write is left over to be
// carried to disk by the flush of a later case.
TEST_F(SaveDataTest, OnlyMoneyTotalsAndSettingsFlushAtOnce) {
    struct Case {
        const char* key;
        bool flushes;
        // Takes the instance as an argument because relaunch() destroys the models after each case
        // and the next one works on a new object.
        std::function<void(SaveData*)> write;
    };
    // For the money pairs only the lower key is looked up. The lent total is written through its
    // Add method, so the flush is checked on that path as well as on the plain setters.
    const Case cases[] = {
        {"KEY_MONEY_BELOW", true, [](SaveData* s) { s->SetMoney(5); }},
        {"KEY_LOAN_BELOW", true, [](SaveData* s) { s->SetLoan(5); }},
        {"KEY_TOTAL_RETURN_MONEY_BELOW", true, [](SaveData* s) { s->SetTotalReturnMoney(5); }},
        {"KEY_TOTAL_ LOAN_MONEY_BELOW", true, [](SaveData* s) { s->AddTotalLoanMoney(5); }},
        {"Push", true, [](SaveData* s) { s->setPushStateEnable(false); }},
        {"ReviewPopup", true, [](SaveData* s) { s->setReviewPopupMake(true); }},
        {"ReviewPopupFinished", true, [](SaveData* s) { s->setReviewFinished(true); }},
        {"KEY_BACKGROUND", false, [](SaveData* s) { s->SetBackground(5); }},
        {"KEY_TUTORIAL_STATE", false, [](SaveData* s) { s->SetTutorialType(TUTORIAL_FINISHED); }},
        {"KEY_ALL_CLEARD", false, [](SaveData* s) { s->SetCleard(true); }},
        {"KEY_SNS_PUBLICITY", false, [](SaveData* s) { s->SetSNSPulicityTime(5); }},
        {"KEY_TOWN_SHARE_TIME", false, [](SaveData* s) { s->SetTownShareTime(5); }},
        {"KEY_TOTAL_RETURN_NUM", false, [](SaveData* s) { s->AddTotalReturnNum(1); }},
        {"KEY_TOTAL_LOAN_NUM", false, [](SaveData* s) { s->AddTotalLoanNum(1); }},
        {"KEY_TOTAL_MAIL", false, [](SaveData* s) { s->AddMailNum(1); }},
        {"KEY_APP_BACK", false, [](SaveData* s) { s->SetAppBack(true); }},
    };
    for (const Case& c : cases) {
        c.write(SaveData::GetInstance());
        EXPECT_TRUE(store().has(c.key)) << c.key;
        relaunch();
        // The key survives exactly when the write flushed. A setter moved from one group to the
        // other fails here, in either direction.
        EXPECT_EQ(store().has(c.key), c.flushes) << c.key;
    }
}

TEST_F(SaveDataTest, CountersAddWithoutCap) {
    SaveData* s = SaveData::GetInstance();
    s->AddMailNum(1);
    s->AddMailNum(1);
    EXPECT_EQ(s->GetMailNum(), 2);
    s->SetTotalReturnNum(999999999);
    // 999,999,999 + 1 is stored as 1,000,000,000. The per-customer statistics in DebtorData stop
    // at 999,999,999, but these counters do not.
    s->AddTotalReturnNum(1);
    EXPECT_EQ(s->GetTotalReturnNum(), 1000000000);
    s->AddTotalLoanNum(3);
    EXPECT_EQ(store().getInt("KEY_TOTAL_LOAN_NUM"), 3);
}

TEST_F(SaveDataTest, NextTutorialAfterThreeStoresFour) {
    store().setInt("KEY_TUTORIAL_STATE", 3);
    SaveData* s = SaveData::GetInstance();
    EXPECT_EQ(s->GetTutorialType(), 3);
    s->SetNextTutorial();
    EXPECT_EQ(store().getInt("KEY_TUTORIAL_STATE"), 4);
    EXPECT_EQ(s->GetTutorialType(), 4);
}

TEST_F(SaveDataTest, TutorialStateIsReadOnceThenCached) {
    SaveData* s = SaveData::GetInstance();
    // The value can still be placed here although the instance exists, because the state is read
    // at the first GetTutorialType() call and not when the object is built.
    store().setInt("KEY_TUTORIAL_STATE", 8);
    EXPECT_EQ(s->GetTutorialType(), TUTORIAL_GANG_1);
    store().setInt("KEY_TUTORIAL_STATE", 2);  // changed behind its back: not re-read
    EXPECT_EQ(s->GetTutorialType(), TUTORIAL_GANG_1);
    // The step is taken from the cached 8 and writes 9. Had it started from the 2 now in the
    // store, it would have written 3.
    s->SetNextTutorial();
    EXPECT_EQ(s->GetTutorialType(), TUTORIAL_GANG_2);
    EXPECT_EQ(store().getInt("KEY_TUTORIAL_STATE"), 9);
}

// Advancing has to load the stored state first if nothing has read it yet: 6 becomes 7. Stepping
// from an unread cache would overwrite the player's progress.
TEST_F(SaveDataTest, NextTutorialBeforeAnyReadStartsFromTheStoredState) {
    store().setInt("KEY_TUTORIAL_STATE", 6);
    SaveData::GetInstance()->SetNextTutorial();
    EXPECT_EQ(store().getInt("KEY_TUTORIAL_STATE"), 7);
}

// ===========================================================================
// DebtorData
// ===========================================================================

TEST_F(DebtorDataTest, RosterRowsCarryTheTableValues) {
    // The type is the index into personalData, and the statistics keys end in the same number
    // (KEY_APPER5 belongs to type 5). Reordering the table would therefore hand saved statistics
    // to other customers, which is why rows are pinned by index here.
    struct Case {
        int type;
        const char* key;
        const char* name;
        int area, rarity, wealth, loanBase, loanBaseOther, returnTime;
        float returnRate, excuseRate;
    };
    const Case cases[] = {
        {0, "timidman", "弱気なリーマン", 0, 1, 2, 110000, 130000, 240, 2.1f, 0.3f},
        {4, "illegal", "不法入国者", 5, 2, 2, 1700000, 1700000, 180, 2.1f, 0.3f},
        {8, "wife", "シロガネーゼな\n主婦", 4, 3, 4, 1250000, 1500000, 300, 2.2f, 0.2f},
        {13, "no1kyaba", "六本木No.1\nクラブのキャバ嬢", 5, 4, 5, 2900000, 2900000, 480, 2.3f, 0.2f},
        {14, "bandman", "売れない\nバンドマン", 0, 2, 1, 60000, 100000, 120, 1.9f, 0.3f},
        {15, "president", "分速1,000万円\n稼ぐ男", 5, 5, 5, 2400000, 2400000, 480, 2.3f, 0.2f},
        {27, "widow", "艶美な未亡人", 3, 5, 1, 690000, 900000, 300, 2.3f, 0.2f},
        {28, "reseller", "ダフ屋のおっさん", 1, 1, 4, 140000, 180000, 120, 1.9f, 0.3f},
    };
    DebtorData* d = DebtorData::GetInstance();
    for (const Case& c : cases) {
        const auto& p = d->personalData[c.type];
        EXPECT_EQ(p.key, c.key) << c.type;
        EXPECT_EQ(p.name, c.name) << c.type;
        EXPECT_EQ(p.area, c.area) << c.type;
        EXPECT_EQ(p.rarity, c.rarity) << c.type;
        EXPECT_EQ(p.wealth, c.wealth) << c.type;
        EXPECT_EQ(p.loanBase, c.loanBase) << c.type;
        EXPECT_EQ(p.loanBaseOther, c.loanBaseOther) << c.type;
        EXPECT_EQ(p.returnTime, c.returnTime) << c.type;
        EXPECT_FLOAT_EQ(p.returnRate, c.returnRate) << c.type;
        EXPECT_FLOAT_EQ(p.excuseRate, c.excuseRate) << c.type;
    }
    EXPECT_EQ(d->personalData[0].thanksText, "ありがとうございますっ！必ず返します！ありがとうございますっ！");
    EXPECT_EQ(d->personalData[4].refusedText, "コレダから、ニッポンジン　ハ・・・。");
}

TEST_F(DebtorDataTest, EveryTypeIsComplete) {
    DebtorData* d = DebtorData::GetInstance();
    std::set<std::string> keys;
    for (int i = 0; i < DebtorData::kDebtorTypeCount; ++i) {
        const auto& p = d->personalData[i];
        // insert() reports false in .second when the key is already in the set, so the second
        // customer with the same key fails and is named in the message.
        EXPECT_TRUE(keys.insert(p.key).second) << "duplicate key " << p.key;
        EXPECT_GE(p.area, 0);
        EXPECT_LE(p.area, 5);
        EXPECT_GT(p.loanBase, 9999) << i;  // all types round their amounts to 10,000
        EXPECT_GE(p.loanBaseOther, p.loanBase) << i;
        EXPECT_GE(p.returnTime, 120);
        EXPECT_LE(p.returnTime, 480);
        // These three rates are the same for every customer and fall by 0.05 with the index, in
        // contrast to the return and excuse rates, which differ by row.
        EXPECT_FLOAT_EQ(p.threatenSuccessRate[0], 0.9f);
        EXPECT_FLOAT_EQ(p.threatenSuccessRate[1], 0.85f);
        EXPECT_FLOAT_EQ(p.threatenSuccessRate[2], 0.8f);
        // The search is for the full-width yen sign directly followed by %s. A request text with
        // the half-width sign, or without the placeholder, fails.
        for (const std::string& r : p.requestText) EXPECT_NE(r.find("￥%s"), std::string::npos) << i;
        EXPECT_FALSE(p.profile.empty());
        EXPECT_FALSE(p.excuseText.empty());
        EXPECT_FALSE(p.threatenedText.empty());
    }
}

TEST_F(DebtorDataTest, FreshStoreHasAnEmptyLedgerAndNoStatistics) {
    DebtorData* d = DebtorData::GetInstance();
    d->LoadBorrowdList();
    for (const auto& slot : d->borrowdPersons) {
        // An empty slot is marked by type -1 and not by 0, because 0 is a real customer. Loading
        // from a store without ledger keys must therefore yield -1 and not a zero default.
        EXPECT_EQ(slot.type, -1);
        EXPECT_EQ(slot.time, 0);
        EXPECT_EQ(slot.money, 0);
    }
    EXPECT_EQ(d->GetBorrowdCount(), 0);
    for (const auto& p : d->personalData) {
        EXPECT_EQ(p.appearCount, 0);  // so the album opens no profile
        EXPECT_EQ(p.totalLoan, 0);
        EXPECT_EQ(p.totalReturn, 0);
        EXPECT_EQ(p.returnNum, 0);
        EXPECT_FALSE(p.loanAppeared);
        EXPECT_FALSE(p.profilePreviewed);
    }
    EXPECT_FALSE(d->GetReviewUnlock());
    EXPECT_EQ(d->GetReviewStart(), 0);
}

// Adding takes the lowest slot whose type is -1. After slot 0 is removed the third loan lands
// there, while slot 1 stays where it is: the ledger is not compacted, and its order is not the
// order of lending.
TEST_F(DebtorDataTest, RemovedSlotIsReusedFirst) {
    DebtorData* d = DebtorData::GetInstance();
    // The fields of a loan are in the order time, money, type, so this is customer 0 owing 110000
    // with time 100.
    d->AddBorrowdData({100, 110000, 0});
    d->AddBorrowdData({200, 90000, 2});
    d->RemoveBorrowdData(0);
    d->AddBorrowdData({300, 70000, 20});
    EXPECT_EQ(d->borrowdPersons[0].type, 20);
    EXPECT_EQ(d->borrowdPersons[0].time, 300);
    EXPECT_EQ(d->borrowdPersons[0].money, 70000);
    EXPECT_EQ(d->borrowdPersons[1].type, 2);
    EXPECT_EQ(d->borrowdPersons[2].type, -1);
    EXPECT_EQ(store().getInt("KEY_BORROWD_TYPE0"), 20);
}

// Removing a loan sets its type to -1 and its time to 0 but leaves the money, in memory and in the
// store. Whether a slot is in use must be read from the type; a sum over money alone would count
// loans that are gone.
TEST_F(DebtorDataTest, RemovedSlotKeepsItsOldMoneyEntry) {
    DebtorData* d = DebtorData::GetInstance();
    for (int i = 0; i < 4; ++i) d->AddBorrowdData({1000 + i, 10000 * (i + 1), i});
    d->RemoveBorrowdData(3);
    EXPECT_EQ(store().getInt("KEY_BORROWD_MONEY3"), 40000);
    // The default 99 tells a stored -1, and on the next line a stored 0, from a key that is
    // absent.
    EXPECT_EQ(store().getInt("KEY_BORROWD_TYPE3", 99), -1);
    EXPECT_EQ(store().getInt("KEY_BORROWD_TIME3", 99), 0);
    EXPECT_EQ(d->borrowdPersons[3].money, 40000);
    d->LoadBorrowdList();
    EXPECT_EQ(d->borrowdPersons[3].type, -1);
    EXPECT_EQ(d->GetBorrowdCount(), 3);
}

// A new loan is on disk as soon as it is added, but a removal stays pending until something
// flushes. Code that removes a loan and pays the player has to count on a kill in between bringing
// the loan back.
TEST_F(DebtorDataTest, AdditionFlushesAndRemovalDoesNot) {
    DebtorData* d = DebtorData::GetInstance();
    d->AddBorrowdData({1234, 50000, 7});
    relaunch();
    d = DebtorData::GetInstance();
    d->LoadBorrowdList();
    ASSERT_EQ(d->borrowdPersons[0].type, 7);
    EXPECT_EQ(d->borrowdPersons[0].time, 1234);
    EXPECT_EQ(d->borrowdPersons[0].money, 50000);
    d->RemoveBorrowdData(0);
    relaunch();  // killed before any flush: the loan is back
    d = DebtorData::GetInstance();
    d->LoadBorrowdList();
    EXPECT_EQ(d->borrowdPersons[0].type, 7);
}

TEST_F(DebtorDataTest, FullLedgerKeepsItsFiftyLoans) {
    DebtorData* d = DebtorData::GetInstance();
    // The remainder keeps the types between 0 and 28, so slots 29 to 49 repeat customers: one
    // customer may hold several loans at once. The times i + 1 differ in every slot, so an
    // overwritten slot would show below.
    for (int i = 0; i < DebtorData::kBorrowdSlotCount; ++i) d->AddBorrowdData({i + 1, 10000, i % 29});
    // With all fifty slots taken the loan is dropped: no slot is replaced, and no key with index
    // 50, one past the end, is written.
    d->AddBorrowdData({999, 777, 5});
    EXPECT_EQ(d->GetBorrowdCount(), 50);
    for (int i = 0; i < DebtorData::kBorrowdSlotCount; ++i) EXPECT_EQ(d->borrowdPersons[i].time, i + 1);
    EXPECT_FALSE(store().has("KEY_BORROWD_TIME50"));
}

TEST_F(DebtorDataTest, SharedAfterBorrowdDataMakesOnlyOccupiedSlotsDue) {
    DebtorData* d = DebtorData::GetInstance();
    d->AddBorrowdData({5000, 110000, 0});
    d->AddBorrowdData({6000, 90000, 2});
    d->AddBorrowdData({7000, 60000, 14});
    // Leaves a gap between two occupied slots, so the pass that follows has to go by the type of
    // each slot and cannot stop at the first empty one.
    d->RemoveBorrowdData(1);
    d->SharedAfterBorrowdData();
    EXPECT_EQ(d->borrowdPersons[0].time, 0);
    EXPECT_EQ(d->borrowdPersons[0].money, 110000);
    EXPECT_EQ(d->borrowdPersons[0].type, 0);
    EXPECT_EQ(d->borrowdPersons[2].time, 0);
    EXPECT_EQ(d->borrowdPersons[2].type, 14);
    // The removed slot must stay free: its type remains -1 and its leftover money is not touched,
    // so making loans due does not revive it.
    EXPECT_EQ(d->borrowdPersons[1].type, -1);
    EXPECT_EQ(d->borrowdPersons[1].money, 90000);
    EXPECT_FALSE(store().has("KEY_BORROWD_TIME3"));  // empty slots beyond are not written
    relaunch();                                      // the clock change was flushed
    d = DebtorData::GetInstance();
    d->LoadBorrowdList();
    EXPECT_EQ(d->borrowdPersons[2].time, 0);
    EXPECT_EQ(d->borrowdPersons[2].type, 14);
}

TEST_F(DebtorDataTest, SaveAndLoadTheWholeLedger) {
    DebtorData* d = DebtorData::GetInstance();
    // Written straight into the array, past AddBorrowdData() and with empty slots before it, so
    // nothing reaches the store until the whole list is saved.
    d->borrowdPersons[17] = {4321, 250000, 26};
    d->SaveBorrowdList();
    EXPECT_EQ(store().getInt("KEY_BORROWD_TIME17"), 4321);
    // Clearing affects memory only. The saved loan is still in the store, and the load that
    // follows brings it back.
    d->ClearBorrowdPersons();
    EXPECT_EQ(d->borrowdPersons[17].type, -1);
    d->LoadBorrowdList();
    EXPECT_EQ(d->borrowdPersons[17].money, 250000);
    EXPECT_EQ(d->borrowdPersons[17].type, 26);
    // Slot 17 is counted although the slots before it are empty, so the count looks at occupied
    // slots and does not end at the first gap.
    EXPECT_EQ(d->GetBorrowdCount(), 1);
}

// The cap of 999,999,999 applies to what is written, not to the record in memory. After
// 1,000,000,000 the two differ by one until the next launch, which then goes on from the stored
// number. INT_MAX checks that capping does not overflow.
TEST_F(DebtorDataTest, StatisticsAreStoredCapped) {
    struct Case {
        int value;
        int stored;
    };
    const Case cases[] = {
        {0, 0}, {999999998, 999999998}, {999999999, 999999999}, {1000000000, 999999999}, {INT_MAX, 999999999}};
    DebtorData* d = DebtorData::GetInstance();
    for (const Case& c : cases) {
        auto& p = d->personalData[5];
        p.appearCount = c.value;
        p.totalLoan = c.value;
        p.totalReturn = c.value;
        p.returnNum = c.value;
        d->UpdateDebtorPersonalData(5);
        for (const char* key : {"KEY_APPER5", "KEY_TOTAL_LOAN5", "KEY_TOTAL_RETURN5", "KEY_RETURN_NUM5"}) {
            EXPECT_EQ(store().getInt(key), c.stored) << key << " " << c.value;
        }
        EXPECT_EQ(p.returnNum, c.value);  // memory keeps the plain sum
    }
    relaunch();  // written with a flush, read back capped
    EXPECT_EQ(DebtorData::GetInstance()->personalData[5].returnNum, 999999999);
}

TEST_F(DebtorDataTest, DataSetReadsTheStatisticsAndFlags) {
    DebtorData* d = DebtorData::GetInstance();
    auto& p = d->personalData[12];
    p.appearCount = 3;
    p.totalLoan = 6600000;
    p.totalReturn = 11220000;
    p.returnNum = 2;
    p.loanAppeared = true;
    p.profilePreviewed = true;
    d->UpdateDebtorPersonalData(12);
    relaunch();
    // The statistics are there as soon as the new instance exists, with no load call. The tests of
    // the ledger call LoadBorrowdList() before they look at its slots.
    const auto& q = DebtorData::GetInstance()->personalData[12];
    EXPECT_EQ(q.appearCount, 3);
    EXPECT_EQ(q.totalLoan, 6600000);
    EXPECT_EQ(q.totalReturn, 11220000);
    EXPECT_EQ(q.returnNum, 2);
    EXPECT_TRUE(q.loanAppeared);
    EXPECT_TRUE(q.profilePreviewed);
    // "LOAN_APPERED" is the spelling saves contain, so it has to stay as it is for the flag to be
    // found again.
    EXPECT_TRUE(store().getBool("LOAN_APPERED12"));
    EXPECT_TRUE(DebtorData::GetInstance()->GetProfilePreviewed(12));
    EXPECT_FALSE(DebtorData::GetInstance()->GetProfilePreviewed(11));
}

// A negative area in the table marks a customer as held back. Locked, the value passes through (-1
// stays -1); unlocked, any of the negative values tried becomes 6, the entry MAP_AREA_TABLE names
// すべて. Areas from 0 up ignore the flag: 3 stays 3 when unlocked, and 0 is not held back.
TEST_F(DebtorDataTest, HeldBackAreaOpensEverywhereOnlyAfterTheReviewReward) {
    struct Case {
        int tableArea;
        bool unlocked;
        int area;
    };
    const Case cases[] = {{-1, false, -1}, {-1, true, 6}, {-3, true, 6}, {3, true, 3}, {0, false, 0}, {6, false, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(DebtorData::AreaAfterReview(c.tableArea, c.unlocked), c.area) << c.tableArea << " " << c.unlocked;
    }
    // No row is held back, so unlocking changes no area.
    DebtorData* d = DebtorData::GetInstance();
    d->SetReviewUnlock(true);
    // The areas are worked out when the records are built, so the records are rebuilt after the
    // flag has been set.
    d->DataSet();
    for (int i = 0; i < DebtorData::kDebtorTypeCount; ++i) {
        EXPECT_EQ(d->personalData[i].area, DebtorData::m_DebtorTable[i].area) << i;
    }
}

// DataSet() throws away whatever was changed in memory and starts from the table and the store. A
// statistic has to go through UpdateDebtorPersonalData() first, or it falls back to its stored
// value, here 0.
TEST_F(DebtorDataTest, DataSetRebuildsRecordsFromTheTables) {
    DebtorData* d = DebtorData::GetInstance();
    d->personalData[3].name = "changed";
    d->personalData[3].appearCount = 42;  // never stored
    d->DataSet();
    EXPECT_EQ(d->personalData[3].name, "勘違い読モ");
    EXPECT_EQ(d->personalData[3].appearCount, 0);
}

// ===========================================================================
// MapData
// ===========================================================================

TEST_F(MapDataTest, CurrentTerritoryFollowsTheFirstUnownedOne) {
    struct Case {
        int levels[kMapAreaCount];
        int current;
    };
    // The result is the index just before the first level 0, but at least 0, and 5 when no level
    // is 0. For {2, 1, 0, 1, 0, 0} the first 0 is at index 2, so the answer is 1, and the level at
    // index 3 beyond the gap does not count. {0, 3, 3, 3, 3, 3} has it at index 0 and stays at 0.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0}, {{2, 1, 0, 1, 0, 0}, 1},      {{1, 1, 1, 1, 1, 1}, 5}, {{1, 0, 0, 0, 0, 0}, 0},
        {{0, 3, 3, 3, 3, 3}, 0}, {{10, 10, 10, 10, 10, 0}, 4}, {{1, 1, 1, 0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        // All the cases share one store, so each writes every level and nothing remains from the
        // case before.
        for (int i = 0; i < kMapAreaCount; ++i) MapData::GetInstance()->SetMapLevel(i, c.levels[i]);
        EXPECT_EQ(MapData::GetCurrentArea(), c.current)
            << c.levels[0] << c.levels[1] << c.levels[2] << c.levels[3] << c.levels[4] << c.levels[5];
    }
}

TEST_F(MapDataTest, LevelsAndReturnTimesLiveInTheStore) {
    MapData* m = MapData::GetInstance();
    for (int i = 0; i < kMapAreaCount; ++i) {
        EXPECT_EQ(m->GetMapLevel(i), 0);
        EXPECT_EQ(m->GetLastReturnTime(i), 0);
    }
    m->SetMapLevel(3, 7);
    m->SetLastReturnTime(5, 1700000000);
    EXPECT_EQ(store().getInt("KEY_MAP_LEVEL3"), 7);
    EXPECT_EQ(store().getInt("KEY_MAP_RETURN5"), 1700000000);
    EXPECT_EQ(m->GetMapLevel(3), 7);
    EXPECT_EQ(m->GetLastReturnTime(5), 1700000000);
    // Neither setter flushes, so a level gained is lost on a kill unless some other write flushes
    // the store afterwards.
    relaunch();  // not flushed
    EXPECT_EQ(MapData::GetInstance()->GetMapLevel(3), 0);
}

TEST_F(MapDataTest, AreaTableNamesSixTerritoriesAndAll) {
    const char* names[kMapAreaTableSize] = {"秋葉原", "池袋", "渋谷", "新宿", "銀座", "六本木", "すべて"};
    for (int i = 0; i < kMapAreaTableSize; ++i) {
        EXPECT_STREQ(MAP_AREA_TABLE[i].name, names[i]);
        EXPECT_NE(std::string(MAP_AREA_TABLE[i].icon).find("map_icon_"), std::string::npos);
        // Comparing the two truth values checks both directions: every territory has a
        // description, and the entry for all of them has none.
        EXPECT_EQ(std::string(MAP_AREA_TABLE[i].description).empty(), i == kMapAreaAll) << i;
    }
    EXPECT_STREQ(MAP_AREA_TABLE[kMapAreaAll].icon, "map_icon_lock.png");
    EXPECT_STREQ(MAP_AREA_TABLE[5].description, "ギロッポンでチャンネーとシースーを食べる");
}

// ===========================================================================
// Common
// ===========================================================================

TEST_F(CommonTest, IntegerDrawsStayBelowTheUpperBound) {
    Common* c = Common::GetInstance();
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is excluded, so the range from 5 to 6 holds one integer. Code that picks
        // an array index can pass the element count as the upper bound.
        EXPECT_EQ(c->getRandom(5, 6), 5);
        int v = c->getRandom(0, 3);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 3);
        seen.insert(v);
        int w = c->getRandom(10, 30);
        EXPECT_GE(w, 10);
        EXPECT_LT(w, 30);
    }
    // With 2000 draws from three values, the chance of one never turning up is negligible, so this
    // does not fail by bad luck.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(CommonTest, FloatDrawsStayInTheHalfOpenRange) {
    Common* c = Common::GetInstance();
    for (int i = 0; i < 2000; ++i) {
        // The float arguments choose the other overload. It keeps the same rule of an included
        // lower and an excluded upper bound.
        float v = c->getRandom(-20.0f, 20.0f);
        EXPECT_GE(v, -20.0f);
        EXPECT_LT(v, 20.0f);
    }
    // An empty range gives back the bound itself.
    EXPECT_EQ(c->getRandom(3.0f, 3.0f), 3.0f);
}

TEST_F(CommonTest, EngineIsSeededLazilyOnTheFirstDraw) {
    Common* c = Common::GetInstance();
    EXPECT_FALSE(c->isSeeded());
    // 5489 is the default seed of std::mt19937, so this shows the engine as constructed. Looking
    // at the engine does not seed it; only the draw below does.
    EXPECT_TRUE(c->getRandomEngine() == std::mt19937(5489u));
    c->getRandom(0, 10);
    EXPECT_TRUE(c->isSeeded());
}

TEST_F(CommonTest, ReseedMakesDrawsReproducible) {
    Common* c = Common::GetInstance();
    auto draw = [c] {
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) v.push_back(c->getRandom(0, 1000));
        // The last element comes from the C library generator, so two equal vectors show that
        // seed() resets both generators and not just the engine.
        v.push_back(static_cast<int>(lrand48()));
        return v;
    };
    c->seed(42);
    EXPECT_TRUE(c->isSeeded());
    EXPECT_TRUE(c->getRandomEngine() == std::mt19937(42u));
    const std::vector<int> first = draw();
    c->seed(42);
    EXPECT_EQ(draw(), first);
    // The draw is one canonical float per engine output.
    std::mt19937 reference(42u);
    // Asking for 24 bits takes a single 32-bit output of the engine, and over the range 0 to 1
    // that value is the draw itself. A different way of drawing would still be reproducible, but
    // it would change the sequence belonging to a given seed.
    float u = std::generate_canonical<float, 24>(reference);
    c->seed(42);
    EXPECT_EQ(c->getRandom(0.0f, 1.0f), u);
    // The C library generator is reseeded too.
    c->seed(7);
    // The comma operator runs srand48(7) before lrand48(), so this is the first number for that
    // seed. It matches only if seed() hands its argument on unchanged.
    long expected = (srand48(7), lrand48());
    c->seed(7);
    EXPECT_EQ(lrand48(), expected);
}

TEST_F(CommonTest, EngineStateCanBeTakenAndRestored) {
    Common* c = Common::GetInstance();
    // Seeding first rules out the lazy seeding, which would otherwise happen during the first draw
    // and leave the saved copy out of step with it.
    c->seed(99);
    // This is a copy, so the draw below advances the engine in Common but not the saved state, and
    // putting it back repeats the same number.
    std::mt19937 saved = c->getRandomEngine();
    float a = c->getRandom(0.0f, 1.0f);
    c->setRandomEngine(saved);
    EXPECT_EQ(c->getRandom(0.0f, 1.0f), a);
}

TEST_F(CommonTest, RoundingRules) {
    struct Case {
        bool up;
        int x, n, result;
    };
    // The two functions read n differently. RoundingUp goes up to a multiple of 10 to the power n:
    // 93500 with 4 gives 100000, and -1500 with 3 gives -1000, upward and not away from zero.
    // Rounding goes to the nearest multiple of 10 * n, halves up: with 4 the step is 40, so 19
    // gives 0, 20 gives 40, and 1111110 / 40 = 27777.75 gives 27778 * 40 = 1111120.
    const Case cases[] = {
        {true, 1, 3, 1000},           {true, 0, 4, 0},           {true, 123456, 3, 124000}, {true, 120000, 4, 120000},
        {true, 93500, 4, 100000},     {true, 126500, 4, 130000}, {true, -1500, 3, -1000},   {true, 999, 3, 1000},
        {false, 1111110, 4, 1111120}, {false, 14, 1, 10},        {false, 15, 1, 20},        {false, 19, 4, 0},
        {false, 20, 4, 40},           {false, 0, 2, 0},
    };
    Common* c = Common::GetInstance();
    for (const Case& k : cases) {
        int got = k.up ? c->RoundingUp(k.x, k.n) : c->Rounding(k.x, k.n);
        EXPECT_EQ(got, k.result) << (k.up ? "RoundingUp(" : "Rounding(") << k.x << ", " << k.n << ")";
    }
}

TEST_F(CommonTest, ThousandsSeparators) {
    struct Case {
        long long value;
        const char* text;
    };
    // The sign must not count as a digit: -999999 has six digits and one comma, with none after
    // the minus. LLONG_MIN has no positive counterpart in long long, so the digits cannot be
    // obtained by simply negating the value.
    const Case cases[] = {
        {0, "0"},
        {-5, "-5"},
        {999, "999"},
        {1000, "1,000"},
        {-1000, "-1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-999999, "-999,999"},
        {9999999999LL, "9,999,999,999"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    Common* c = Common::GetInstance();
    for (const Case& k : cases) EXPECT_EQ(c->toStringWithAddComma(k.value), k.text) << k.value;
    EXPECT_EQ(c->toStringWithAddComma(1500000), "1,500,000");  // the int overload
    // INT_MIN is the same edge for the int overload, since its magnitude does not fit an int.
    EXPECT_EQ(c->toStringWithAddComma(INT_MIN), "-2,147,483,648");
}

TEST_F(CommonTest, EraseNewLines) {
    Common* c = Common::GetInstance();
    EXPECT_EQ(c->EraseNewLineCharacter("売れない\nバンドマン"), "売れないバンドマン");
    EXPECT_EQ(c->EraseNewLineCharacter("\n\na\nb\n"), "ab");
    EXPECT_EQ(c->EraseNewLineCharacter(""), "");
}

// A scene that records every position it is given.
class RecordingScene : public bf::Scene {
public:
    // The scene is autoreleased, so the caller does not delete it. It should be handed to the
    // director before the autorelease takes effect.
    static RecordingScene* create() {
        auto* s = new RecordingScene();
        s->init();
        s->autorelease();
        return s;
    }
    // The position is recorded and then passed on to the base class, so getPosition() still tells
    // where the scene finally came to rest.
    void setPosition(bf::Vec2 p) override {
        positions.push_back(p);
        bf::Scene::setPosition(p);
    }
    std::vector<bf::Vec2> positions;
};

TEST_F(CommonTest, ScreenVibrationJoltCount) {
    struct Case {
        float ax, ay;
        int rate;
        float duration;
        int jolts;
    };
    // The number of jolts is duration times rate, with the rate held to 60 and the fraction
    // dropped: 0.1 * 30 = 3, 0.1 * 100 becomes 0.1 * 60 = 6, and 0.01 * 30 = 0.3 gives none. A
    // rate or duration of 0 also leaves the scene still.
    const Case cases[] = {
        {20, 20, 30, 0.1f, 3},                          // 3 jolts of 1/30 s
        {20, 20, 100, 0.1f, 6},                         // a rate above 60 acts as 60
        {20, 20, 60, 0.1f, 6},  {5, 40, 30, 0.01f, 0},  // too short: no move at all
        {20, 20, 30, 0.0f, 0},  {20, 20, 0, 1.0f, 0},
    };
    for (const Case& c : cases) {
        RecordingScene* scene = RecordingScene::create();
        bf::Director::shared().runWithScene(scene);
        bf::Director::shared().mainLoop(1 / 60.f);  // the scene is now running
        ASSERT_EQ(bf::Director::shared().getRunningScene(), scene);
        // Positions set while the scene was being started do not belong to the shake.
        scene->positions.clear();

        Common::GetInstance()->ScreenVibration(bf::Vec2(c.ax, c.ay), c.rate, c.duration);
        // 120 frames of 1/60 s make two seconds, longer than every duration in the table, so the
        // shake has ended before the positions are examined.
        for (int frame = 0; frame < 120; ++frame) bf::Director::shared().mainLoop(1 / 60.f);

        int jolts = 0;
        bf::Vec2 last(0, 0);
        for (const bf::Vec2& p : scene->positions) {
            bool atRest = p.x == 0 && p.y == 0;
            // A jolt counts when the scene leaves the origin, which means it has to return to (0,
            // 0) between jolts: two offsets in a row would count as one. The bounds below are
            // half-open, like those of getRandom().
            if (!atRest && last.x == 0 && last.y == 0) {
                ++jolts;
                EXPECT_GE(p.x, -c.ax);
                EXPECT_LT(p.x, c.ax);
                EXPECT_GE(p.y, -c.ay);
                EXPECT_LT(p.y, c.ay);
            }
            last = p;
        }
        EXPECT_EQ(jolts, c.jolts) << "rate " << c.rate << " duration " << c.duration;
        // The shake must end at the origin, or the whole screen would stay shifted.
        EXPECT_EQ(scene->getPosition().x, 0);
        EXPECT_EQ(scene->getPosition().y, 0);
        // Leaves no running scene behind, so the next case starts from its own scene.
        bf::Director::shared().reset();
    }
}

TEST_F(CommonTest, ScreenVibrationWithoutARunningSceneDoesNothing) {
    // After the reset there is no running scene, so ScreenVibration() has no node to move. It must
    // notice this and neither fail nor create a scene.
    bf::Director::shared().reset();
    Common::GetInstance()->ScreenVibration(bf::Vec2(20, 20), 30, 0.1f);
    EXPECT_EQ(bf::Director::shared().getRunningScene(), nullptr);
}

// ===========================================================================
// SoundManager
// ===========================================================================

TEST_F(SoundManagerTest, UnknownIdsPlayNothing) {
    SoundManager* s = SoundManager::GetInstance();
    // The audio object outlives the tests and may still name a track from an earlier one, so the
    // file is compared with its present value and not with an empty name.
    const std::string before = bf::Audio::shared().musicState().file;
    // The ids serve as indexes into the path tables, so values past the end and below zero must be
    // turned away before the lookup.
    EXPECT_FALSE(s->PlayBGM(static_cast<BGM_ID>(9), true));
    EXPECT_FALSE(s->PlayBGM(static_cast<BGM_ID>(-1), true));
    EXPECT_FALSE(s->PlaySE(static_cast<SE_ID>(15), false));
    EXPECT_EQ(bf::Audio::shared().musicState().file, before);
    EXPECT_TRUE(bf::Audio::shared().takeEffectsStarted().empty());
    s->StopSE(static_cast<SE_ID>(15));  // ignored, no crash
    // A handle of 0 stands for no instance.
    EXPECT_EQ(s->GetSEHandle(static_cast<SE_ID>(15)), 0u);
}

TEST_F(SoundManagerTest, IdsPlayTheirFiles) {
    SoundManager* s = SoundManager::GetInstance();
    for (int id = 0; id < BGM_COUNT; ++id) {
        EXPECT_TRUE(s->PlayBGM(static_cast<BGM_ID>(id), true));
        bf::Audio::MusicState m = bf::Audio::shared().musicState();
        EXPECT_EQ(m.file, std::string("sound/bgm/") + SoundManager::m_BgmPath[id]);
        EXPECT_TRUE(m.playing);
        EXPECT_TRUE(m.looping);
    }
    EXPECT_EQ(bf::Audio::shared().musicState().file, "sound/bgm/town_002.mp3");
    for (int id = 0; id < SE_COUNT; ++id) EXPECT_TRUE(s->PlaySE(static_cast<SE_ID>(id), true));
    std::vector<bf::Audio::EffectStart> started = bf::Audio::shared().takeEffectsStarted();
    ASSERT_EQ(started.size(), static_cast<size_t>(SE_COUNT));
    // The effects were started in id order, so entry id in the list belongs to effect id. The
    // remembered handle must be the one the audio engine gave to that start.
    for (int id = 0; id < SE_COUNT; ++id) {
        EXPECT_EQ(started[id].file, std::string("sound/se/") + SoundManager::m_SePath[id]);
        EXPECT_EQ(s->GetSEHandle(static_cast<SE_ID>(id)), started[id].handle);
    }
    // The loops above compare with the same tables the manager uses and would not notice an enum
    // that has slipped against its table. These two lines tie a named id to its actual file.
    EXPECT_STREQ(SoundManager::m_SePath[SE_GANG_COME_001], "gang_come_001.mp3");
    EXPECT_STREQ(SoundManager::m_BgmPath[BGM_THREAT], "threat.mp3");
    s->StopBGM();
    EXPECT_FALSE(bf::Audio::shared().musicState().playing);
}

TEST_F(SoundManagerTest, RepeatedEffectRemembersOnlyTheLastInstance) {
    SoundManager* s = SoundManager::GetInstance();
    s->PlaySE(SE_MONEY, false);
    s->PlaySE(SE_MONEY, false);
    std::vector<bf::Audio::EffectStart> started = bf::Audio::shared().takeEffectsStarted();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_NE(started[0].handle, started[1].handle);
    // Playing an effect again starts a second instance and replaces the remembered handle, so the
    // first instance can no longer be found through its id.
    EXPECT_EQ(s->GetSEHandle(SE_MONEY), started[1].handle);
}

TEST_F(SoundManagerTest, FreshStoreVolumes) {
    SoundManager* s = SoundManager::GetInstance();
    EXPECT_FLOAT_EQ(s->GetBGMVolume(), 0.45f);
    EXPECT_FLOAT_EQ(s->GetSEVolume(), 0.8f);
    EXPECT_FALSE(s->GetMute());
    // Both values differ from the defaults and from each other, so a reset that does nothing or
    // mixes up the two volumes is noticed.
    s->SetBGMVolume(0.1f);
    s->SetSEVolume(0.2f);
    s->ResetBGMVolume();
    s->ResetSEVolume();
    EXPECT_FLOAT_EQ(s->GetBGMVolume(), 0.45f);
    EXPECT_FLOAT_EQ(s->GetSEVolume(), 0.8f);
}

TEST_F(SoundManagerTest, MuteIsStoredAndSilencesTheNextStart) {
    SoundManager* s = SoundManager::GetInstance();
    s->SetBGMVolume(0.6f);
    s->SetMute(true);
    EXPECT_TRUE(s->GetMute());
    // Within the running instance SetMute() records the flag only. Code that mutes during play has
    // to set the volumes to 0 itself, as the next test does.
    EXPECT_FLOAT_EQ(s->GetBGMVolume(), 0.6f);  // the volumes are not touched
    // The flag was flushed; the volumes were not written yet (a kill loses them).
    bf::Store::shared().close();
    ASSERT_TRUE(bf::Store::shared().open(path_));
    EXPECT_TRUE(store().getBool("SOUND_MUTE"));
    EXPECT_FALSE(store().has("BGM_VOLUME"));
    SoundManager::DestroyInstance();
    // The flag takes effect when a new instance is built: it reads the stored mute and starts with
    // both volumes at 0, whatever was chosen earlier.
    s = SoundManager::GetInstance();
    EXPECT_TRUE(s->GetMute());
    EXPECT_FLOAT_EQ(s->GetBGMVolume(), 0.0f);
    EXPECT_FLOAT_EQ(s->GetSEVolume(), 0.0f);
}

TEST_F(SoundManagerTest, VolumesAreSavedButNotTheZerosOfMute) {
    SoundManager* s = SoundManager::GetInstance();
    s->SetBGMVolume(0.3f);
    s->SetSEVolume(0.7f);
    // The setters change memory only. Volumes reach the store through SaveVolumes(), so a kill
    // before that call loses them.
    EXPECT_FALSE(store().has("BGM_VOLUME"));
    EXPECT_FALSE(store().has("SE_VOLUME"));
    s->SaveVolumes();  // what going to the background does
    EXPECT_FLOAT_EQ(store().getFloat("BGM_VOLUME"), 0.3f);
    EXPECT_FLOAT_EQ(store().getFloat("SE_VOLUME"), 0.7f);
    // Muted, the engine plays at 0: the chosen volumes stay stored.
    s->SetMute(true);
    s->SetBGMVolume(0);
    s->SetSEVolume(0);
    // While muted, saving must leave both keys alone. Otherwise the zeros would replace the
    // player's choice and sound would stay off after unmuting.
    s->SaveVolumes();
    EXPECT_FLOAT_EQ(store().getFloat("BGM_VOLUME"), 0.3f);
    s->SetMute(false);
    s->SetBGMVolume(0.3f);
    s->SetSEVolume(0.7f);
    SoundManager::DestroyInstance();
    relaunch();  // written with a flush
    s = SoundManager::GetInstance();
    // The stored 0.3 and 0.7 come back because the mute flag was cleared before the relaunch; with
    // it set, both volumes would start at 0.
    EXPECT_FLOAT_EQ(s->GetBGMVolume(), 0.3f);
    EXPECT_FLOAT_EQ(s->GetSEVolume(), 0.7f);
}

}  // namespace
