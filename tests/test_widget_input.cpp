// test_widget_input.cpp - the touch widgets answering scripted touches:
// scroll views scroll and stop at their ends, page views snap and report the
// turn, sliders follow drags, buttons click only when enabled. Runs on the
// director without drawing (no GL needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/ui/menu.h"
#include "engine/ui/widgets.h"

using namespace bf;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A running scene on the director, frames and touches in world points.
class WidgetInput : public ::testing::Test {
protected:
    void SetUp() override {
        wasGL_ = Renderer::shared().hasGL();
        Renderer::shared().setGLAvailable(false);
        Director::shared().reset();
        Director::shared().setFrameSize(640, 1136);
        scene_ = Scene::create();
        Director::shared().runWithScene(scene_);
        frames(1);
    }
    void TearDown() override {
        Director::shared().reset();
        if (wasGL_) Renderer::shared().setGLAvailable(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::shared().mainLoop(kFrame);
    }
    // A drag from a to b in `steps` moves, one per frame, then release.
    void drag(Vec2 a, Vec2 b, int steps, bool release = true) {
        EventDispatcher::shared().dispatchTouch(TouchPhase::Began, a);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            EventDispatcher::shared().dispatchTouch(TouchPhase::Moved, a + (b - a) * (float(i) / float(steps)));
            frames(1);
        }
        if (release) EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, b);
    }
    void tap(Vec2 p) {
        EventDispatcher::shared().dispatchTouch(TouchPhase::Began, p);
        EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, p);
    }
    // A plain coloured panel node of the given size.
    static Node* Panel(float w, float h) {
        Sprite* s = Sprite::create();
        s->setTextureRect(Rect(0, 0, w, h));
        s->setAnchorPoint(Vec2(0, 0));
        return s;
    }

    Scene* scene_ = nullptr;
    bool wasGL_ = false;
};

// A vertical scroll view 400 x 300 at (100, 100) over a 400 x 1000 container.
ScrollView* MakeList(Scene* scene, bool bounce) {
    Node* container = Node::create();
    container->setContentSize(Size(400, 1000));
    ScrollView* sv = ScrollView::create(Size(400, 300), container);
    sv->setDirection(ScrollView::Direction::Vertical);
    sv->setBounceable(bounce);
    sv->setPosition(100, 100);
    sv->setContentOffset(sv->minContainerOffset());
    scene->addChild(sv);
    return sv;
}

}  // namespace

TEST_F(WidgetInput, ScrollViewScrollsAndStopsAtItsEnds) {
    ScrollView* sv = MakeList(scene_, false);
    frames(1);
    EXPECT_EQ(sv->minContainerOffset(), Vec2(0, -700));
    EXPECT_EQ(sv->maxContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -700));  // the top of the container shows

    // Drag up by 200: the container follows, x stays (vertical only).
    drag(Vec2(300, 150), Vec2(330, 350), 10);
    const float afterDrag = sv->getContentOffset().y;
    EXPECT_NEAR(afterDrag, -700 + 200 - ScrollView::kDragThreshold, ScrollView::kDragThreshold + 1);
    EXPECT_EQ(sv->getContentOffset().x, 0);
    // Inertia carries it further, then it stops.
    frames(120);
    EXPECT_GT(sv->getContentOffset().y, afterDrag);
    EXPECT_FALSE(sv->isScrolling());

    // A long fling past the end stops exactly at the maximum, never beyond.
    for (int i = 0; i < 3; ++i) {
        drag(Vec2(300, 120), Vec2(300, 390), 3);
        for (int f = 0; f < 90; ++f) {
            frames(1);
            ASSERT_LE(sv->getContentOffset().y, 0.0f);
        }
    }
    EXPECT_EQ(sv->getContentOffset().y, 0.0f);
    // And back down to the minimum.
    for (int i = 0; i < 4; ++i) {
        drag(Vec2(300, 390), Vec2(300, 120), 3);
        frames(90);
    }
    EXPECT_EQ(sv->getContentOffset().y, -700.0f);
}

