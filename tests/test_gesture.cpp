// test_gesture.cpp - the gesture listener: touch sequences through the real
// dispatcher and the reports they make, the thresholds, a second finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "ui/EventListenerGesture.h"

namespace {

using Direction = EventListenerGesture::SwipeDirection;

// Puts a listener on a bare layer over the launched game. Its four callbacks append words to one
// list, so a test drives press, move, release and frames through the session, then compares the
// joined list with the expected order of reports.
class GestureTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        prepareFinishedTutorial();
        launch(false);
        passSplash();
        // A layer above everything that only listens.
        target = bf::Layer::create();
        scene()->addChild(target, 1000);
        listener = EventListenerGesture::create();
        // Touches the listener claims go no further, so the game's own controls under the layer
        // don't react to the test's presses.
        listener->setSwallowTouches(true);
        listener->onTap = [this](bf::Vec2) { reports.push_back("tap"); };
        listener->onLongTap = [this](bf::Vec2) { reports.push_back("long"); };
        listener->onLongTapEnd = [this](bf::Vec2) { reports.push_back("long-end"); };
        // The report carries the enum's number: 1 is up, 2 down, 3 left and 4 right, so a swipe to
        // the right reads "swipe4".
        listener->onSwipe = [this](Direction d) { reports.push_back("swipe" + std::to_string(int(d))); };
        bf::EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, target);
        frames(1);
    }
    // Gives the reports in order of arrival with commas between them; an empty string means that
    // nothing has been reported.
    std::string joined() {
        std::string s;
        for (const std::string& r : reports) s += (s.empty() ? "" : ",") + r;
        return s;
    }

    bf::Layer* target = nullptr;
    EventListenerGesture* listener = nullptr;
    std::vector<std::string> reports;
};

