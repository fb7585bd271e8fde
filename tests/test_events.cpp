// Touch dispatch: the node drawn on top is asked first, a claiming listener
// that swallows keeps the touch, fixed priorities come before and after the
// scene graph, and removing listeners during a dispatch is safe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/node.h"
#include "engine/ui/menu.h"

using namespace bf;

namespace {

// Runs an empty scene and collects what the listeners hear in a log that starts empty for each
// test.
class Events : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shared().reset();
        Director::shared().setFrameSize(640, 1136);
        scene = Scene::create();
        Director::shared().runWithScene(scene);
        // The scene must be running before nodes join it, because listeners of nodes outside the
        // running scene hear nothing.
        Director::shared().mainLoop(1.0f / 60.0f);
    }
    void TearDown() override { Director::shared().reset(); }

    // A node with a listener that logs and claims (and maybe swallows).
    Node* listening(const std::string& name, int z, bool claims, bool swallows, Node* parent = nullptr) {
        Node* n = Node::create();
        n->setName(name);
        (parent ? parent : scene)->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back("began " + name);
            // A listener that returns false here is not told about the end of the touch.
            return claims;
        };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back("ended " + name); };
        EventDispatcher::shared().addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
    void tap() {
        EventDispatcher::shared().dispatchTouch(TouchPhase::Began, Vec2(320, 568));
        EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, Vec2(320, 568));
    }
    Scene* scene = nullptr;
    std::vector<std::string> log;
};

TEST_F(Events, TopMostNodeIsAskedFirstAndSwallowingStopsTheTouch) {
    // The nodes are added out of z order, so the result cannot come from the order of
    // registration. "top" (z 5) swallows, and the other two hear neither the beginning nor the
    // end.
    listening("bottom", 0, true, false);
    listening("top", 5, true, true);
    listening("middle", 2, true, false);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"began top", "ended top"}));
}

TEST_F(Events, NonSwallowingClaimsShareTheTouch) {
    listening("bottom", 0, true, false);
    listening("top", 5, true, false);
    listening("refuser", 9, false, true);  // does not claim: does not swallow
    tap();
    EXPECT_EQ(log,
              (std::vector<std::string>{"began refuser", "began top", "began bottom", "ended top", "ended bottom"}));
}

TEST_F(Events, ChildrenAreAboveTheirParentAndFixedPrioritiesWrapTheGraph) {
    Node* parent = listening("parent", 0, true, false);
    // Asking runs against the drawing order. Drawn are child (z -1), parent, child2 (z 0), so
    // child2 is asked first and child last.
    listening("child", -1, true, false, parent);  // drawn before its parent
    listening("child2", 0, true, false, parent);
    auto* early = EventListenerTouchOneByOne::create();
    early->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("began fixed-1");
        return false;
    };
    EventDispatcher::shared().addEventListenerWithFixedPriority(early, -1);
    auto* late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("began fixed+1");
        return false;
    };
    EventDispatcher::shared().addEventListenerWithFixedPriority(late, 1);
    // Just the beginning is sent, so the log holds only the order of asking. Nothing here
    // swallows, which lets the touch get as far as the last listener.
    EventDispatcher::shared().dispatchTouch(TouchPhase::Began, Vec2(1, 1));
    EXPECT_EQ(
        log,
        (std::vector<std::string>{"began fixed-1", "began child2", "began parent", "began child", "began fixed+1"}));
    // Fixed listeners belong to no node, so taking down the scene is not enough to remove them.
    // Their callbacks hold the fixture's this pointer, which is invalid after the test.
    EventDispatcher::shared().removeEventListener(early);
    EventDispatcher::shared().removeEventListener(late);
}

TEST_F(Events, NodesOutsideTheSceneHearNothingAndRemovalDuringDispatchIsSafe) {
    Node* a = listening("a", 1, true, false);
    // Without this reference, removal could destroy the node, and its silence would no longer show
    // that a living node outside the scene is skipped.
    RefPtr<Node> keep = a;
    a->removeFromParent(false);  // paused, kept alive
    Node* b = Node::create();
    scene->addChild(b, 2);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("began b");
        // b claims the touch but gets no end, as its listener has gone with it. The dispatch must
        // still go on to c.
        b->removeFromParent();  // removes its own listener mid-dispatch
        return true;
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(l, b);
    listening("c", 0, true, false);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"began b", "began c", "ended c"}));
}

TEST_F(Events, MenuItemFiresOnReleaseInsideOnly) {
    int fired = 0;
    Node* img = Node::create();
    // The image's size gives the item its touch area; a node without a size would have none.
    img->setContentSize(Size(200, 100));
    auto* item = MenuItemSprite::create(img, nullptr, [&](Ref*) { ++fired; });
    Menu* menu = Menu::create({item});
    menu->setPosition(Vec2(320, 568));
    scene->addChild(menu);
    Director::shared().mainLoop(1.0f / 60.0f);
    auto& d = EventDispatcher::shared();
    d.dispatchTouch(TouchPhase::Began, Vec2(320, 568));
    EXPECT_TRUE(item->isSelected());
    // The touch is 332 units above the menu's position, far beyond an item 100 high. The menu
    // keeps following it, so the item is deselected and the release there does not fire.
    d.dispatchTouch(TouchPhase::Moved, Vec2(320, 900));  // slid off
    EXPECT_FALSE(item->isSelected());
    d.dispatchTouch(TouchPhase::Ended, Vec2(320, 900));
    EXPECT_EQ(fired, 0);
    // A new touch, 10 and 2 units off the menu's position but still inside 200 x 100, fires once.
    d.dispatchTouch(TouchPhase::Began, Vec2(330, 570));
    d.dispatchTouch(TouchPhase::Ended, Vec2(330, 570));
    EXPECT_EQ(fired, 1);
    // The same tap on a disabled item must leave the count at 1.
    item->setEnabled(false);
    d.dispatchTouch(TouchPhase::Began, Vec2(330, 570));
    d.dispatchTouch(TouchPhase::Ended, Vec2(330, 570));
    EXPECT_EQ(fired, 1);
}

}  // namespace