TEST_F(WidgetInput, ScrollViewBouncesBackAndIgnoresTouchesWhenOff) {
    ScrollView* sv = MakeList(scene_, true);
    frames(1);
    // Pull down past the top end (offset below the minimum), hold, release.
    drag(Vec2(300, 390), Vec2(300, 150), 8, false);
    EXPECT_LT(sv->getContentOffset().y, -700.0f);
    EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, Vec2(300, 150));
    frames(60);
    EXPECT_EQ(sv->getContentOffset().y, -700.0f);

    // Touch off, or outside the view: nothing moves.
    sv->setTouchEnabled(false);
    drag(Vec2(300, 150), Vec2(300, 350), 5);
    frames(30);
    EXPECT_EQ(sv->getContentOffset().y, -700.0f);
    sv->setTouchEnabled(true);
    drag(Vec2(300, 450), Vec2(300, 650), 5);  // above the view
    frames(30);
    EXPECT_EQ(sv->getContentOffset().y, -700.0f);
}

TEST_F(WidgetInput, PageViewSnapsToTheNextPageOnASwipeAndReportsTheTurn) {
    PageView* pv = PageView::create();
    pv->setContentSize(Size(400, 300));
    pv->setPosition(120, 400);
    for (int i = 0; i < 3; ++i) {
        Layout* page = Layout::create();
        page->setContentSize(Size(380, 300));
        page->addChild(Panel(380, 300));
        pv->addPage(page);
    }
    std::vector<int> turns;
    pv->addEventListener([&](Ref* sender, PageView::EventType e) {
        EXPECT_EQ(sender, pv);
        if (e == PageView::EventType::TURNING) turns.push_back(static_cast<PageView*>(sender)->getCurrentPageIndex());
    });
    scene_->addChild(pv);
    frames(1);
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);

    struct Case {
        float fromX, toX;
        int expectPage;
        const char* what;
    };
    const Case cases[] = {
        {450, 250, 1, "swipe left turns to page 1"}, {450, 420, 1, "a short drag snaps back"},
        {450, 200, 2, "again to the last page"},     {450, 150, 2, "no page after the last"},
        {200, 450, 1, "swipe right goes back"},
    };
    for (const Case& c : cases) {
        turns.clear();
        drag(Vec2(c.fromX, 550), Vec2(c.toX, 550), 5);
        frames(30);
        EXPECT_EQ(pv->getCurrentPageIndex(), c.expectPage) << c.what;
        EXPECT_EQ(turns, std::vector<int>{c.expectPage}) << c.what;
        // The pages rest exactly a page-view width apart.
        EXPECT_FLOAT_EQ(pv->getPage(c.expectPage)->convertToWorldSpace(Vec2(0, 0)).x, 120.0f) << c.what;
    }

    pv->setTouchEnabled(false);
    turns.clear();
    drag(Vec2(450, 550), Vec2(200, 550), 5);
    frames(30);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    EXPECT_TRUE(turns.empty());
}

