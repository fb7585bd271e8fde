// Scene graph contracts the game relies on: drawing order, transforms,
// opacity/colour cascading, lifecycle hooks and clean-up on removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/node.h"

using namespace bf;

namespace {

// Records its hooks and draws into a shared log.
class Probe : public Node {
public:
    // The probe comes back autoreleased, so the caller must retain it or add it to a parent before
    // the pool drains. `log` is kept as a plain pointer and has to outlive the node.
    static Probe* make(std::string name, std::vector<std::string>* log) {
        auto* p = new Probe();
        p->init();
        p->setName(std::move(name));
        p->log_ = log;
        p->autorelease();
        return p;
    }
    // Each hook logs before it calls the Node version. The base call is what carries the hook on
    // to the children, so a parent's line stands ahead of its children's. Leaving that call out
    // would cut the subtree off from the hook.
    void onEnter() override {
        log_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back("entered " + getName());
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_->push_back("leaving " + getName());
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back("exit " + getName());
        Node::onExit();
    }
    // Nothing is rendered: the order of these lines in the log is the order in which nodes would
    // be drawn.
    void draw(Renderer&, const Affine&) override { log_->push_back("draw " + getName()); }
    // Not owned, and null until make() sets it. The hooks use it without a check, so a Probe has
    // to be built through make().
    std::vector<std::string>* log_ = nullptr;
};

// The director is one shared object, so it is reset both before and after each test; otherwise a
// scene or frame size from one test would carry over into the next.
class SceneGraph : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shared().reset();
        Director::shared().setFrameSize(640, 1136);
    }
    void TearDown() override { Director::shared().reset(); }
    // Runs one main loop step of a sixtieth of a second, which is what puts a scene on stage and
    // drives its schedules, actions and drawing.
    void frame() { Director::shared().mainLoop(1.0f / 60.0f); }
    // Outlives the scenes the director still holds until TearDown.
    std::vector<std::string> log;
};

TEST_F(SceneGraph, ChildrenDrawByZThenOrderOfArrival) {
    Node* root = Probe::make("root", &log);
    // root has no parent to hold it, so the test takes its own reference here and gives it back
    // with release() at the end.
    root->retain();
    root->addChild(Probe::make("a", &log), 1);
    root->addChild(Probe::make("b", &log), -1);
    root->addChild(Probe::make("c", &log), 1);
    root->addChild(Probe::make("d", &log), 0);
    // Visiting the root directly, with no scene running, keeps enter and exit lines out of the
    // log. Children with negative z come before the parent's own drawing, the others after it: b
    // (-1), root, d (0), then a and c (both 1) as they were added.
    root->visit(Renderer::shared(), Affine::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"draw b", "draw root", "draw d", "draw a", "draw c"}));

    // Reordering moves a child behind its new peers of the same z.
    log.clear();
    root->reorderChild(root->getChildByName("a"), 1);
    root->visit(Renderer::shared(), Affine::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"draw b", "draw root", "draw d", "draw c", "draw a"}));

    // Invisible nodes and their subtrees are skipped.
    log.clear();
    root->getChildByName("d")->setVisible(false);
    root->visit(Renderer::shared(), Affine::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"draw b", "draw root", "draw c", "draw a"}));
    root->release();
}

