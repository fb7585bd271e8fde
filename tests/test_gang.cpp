// The yakuza visit: the gang table, the tribute rule, and a real visit in
// the office taking its share of the funds.
#include <gtest/gtest.h>

#include "lending/Gang.h"
#include "office_fixture.h"
#include "state/SaveData.h"

TEST(GangRules, TributeIsTheShareRoundedToTenThousandNeverBelow) {
    struct Case {
        long long funds;
        float rate;
        int tribute;
    } cases[] = {
        {1000000, 0.09f, 90000},
        {1000000, 0.12f, 120000},
        {1000000, 0.1049f, 100000},
        {1000000, 0.1051f, 110000},
        {50000, 0.09f, 10000},
        {50000, 0.12f, 10000},
        {0, 0.12f, 10000},
        {500000000, 0.02f, 10000000},
        {500000000, 0.03f, 15000000},
        {9999999999LL, 0.12f, 1200000000},
    };
    for (const Case& c : cases) EXPECT_EQ(Gang::TributeFor(c.funds, c.rate), c.tribute) << c.funds << " x " << c.rate;
}

TEST(GangRules, RankFollowsTheCurrentTerritoryAndTheTableHoldsItsRates) {
    const int ranks[6] = {0, 0, 1, 1, 2, 2};
    for (int area = 0; area < 6; ++area) EXPECT_EQ(Gang::RankForArea(area), ranks[area]) << area;
    EXPECT_STREQ(Gang::m_GangTable[0].name, "鉄砲玉");
    EXPECT_STREQ(Gang::m_GangTable[1].image, "gang_02.png");
    EXPECT_FLOAT_EQ(Gang::m_GangTable[2].minRate, 0.02f);
    EXPECT_FLOAT_EQ(Gang::m_GangTable[2].absenceRate, 0.15f);
    for (int r = 0; r < Gang::kRankCount; ++r)
        for (int l = 0; l < Gang::kLinesPerRank; ++l)
            EXPECT_NE(std::string(Gang::m_GangText[r][l]).find("￥%s"), std::string::npos) << r << "/" << l;
}

class GangVisitTest : public OfficeTest {
protected:
    // Opens a visit directly over the office, as the tutorial's yakuza does.
    Gang* openVisitOverOffice() {
        // Tutorial state 9: the 20th PC tap sends the yakuza.
        for (int i = 0; i < OfficeScene::kTutorialTaps; ++i) run(kTapPc);
        frames(2);
        auto nodes = nodesOfType("Gang");
        return nodes.empty() ? nullptr : static_cast<Gang*>(nodes[0]);
    }
};

TEST_F(GangVisitTest, RankZeroTakesNineToTwelvePercentAndTheOfficeDeductsIt) {
    // State 9 is restarted as 8 by the office; set it to 9 again for the lesson's visit.
    enterOffice(1000000, 9);
    // The yakuza lesson: her two lines lead to state 9 and the PC spotlight.
    readTutorialLines();
    Gang* gang = openVisitOverOffice();
    ASSERT_NE(gang, nullptr) << tree();
    EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_GANG);
    const int tribute = gang->tribute;
    EXPECT_GE(tribute, 90000);
    EXPECT_LE(tribute, 120000);
    EXPECT_EQ(tribute % 10000, 0);
    wait(1.2f);
    EXPECT_TRUE(showsText("鉄砲玉"));
    EXPECT_TRUE(showsText("軍資金"));
    EXPECT_TRUE(showsText("￥1,000,000"));
    // The funds count down once the tribute has flown (2 s + 2.2 s), to funds - tribute.
    wait(4.5f);
    const std::string after = "￥" + Singleton<Common>::GetInstance()->toStringWithAddComma(1000000LL - tribute);
    EXPECT_TRUE(showsText(after)) << after;
    // Nothing under the visit reacts, the PC included.
    const int mails = Singleton<SaveData>::GetInstance()->GetMailNum();
    run(kTapPc);
    EXPECT_EQ(Singleton<SaveData>::GetInstance()->GetMailNum(), mails);
    EXPECT_EQ(money(), 1000000);

    run(kTapClose);
    frames(2);
    EXPECT_TRUE(nodesOfType("Gang").empty());
    EXPECT_EQ(office()->GetMode(), OfficeScene::MODE_IDLE);
    EXPECT_EQ(money(), 1000000 - tribute);
    EXPECT_TRUE(showsText(Singleton<Common>::GetInstance()->toStringWithAddComma(1000000LL - tribute) + "円"));
}

TEST_F(GangVisitTest, ATributeAboveTheFundsLeavesZeroAndClosingEarlyStillPays) {
    enterOffice(5000, 9);
    // The yakuza lesson: her two lines lead to state 9 and the PC spotlight.
    readTutorialLines();
    Gang* gang = openVisitOverOffice();
    ASSERT_NE(gang, nullptr);
    EXPECT_EQ(gang->tribute, 10000);
    // Closed before the tribute label has flown.
    wait(1.0f);
    run(kTapClose);
    frames(2);
    EXPECT_EQ(money(), 0);
    EXPECT_TRUE(showsText("0円"));
}