TEST_F(WidgetInput, SliderFollowsADragAndReportsItsPercentage) {
    Slider* s = Slider::create();
    s->setContentSize(Size(400, 20));  // no pictures: the bar box alone
    s->setPosition(320, 500);          // spans x 120..520
    s->setPercent(50);
    std::vector<int> seen;
    s->addEventListener([&](Ref* sender, Slider::EventType e) {
        if (e == Slider::EventType::ON_PERCENTAGE_CHANGED) seen.push_back(static_cast<Slider*>(sender)->getPercent());
    });
    scene_->addChild(s);
    frames(1);

    drag(Vec2(320, 500), Vec2(420, 500), 4);  // 50 -> 75
    EXPECT_EQ(s->getPercent(), 75);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 75);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);

    seen.clear();
    drag(Vec2(420, 500), Vec2(10, 520), 3);  // beyond the left end: clamped
    EXPECT_EQ(s->getPercent(), 0);
    EXPECT_EQ(seen.back(), 0);
    drag(Vec2(130, 500), Vec2(900, 500), 2);
    EXPECT_EQ(s->getPercent(), 100);

    // Disabled: touches change nothing; setPercent clamps and fires nothing.
    s->setEnabled(false);
    seen.clear();
    drag(Vec2(320, 500), Vec2(200, 500), 3);
    EXPECT_EQ(s->getPercent(), 100);
    s->setPercent(250);
    EXPECT_EQ(s->getPercent(), 100);
    s->setPercent(-3);
    EXPECT_EQ(s->getPercent(), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(WidgetInput, ButtonClicksOnlyWhenEnabledAndReleasedOnIt) {
    Button* b = Button::create("no_such_button.png");  // a missing picture still gives a usable button
    b->setContentSize(Size(200, 80));
    b->setPosition(320, 300);  // spans 220..420 x 260..340
    int clicks = 0;
    std::vector<Widget::TouchEventType> events;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    b->addTouchEventListener([&](Ref*, Widget::TouchEventType e) { events.push_back(e); });
    scene_->addChild(b);
    frames(1);

    tap(Vec2(320, 300));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events.front(), Widget::TouchEventType::BEGAN);
    EXPECT_EQ(events.back(), Widget::TouchEventType::ENDED);

    // Pressed, then released away from it: no click.
    EventDispatcher::shared().dispatchTouch(TouchPhase::Began, Vec2(300, 300));
    EXPECT_TRUE(b->isHighlighted());
    EventDispatcher::shared().dispatchTouch(TouchPhase::Moved, Vec2(600, 600));
    EXPECT_FALSE(b->isHighlighted());
    EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, Vec2(600, 600));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events.back(), Widget::TouchEventType::CANCELED);

    tap(Vec2(100, 100));  // outside
    b->setEnabled(false);
    tap(Vec2(320, 300));
    b->setEnabled(true);
    b->setVisible(false);
    tap(Vec2(320, 300));
    EXPECT_EQ(clicks, 1);
    b->setVisible(true);

    // A button scrolled out of its scroll view's window cannot be tapped.
    b->removeFromParent();
    Node* container = Node::create();
    container->setContentSize(Size(400, 1000));
    ScrollView* sv = ScrollView::create(Size(400, 300), container);
    sv->setPosition(100, 100);
    scene_->addChild(sv);
    Button* inner = Button::create("no_such_button.png");
    inner->setContentSize(Size(100, 50));
    inner->setPosition(200, 500);  // world (300, 600): above the 100..400 window
    container->addChild(inner);
    int innerClicks = 0;
    inner->addClickEventListener([&](Ref*) { ++innerClicks; });
    frames(1);
    tap(Vec2(300, 600));
    EXPECT_EQ(innerClicks, 0);
    inner->setPosition(200, 150);  // world (300, 250): inside
    tap(Vec2(300, 250));
    EXPECT_EQ(innerClicks, 1);
}

TEST_F(WidgetInput, MenuItemsOutsideAScrollViewsWindowCannotBeTapped) {
    ScrollView* sv = MakeList(scene_, false);  // shows container y 700..1000 in world 100..400
    int fired = 0;
    auto* hidden = MenuItemSprite::create(Panel(200, 80), nullptr, [&](Ref*) { ++fired; });
    auto* shown = MenuItemSprite::create(Panel(200, 80), nullptr, [&](Ref*) { fired += 10; });
    Menu* menu = Menu::create({hidden, shown});
    menu->setPosition(Vec2(0, 0));
    hidden->setPosition(Vec2(200, 640));  // on screen at world y 40, below the window
    shown->setPosition(Vec2(200, 850));   // inside the window
    sv->getContainer()->addChild(menu);
    frames(1);
    const Vec2 shownWorld = shown->convertToWorldSpace(Vec2(100, 40));
    const Vec2 hiddenWorld = hidden->convertToWorldSpace(Vec2(100, 40));
    tap(shownWorld);
    EXPECT_EQ(fired, 10);
    tap(hiddenWorld);
    EXPECT_EQ(fired, 10);
}