TEST_F(GestureTest, TouchSequencesMakeOneReportEach) {
    struct Step {
        char what;  // p press, m move, r release, f frames
        float x, y;
        int frames;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* expected;
    };
    // These cases run on the default thresholds. At 60 frames a second, 2 frames are about 0.03 s
    // and stay a tap, while 15 are 0.25 s and pass the 0.1 s limit. A move of 10.9 is cut to 10,
    // which does not exceed the distance of 10, so it is still a tap. At (-15, 15) both axes are
    // equal, so x decides and its minus sign makes it left. In the last case the swipe uses up the
    // touch: neither the later move up, the long hold nor the release adds a report.
    const Case cases[] = {
        {"a quick tap", {{'p', 0, 0, 0}, {'f', 0, 0, 2}, {'r', 0, 0, 0}}, "tap"},
        {"held past 0.1 s", {{'p', 0, 0, 0}, {'f', 0, 0, 15}, {'r', 0, 0, 0}}, "long,long-end"},
        {"held, then moved far",
         {{'p', 0, 0, 0}, {'f', 0, 0, 15}, {'m', 200, 0, 0}, {'r', 200, 0, 0}},
         "long,long-end"},
        {"right", {{'p', 0, 0, 0}, {'m', 20, 0, 0}, {'r', 20, 0, 0}}, "swipe4"},
        {"left", {{'p', 0, 0, 0}, {'m', -20, 3, 0}, {'r', -20, 3, 0}}, "swipe3"},
        {"up", {{'p', 0, 0, 0}, {'m', 3, 20, 0}, {'r', 3, 20, 0}}, "swipe1"},
        {"down", {{'p', 0, 0, 0}, {'m', -3, -20, 0}, {'r', -3, -20, 0}}, "swipe2"},
        {"a diagonal tie is horizontal", {{'p', 0, 0, 0}, {'m', -15, 15, 0}, {'r', -15, 15, 0}}, "swipe3"},
        {"exactly the threshold is no swipe", {{'p', 0, 0, 0}, {'m', 10, 0, 0}, {'r', 10, 0, 0}}, "tap"},
        {"fractions are cut before comparing", {{'p', 0, 0, 0}, {'m', 10.9f, 0, 0}, {'r', 10.9f, 0, 0}}, "tap"},
        {"one swipe per touch",
         {{'p', 0, 0, 0}, {'m', 20, 0, 0}, {'m', 20, 80, 0}, {'f', 0, 0, 15}, {'r', 20, 80, 0}},
         "swipe4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One launch serves every case, so reports left from the case before would otherwise lead
        // the joined text.
        reports.clear();
        for (const Step& s : c.steps) {
            const bf::Vec2 p(s.x, s.y);
            if (s.what == 'p') session().press(p);
            if (s.what == 'm') session().move(p);
            if (s.what == 'r') session().release(p);
            if (s.what == 'f') frames(s.frames);
        }
        frames(1);
        EXPECT_EQ(joined(), c.expected);
    }
}

TEST_F(GestureTest, TheLongTapIsCheckedEveryTwentiethOfASecond) {
    ASSERT_TRUE(listener->setLongTapThreshouldSeconds(0.3f));
    session().press(bf::Vec2(0, 0));
    frames(18);  // 0.30 s: not past the threshold yet
    EXPECT_EQ(joined(), "");
    frames(3);  // the check at 0.35 s reports it
    EXPECT_EQ(joined(), "long");
    // Another half second holds about ten more checks, none of which may report the same press
    // again.
    frames(30);
    EXPECT_EQ(joined(), "long") << "reported once";
    session().release(bf::Vec2(0, 0));
    EXPECT_EQ(joined(), "long,long-end");
}

// Touch timing holds over every clock the game accepts, past 2262 (where
// nanoseconds stop fitting 64 bits) up to the end of 9999.
TEST_F(GestureTest, TapsAndLongTapsAreTimedAlikeAtEveryClockTheGameAccepts) {
    // 9223372037 is the first whole second whose count of nanoseconds exceeds a signed 64-bit
    // integer; the last value lies 799 seconds before the end of 9999.
    for (const int64_t clock : {int64_t(1800000000), int64_t(9223372037), int64_t(253402300000)}) {
        SCOPED_TRACE(clock);
        std::string error;
        ASSERT_TRUE(session().execute("clock " + std::to_string(clock), &error)) << error;
        reports.clear();
        session().press(bf::Vec2(0, 0));
        frames(2);
        session().release(bf::Vec2(0, 0));
        // Pressed again with no frame since the release, so timing left over from the tap would
        // spoil the long tap that follows.
        session().press(bf::Vec2(0, 0));
        frames(15);
        session().release(bf::Vec2(0, 0));
        frames(1);
        EXPECT_EQ(joined(), "tap,long,long-end");
    }
}

TEST_F(GestureTest, ThresholdsOfZeroOrBelowAreRejected) {
    struct Case {
        float value;
        bool stored;
    };
    for (const Case& c : {Case{0.0f, false}, Case{-1.0f, false}, Case{0.5f, true}, Case{150.0f, true}}) {
        SCOPED_TRACE(c.value);
        EventListenerGesture* l = EventListenerGesture::create();
        EXPECT_EQ(l->setLongTapThreshouldSeconds(c.value), c.stored);
        EXPECT_EQ(l->setSwipeThreshouldDistance(c.value), c.stored);
        // A refused value must leave the default in place, not just return false.
        EXPECT_FLOAT_EQ(l->getLongTapThreshouldSeconds(),
                        c.stored ? c.value : EventListenerGesture::kDefaultLongTapSeconds);
        EXPECT_FLOAT_EQ(l->getSwipeThreshouldDistance(),
                        c.stored ? c.value : EventListenerGesture::kDefaultSwipeDistance);
    }
}

TEST_F(GestureTest, ASecondFingerIsRefusedAndLeavesTheFirstGestureAlone) {
    session().press(bf::Vec2(0, 0));
    bf::Touch second(bf::Vec2(400, 400), bf::Vec2(400, 400), bf::Vec2(400, 400));
    // Handed straight to the listener while the session's own touch is still down; false means the
    // second touch is not claimed.
    EXPECT_FALSE(listener->onTouchBegan(&second, nullptr));
    session().move(bf::Vec2(-30, 0));
    session().release(bf::Vec2(-30, 0));
    EXPECT_EQ(joined(), "swipe3");
}

TEST_F(GestureTest, ACloneKeepsTheCallbacksAndThresholds) {
    // Set to a value other than the default, so that a clone which merely started afresh would
    // fail the comparison below.
    listener->setSwipeThreshouldDistance(150);
    EventListenerGesture* copy = listener->clone();
    EXPECT_TRUE(copy->checkAvailable());
    EXPECT_FLOAT_EQ(copy->getSwipeThreshouldDistance(), 150);
    ASSERT_TRUE(bool(copy->onSwipe));
    // The copied callback still captures this fixture, so calling it on the clone adds to the same
    // list of reports.
    copy->onSwipe(Direction::UP);
    EXPECT_EQ(joined(), "swipe1");
}

}  // namespace
