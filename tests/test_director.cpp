// The scene stack and transitions: which scene runs, which hooks fire when,
// and that a transition hands over after its duration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/director.h"
#include "engine/scene/events.h"

using namespace bf;

namespace {

// Hook calls in the order they begin. It lives outside the fixture because the scenes write to it
// without knowing the test.
std::vector<std::string> g_log;

// Each hook logs before it calls the base class, so anything the base call sets off is logged
// after it.
class NamedScene : public Scene {
public:
    // The name is set before the scene is handed out, as the hooks read it. autorelease gives up
    // the creating reference, so the caller should pass the scene to the director at once.
    static NamedScene* make(const std::string& n) {
        auto* s = new NamedScene();
        s->init();
        s->setName(n);
        s->autorelease();
        return s;
    }
    void onEnter() override {
        g_log.push_back("enter " + getName());
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_log.push_back("entered " + getName());
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_log.push_back("leaving " + getName());
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        g_log.push_back("exit " + getName());
        Scene::onExit();
    }
    void cleanup() override {
        g_log.push_back("cleanup " + getName());
        Scene::cleanup();
    }
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the log is cleared, so hooks fired by scenes it tears down do not
        // count for the new test.
        Director::shared().reset();
        Director::shared().setFrameSize(640, 1136);
        g_log.clear();
    }
    void TearDown() override { Director::shared().reset(); }
    // Steps are a fixed 1/60 s, so durations turn into frame counts and do not depend on the
    // machine's speed.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::shared().mainLoop(1.0f / 60.0f);
    }
    // During a transition the running scene is the transition itself, so this gives the new
    // scene's name only after the hand-over.
    std::string running() { return Director::shared().getRunningScene()->getName(); }
};

TEST_F(DirectorTest, PushPopAndReplaceKeepTheStack) {
    Director& d = Director::shared();
    d.runWithScene(NamedScene::make("a"));
    frames(1);
    d.pushScene(NamedScene::make("b"));
    frames(1);
    EXPECT_EQ(running(), "b");
    EXPECT_EQ(d.getSceneStackSize(), 2u);
    // Replacing swaps the top entry, so the size stays 2 and "a" still waits below.
    d.replaceScene(NamedScene::make("c"));
    frames(1);
    EXPECT_EQ(d.getSceneStackSize(), 2u);
    d.popScene();
    frames(1);
    EXPECT_EQ(running(), "a");
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"enter a", "entered a", "leaving a", "exit a", "enter b",
                                        "entered b",  // push keeps a (no clean-up)
                                        "leaving b", "exit b", "cleanup b", "enter c", "entered c",  // replace cleans b
                                        "leaving c", "exit c", "cleanup c", "enter a", "entered a"}));
}

TEST_F(DirectorTest, TransitionsShowBothScenesThenHandOverAfterTheirDuration) {
    Director& d = Director::shared();
    using Make = Scene* (*)(float, Scene*);
    // Lambdas without captures convert to plain function pointers, which lets one loop test every
    // kind.
    const Make makers[] = {
        [](float t, Scene* s) -> Scene* { return TransitionFade::create(t, s); },
        [](float t, Scene* s) -> Scene* { return TransitionCrossFade::create(t, s); },
        [](float t, Scene* s) -> Scene* { return TransitionFlipX::create(t, s); },
    };
    for (Make make : makers) {
        // SetUp runs once for the whole test, so each kind needs its own fresh director and log.
        d.reset();
        g_log.clear();
        d.runWithScene(NamedScene::make("old"));
        frames(1);
        d.replaceScene(make(0.5f, NamedScene::make("new")));
        frames(1);
        EXPECT_FALSE(EventDispatcher::shared().isEnabled());  // no touches mid-transition
        // "old" is leaving but has not exited and "new" has entered but not finished: both are
        // alive while the transition draws them.
        EXPECT_EQ(g_log, (std::vector<std::string>{"enter old", "entered old", "leaving old", "enter new"}));
        // With the frame above this makes 29 frames, about 0.483 s of the 0.5 s. Four more reach
        // 0.55 s, so neither check sits on the exact end, where rounding could decide.
        frames(28);
        EXPECT_NE(dynamic_cast<TransitionScene*>(d.getRunningScene()), nullptr);
        frames(4);
        EXPECT_EQ(running(), "new");
        EXPECT_TRUE(EventDispatcher::shared().isEnabled());
        EXPECT_EQ(g_log.back(), "entered new");
        // Only the presence of the clean-up is checked, not its place in the log.
        EXPECT_NE(std::find(g_log.begin(), g_log.end(), "cleanup old"), g_log.end());
        EXPECT_EQ(d.getSceneStackSize(), 1u);
    }
}

TEST_F(DirectorTest, PopWithTransitionReturnsToTheSceneUnderneath) {
    Director& d = Director::shared();
    d.runWithScene(NamedScene::make("list"));
    frames(1);
    d.pushScene(TransitionFade::create(0.2f, NamedScene::make("story")));
    // 0.2 s is 12 frames, so 20 leave room for the hand-over.
    frames(20);
    EXPECT_EQ(running(), "story");
    EXPECT_EQ(d.getSceneStackSize(), 2u);
    // The caller does not hold the scene underneath, so it passes a function that wraps whichever
    // scene the director uncovers.
    d.popScene([](Scene* s) -> Scene* { return TransitionFade::create(0.2f, s); });
    frames(20);
    EXPECT_EQ(running(), "list");
    EXPECT_EQ(d.getSceneStackSize(), 1u);
}

}  // namespace