// Two menu items 120 points apart, A above B, and a path the finger takes
// from a press to a release: only a touch that stays on the item it began on
// (and, inside a scroll view, stays within the drag threshold) activates it.
TEST_F(WidgetInput, MenuItemActivatesOnlyForTheItemPressedAndNeverForAScroll) {
    const Vec2 a(300, 300), b(300, 180);  // the items' centres in the world
    const float slop = ScrollView::kDragThreshold;
    struct Case {
        const char* what;
        bool inScrollView;
        std::vector<Vec2> path;  // press, moves, release
        int firedA, firedB;
        bool scrolls;
    };
    const Case cases[] = {
        {"a tap", true, {a, a}, 1, 0, false},
        {"a tap that wobbles under the threshold",
         true,
         {a, a + Vec2(3, slop * 0.5f), a + Vec2(0, slop * 0.7f)},
         1,
         0,
         false},
        {"a drag from B up over A", true, {b, b + Vec2(0, 40), b + Vec2(0, 80), a}, 0, 0, true},
        {"a drag that comes back to where it began", true, {a, a + Vec2(0, -40), a}, 0, 0, true},
        {"press A, release on B, no scroll view", false, {a, b}, 0, 0, false},
        {"press A, over B and back to A, no scroll view", false, {a, b, a}, 1, 0, false},
        {"press B, release on A, no scroll view", false, {b, a}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->removeAllChildren();
        int firedA = 0, firedB = 0;
        auto* itemA = MenuItemSprite::create(Panel(200, 80), nullptr, [&](Ref*) { ++firedA; });
        auto* itemB = MenuItemSprite::create(Panel(200, 80), nullptr, [&](Ref*) { ++firedB; });
        Menu* menu = Menu::create({itemA, itemB});
        menu->setPosition(Vec2(0, 0));
        ScrollView* sv = nullptr;
        if (c.inScrollView) {
            sv = MakeList(scene_, false);  // container offset (0, -700), view at (100, 100)
            itemA->setPosition(a - Vec2(100, 100 - 700));
            itemB->setPosition(b - Vec2(100, 100 - 700));
            sv->getContainer()->addChild(menu);
        } else {
            itemA->setPosition(a);
            itemB->setPosition(b);
            scene_->addChild(menu);
        }
        frames(1);
        EventDispatcher::shared().dispatchTouch(TouchPhase::Began, c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i) {
            EventDispatcher::shared().dispatchTouch(TouchPhase::Moved, c.path[i]);
            // Another item never shows pressed, whatever the finger passes over.
            EXPECT_FALSE((c.path.front() == a ? itemB : itemA)->isSelected());
            frames(1);
        }
        EventDispatcher::shared().dispatchTouch(TouchPhase::Moved, c.path.back());
        EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, c.path.back());
        frames(1);
        EXPECT_EQ(firedA, c.firedA);
        EXPECT_EQ(firedB, c.firedB);
        EXPECT_FALSE(itemA->isSelected());
        EXPECT_FALSE(itemB->isSelected());
        if (sv) EXPECT_EQ(sv->getContentOffset().y != -700.0f, c.scrolls) << sv->getContentOffset().y;
    }
}

TEST_F(WidgetInput, ButtonInAScrollViewScrollsInsteadOfClickingOnADrag) {
    ScrollView* sv = MakeList(scene_, false);
    Button* button = Button::create("no_such_button.png");
    button->setContentSize(Size(200, 80));
    button->setPosition(200, 850);  // world (300, 250)
    sv->getContainer()->addChild(button);
    int clicks = 0;
    button->addClickEventListener([&](Ref*) { ++clicks; });
    frames(1);

    tap(Vec2(300, 250));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sv->getContentOffset().y, -700.0f);

    // A drag starting on the button moves the list and is no click, even
    // though the finger is lifted on the button.
    drag(Vec2(300, 230), Vec2(300, 270), 4, false);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_GT(sv->getContentOffset().y, -700.0f);
    EventDispatcher::shared().dispatchTouch(TouchPhase::Ended, button->convertToWorldSpace(Vec2(100, 40)));
    EXPECT_EQ(clicks, 1);
}