// The child sits at its parent's origin, so world = (100, 100) + rotated and scaled (local -
// anchor * size). With scale 2 and a centred anchor, (100, 50) - (50, 25) = (50, 25), doubled to
// (100, 50), gives (200, 150).
TEST_F(SceneGraph, TransformsFollowAnchorScaleAndClockwiseRotation) {
    struct Case {
        Vec2 anchor;
        bool ignoreAnchor;
        float scale, rotation;
        Vec2 local, expectedWorld;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, false, 1, 0, {0, 0}, {50, 75}},  // anchor at centre: corner is offset
        {{0, 0}, false, 1, 0, {10, 10}, {110, 110}},
        {{0.5f, 0.5f}, true, 1, 0, {0, 0}, {100, 100}},  // anchor ignored for positioning
        {{0.5f, 0.5f}, false, 2, 0, {100, 50}, {200, 150}},
        {{0, 0}, false, 1, 90, {10, 0}, {100, 90}},  // clockwise: +x turns to -y
        {{0, 0}, false, 1, -90, {10, 0}, {100, 110}},
    };
    for (const Case& c : cases) {
        RefPtr<Node> parent = Node::create();
        parent->setPosition(100, 100);
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setAnchorPoint(c.anchor);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        parent->addChild(n);
        const Vec2 w = n->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.expectedWorld.x, 1e-3) << c.rotation << " " << c.scale;
        EXPECT_NEAR(w.y, c.expectedWorld.y, 1e-3) << c.rotation << " " << c.scale;
        // Going back through the inverse must give the starting point, so the two conversions are
        // held to agree with each other.
        const Vec2 back = n->convertToNodeSpace(w);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
}

TEST_F(SceneGraph, OpacityAndColourCascadeOnlyWhenEnabled) {
    RefPtr<Node> outer = Node::create();
    Node* middle = Node::create();
    Node* inner = Node::create();
    outer->addChild(middle);
    middle->addChild(inner);

    outer->setOpacity(128);
    EXPECT_EQ(middle->getDisplayedOpacity(), 255);  // no cascade by default

    // The flag belongs to the node that passes its value down. Opacity was set before the flag, so
    // switching it on must also refresh the children already there.
    outer->setCascadeOpacityEnabled(true);
    middle->setCascadeOpacityEnabled(true);
    EXPECT_EQ(middle->getDisplayedOpacity(), 128);
    EXPECT_EQ(inner->getDisplayedOpacity(), 128);
    middle->setOpacity(128);
    // Displayed opacity is the product of the chain: 128 * 128 / 255 is about 64.25, stored as 64.
    EXPECT_EQ(inner->getDisplayedOpacity(), 64);
    outer->setOpacity(0);
    EXPECT_EQ(inner->getDisplayedOpacity(), 0);
    EXPECT_EQ(inner->getOpacity(), 255);  // own value untouched

    outer->setCascadeColorEnabled(true);
    outer->setColor(Color3B(100, 200, 255));
    EXPECT_EQ(middle->getDisplayedColor(), Color3B(100, 200, 255));
    EXPECT_EQ(inner->getDisplayedColor(), Color3B::white());  // middle does not cascade colour
}

TEST_F(SceneGraph, LifecycleHooksRunInOrderAndRemovalCleansUp) {
    Scene* scene = Scene::create();
    Probe* parent = Probe::make("p", &log);
    parent->addChild(Probe::make("c", &log));
    scene->addChild(parent);
    Director::shared().runWithScene(scene);
    frame();
    // The whole tree enters, parent first, before any node gets its "entered" hook, and drawing
    // comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c", "entered p", "entered c", "draw p", "draw c"}));

    // A child added to a running node enters at once.
    log.clear();
    Probe* late = Probe::make("late", &log);
    parent->addChild(late);
    EXPECT_EQ(log, (std::vector<std::string>{"enter late", "entered late"}));

    // Removal with clean-up stops actions and schedules; without keeps them.
    int ticks = 0;
    // Keeps the node alive while it has no parent, since removeFromParent drops the parent's
    // reference.
    late->retain();
    // An interval of 0 fires once per frame, so `ticks` counts the frames in which the node was
    // running.
    late->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    late->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    frame();
    EXPECT_EQ(ticks, 1);
    late->removeFromParent(false);
    EXPECT_EQ(late->getNumberOfRunningActions(), 1u);
    frame();
    EXPECT_EQ(ticks, 1);  // paused while not in the scene
    parent->addChild(late);
    frame();
    EXPECT_EQ(ticks, 2);
    late->removeFromParent(true);
    EXPECT_EQ(late->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(late->isScheduled("tick"));
    late->release();
}

// A clipping node's stencil is no child, but removal with clean-up reaches it
// too: a stencil still moving no longer lives on in its action once the
// clipping node has gone.
TEST_F(SceneGraph, RemovingAClippingNodeCleansUpItsMovingStencil) {
    Scene* scene = Scene::create();
    Director::shared().runWithScene(scene);
    frame();
    // Counted once the scene is running, so the scene itself is part of the baseline.
    const int before = Node::liveCount();
    {
        Node* stencil = Node::create();
        ClippingNode* clipper = ClippingNode::create(stencil);
        scene->addChild(clipper);
        // Ten seconds is far longer than the single frame that follows, so the move is still under
        // way when the clipping node is removed.
        stencil->runAction(MoveTo::create(10.0f, Vec2(100, 100)));
        frame();
        EXPECT_EQ(stencil->getNumberOfRunningActions(), 1u);
        clipper->removeFromParent(true);
    }
    // Nodes from create() may still be held by the pool; it has to be emptied before the count
    // means anything.
    DrainAutoreleasePool();
    EXPECT_EQ(Node::liveCount(), before) << "the stencil outlived its clipping node";
}

// `high` is added first yet drawn last: nodes with a global z wait for DrawGlobalZNodes, which
// takes them in rising order, after the plain ones from visit().
TEST_F(SceneGraph, GlobalZDrawsAfterTheRestInItsOrder) {
    RefPtr<Node> root = Probe::make("root", &log);
    Probe* high = Probe::make("high", &log);
    high->setGlobalZOrder(2);
    Probe* low = Probe::make("low", &log);
    low->setGlobalZOrder(1);
    root->addChild(high);
    root->addChild(low);
    root->addChild(Probe::make("plain", &log));
    root->visit(Renderer::shared(), Affine::identity());
    DrawGlobalZNodes(Renderer::shared());
    EXPECT_EQ(log, (std::vector<std::string>{"draw root", "draw plain", "draw low", "draw high"}));
}

// The width is fixed at 640 and the height follows the window: 1920 * 640 / 1080 = 1137.78. It
// never drops below 640 * 4 / 3 = 853.33; a wider window gets a narrower viewport instead, 1080 *
// 3 / 4 = 810.
TEST_F(SceneGraph, FixedWidthViewKeepsAtLeastThreeByFour) {
    struct Case {
        int w, h;
        float visibleHeight, viewportWidth;
    };
    const Case cases[] = {
        {640, 1136, 1136, 640},
        {1080, 1920, 1137.78f, 1080},
        {750, 1000, 853.33f, 750},
        {1920, 1080, 853.33f, 810},  // landscape: centred 3:4 between bars
    };
    for (const Case& c : cases) {
        Director::shared().setFrameSize(c.w, c.h);
        EXPECT_FLOAT_EQ(Director::shared().getVisibleSize().width, 640);
        EXPECT_NEAR(Director::shared().getVisibleSize().height, c.visibleHeight, 0.01);
        EXPECT_NEAR(Director::shared().getViewport().size.width, c.viewportWidth, 0.01);
    }
    // A click on a side bar is not a touch.
    Vec2 world;
    // Relies on the last case leaving the frame at 1920x1080. Each bar is (1920 - 810) / 2 = 555
    // wide, so x = 10 falls in the left one, while the window's centre maps to the middle of the
    // 640 by 853.33 view.
    EXPECT_FALSE(Director::shared().windowToWorld(Vec2(10, 500), &world));
    EXPECT_TRUE(Director::shared().windowToWorld(Vec2(960, 540), &world));
    EXPECT_NEAR(world.x, 320, 0.01);
    EXPECT_NEAR(world.y, 426.67, 0.01);
}

}  // namespace
