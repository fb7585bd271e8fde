// demo.cpp - the engine demo scenes.
#include "demo/demo.h"

#include <cstdio>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/render/renderer.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "engine/ui/widgets.h"

namespace bf {

namespace {

// Builds the demo's three pages from code and runs them. Pages 0 and 1 share MakeDemoScene(), page
// 2 is the widget page, and PageButton() links them by number, building the next scene only when
// tapped. The tap count lives in the store, not in a scene, so it carries over from page to page.
// DemoApplication starts on page 0 and stops or resumes animation and music as the app leaves or
// returns.
const char* kFont = "fonts/mplus-2p-black.ttf";
// Read for the counter's first text and again on each tap; a different key would start the count
// from 0.
const char* kTapKey = "DEMO_TAPS";

// A soft round badge drawn in code, so the demo needs no picture files.
Texture2D* BadgeTexture(Color3B c) {
    const int n = 96;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Maps pixel centres to -1..1 across the badge: x = 0 gives about -0.99 and x = 95
            // about 0.99, so r is 1 at the rim.
            const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Opaque up to r = 23/24, then fading to 0 at r = 1. That is 1/24 of a 48 pixel
            // radius, a soft edge about 2 pixels wide.
            const float a = Clampf((1.0f - r) * 24.0f, 0, 1);
            // Darkens along the diagonal, from full colour at the corner of pixel (0, 0) to 0.65
            // at the opposite one. The centre gets 1 - 0.35 * 0.5 = 0.825, so a channel of 200
            // becomes 165 there.
            const float shade = 1.0f - 0.35f * Clampf((dx + dy) * 0.5f + 0.5f, 0, 1);
            uint8_t* p = &px[(size_t(y) * n + x) * 4];
            p[0] = uint8_t(c.r * shade);
            p[1] = uint8_t(c.g * shade);
            p[2] = uint8_t(c.b * shade);
            p[3] = uint8_t(a * 255);
        }
    return Texture2D::createWithPixels(px.data(), n, n);
}

Label* Caption(const std::string& text, float size) {
    Label* l = Label::createWithTTF(text, kFont, size);
    l->setTextColor(Color4B(255, 255, 255, 255));
    l->enableOutline(Color4B(190, 50, 40, 255), 3);
    return l;
}

// Declared ahead because PageButton() calls it and it calls PageButton() in turn.
Scene* MakeDemoScene(int page);

// A captioned button that switches to the other page with a transition.
MenuItem* PageButton(const std::string& caption, int toPage, int kind) {
    Label* l = Caption(caption, 34);
    // Captures by value, since the callback runs long after PageButton() has returned.
    auto* item = MenuItemLabel::create(l, [toPage, kind](Ref*) {
        Audio::shared().playEffect("sound/se/button.mp3");
        // Built at the tap, not with the button: pages that lead to each other would otherwise
        // build one another without end, and the new page reads the tap count as it is now.
        Scene* next = MakeDemoScene(toPage);
        Scene* t = nullptr;
        // 0 fades, 1 cross-fades and any other kind flips.
        if (kind == 0)
            t = TransitionFade::create(0.6f, next);
        else if (kind == 1)
            t = TransitionCrossFade::create(0.6f, next);
        else
            t = TransitionFlipX::create(0.6f, next);
        Director::shared().replaceScene(t);
    });
    return item;
}

// The widget page: a scroll view of panels, a page view, a slider, a
// button, a radial timer, a spotlight clip and dots, all drawn from code.
Scene* MakeWidgetScene() {
    Scene* scene = Scene::create();
    const Size s = Director::shared().getVisibleSize();
    const Vec2 c(s.width / 2, s.height / 2);
    scene->addChild(LayerColor::create(Color4B(30, 52, 44, 255)));
    Label* title = Caption("ウィジェット", 56);
    title->setPosition(Vec2(c.x, s.height - 90));
    scene->addChild(title, 2);

    // Scroll view: seven rows of panels, no bounce, starting at the top.
    const float rowH = 90;
    Node* rows = Node::create();
    // Seven rows of 90 make 630, more than the 300 the view shows, so there is something to
    // scroll.
    rows->setContentSize(Size(260, rowH * 7));
    // The colour sums stay within a byte for these seven rows: the last one has 80 + 120 = 200 and
    // 200 - 90 = 110. More rows would need smaller steps.
    for (int i = 0; i < 7; ++i) {
        LayerColor* panel =
            LayerColor::create(Color4B(uint8_t(80 + i * 20), 90, uint8_t(200 - i * 15), 255), 250, rowH - 10);
        // y grows upwards, so the first row gets the highest place: i = 0 sits at 545 and i = 6 at
        // 5. The offset of 5 centres the 80 high panel in its 90 high row.
        panel->setPosition(Vec2(5, (6 - i) * rowH + 5));
        Label* l = Caption("パネル " + std::to_string(i + 1), 28);
        l->setPosition(Vec2(125, (rowH - 10) / 2));
        panel->addChild(l);
        rows->addChild(panel);
    }
    ScrollView* list = ScrollView::create(Size(260, 300), rows);
    list->setBounceable(false);
    list->setPosition(Vec2(30, s.height - 470));
    list->setContentOffset(list->minContainerOffset());
    scene->addChild(list, 1);

    // Page view: three coloured pages with dots under them.
    PageView* pages = PageView::create();
    pages->setContentSize(Size(280, 200));
    pages->setPosition(Vec2(330, s.height - 400));
    const Color4B pageColours[3] = {{200, 80, 80, 255}, {80, 160, 200, 255}, {220, 190, 70, 255}};
    for (int i = 0; i < 3; ++i) {
        Layout* page = Layout::create();
        page->setContentSize(Size(280, 200));
        page->setBackGroundColor(pageColours[i]);
        Label* l = Caption("ページ " + std::to_string(i + 1), 36);
        l->setPosition(Vec2(140, 100));
        page->addChild(l);
        pages->addPage(page);
    }
    scene->addChild(pages, 1);
    DrawNode* dots = DrawNode::create();
    dots->setPosition(Vec2(470, s.height - 420));
    scene->addChild(dots, 1);
    // Holds the node's pointer by value, as the page view's listener keeps a copy of this lambda
    // after the function has ended.
    auto drawDots = [dots](int current) {
        dots->clear();
        // Dots sit at x = -20, 0 and 20 around the node, the current page's opaque and the others
        // half transparent. The clear above keeps old dots from piling up under them.
        for (int i = 0; i < 3; ++i)
            dots->drawDot(Vec2(20.0f * i - 20, 0), 5, Color4F(1, 1, 1, i == current ? 1.0f : 0.5f));
    };
    // Draws the first state by hand, without waiting for the page view to report an event.
    drawDots(0);
    pages->addEventListener([drawDots](Ref* sender, PageView::EventType) {
        drawDots(static_cast<PageView*>(sender)->getCurrentPageIndex());
    });

    // Radial timer over a badge, filling and emptying for ever.
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(BadgeTexture(Color3B(240, 120, 180))));
    timer->setPosition(Vec2(120, c.y - 60));
    // One round is 2 seconds from 0 to 100 and half a second held full; the next starts again from
    // 0 with no run back down.
    timer->runAction(
        RepeatForever::create(Sequence::create(ProgressFromTo::create(2.0f, 0, 100), DelayTime::create(0.5f))));
    scene->addChild(timer, 1);

    // Spotlight: an inverted clip darkens all but a moving, breathing hole.
    Sprite* hole = Sprite::createWithTexture(BadgeTexture(Color3B::white()));
    hole->setPosition(Vec2(420, c.y - 60));
    // The two moves cancel out and the scales are absolute, so the hole does not drift however
    // often this repeats.
    hole->runAction(RepeatForever::create(
        Sequence::create(Spawn::create(MoveBy::create(1.0f, Vec2(80, 0)), ScaleTo::create(1.0f, 1.6f)),
                         Spawn::create(MoveBy::create(1.0f, Vec2(-80, 0)), ScaleTo::create(1.0f, 1.0f)))));
    ClippingNode* spot = ClippingNode::create(hole);
    spot->setInverted(true);
    spot->setAlphaThreshold(0.05f);
    spot->addChild(LayerColor::create(Color4B(0, 0, 0, 170), 300, 220));
    spot->setPosition(Vec2(300, c.y - 170));
    // Half way up the 300 by 220 dark layer. The swing takes x from 120 to 200, where the badge
    // has grown to a radius of 48 * 1.6 = 77, so the hole stays inside the layer.
    hole->setPosition(Vec2(120, 110));
    Label* spotCaption = Caption("スポット", 30);
    spotCaption->setPosition(Vec2(450, c.y - 60));
    // Order 1, below the clip at order 2, so the dark layer covers the caption and the moving hole
    // uncovers it.
    scene->addChild(spotCaption, 1);
    scene->addChild(spot, 2);

    // Slider and its value; a button that resets it.
    DrawNode* bar = DrawNode::create();
    bar->drawSolidRect(Vec2(0, 0), Vec2(400, 12), Color4F(1, 1, 1, 0.4f));
    // The bar is 12 high, so its middle is at y = 320, the slider's own height on the screen; its
    // 400 width matches the slider's too. Move or resize both together.
    bar->setPosition(Vec2(c.x - 200, 314));
    scene->addChild(bar, 1);
    Slider* slider = Slider::create();
    slider->setContentSize(Size(400, 12));
    slider->getBallRenderer()->setTexture(BadgeTexture(Color3B(250, 250, 250)));
    slider->getBallRenderer()->setScale(0.5f);
    slider->setPosition(Vec2(c.x, 320));
    // Must agree with the "40" in the caption below, which is written by hand because the listener
    // is not attached yet.
    slider->setPercent(40);
    scene->addChild(slider, 2);
    Label* value = Caption("40", 32);
    value->setPosition(Vec2(c.x, 370));
    scene->addChild(value, 2);
    slider->addEventListener([value](Ref* sender, Slider::EventType e) {
        if (e == Slider::EventType::ON_PERCENTAGE_CHANGED)
            value->setString(std::to_string(static_cast<Slider*>(sender)->getPercent()));
    });
    Button* reset = Button::create("");
    // Each state's sprite gets its own badge, the pressed one lighter, centred at (48, 48) in the
    // 96 by 96 button.
    for (Sprite* r : {reset->getRendererNormal(), reset->getRendererClicked(), reset->getRendererDisabled()}) {
        r->setTexture(BadgeTexture(r == reset->getRendererClicked() ? Color3B(150, 150, 230) : Color3B(90, 90, 200)));
        r->setPosition(Vec2(48, 48));
    }
    reset->setContentSize(Size(96, 96));
    reset->setTitleFontName(kFont);
    reset->setTitleText("0");
    reset->setPosition(Vec2(c.x + 250, 330));
    // Sets the caption as well as the slider, so the number is right whether or not setPercent()
    // reports a change.
    reset->addClickEventListener([slider, value](Ref*) {
        slider->setPercent(0);
        value->setString("0");
    });
    scene->addChild(reset, 2);

    Menu* menu = Menu::create({PageButton("もどる", 0, 0)});
    menu->setPosition(Vec2(c.x, 160));
    scene->addChild(menu, 3);
    return scene;
}

// Pages 0 and 1 differ only in background, title and where their buttons lead.
Scene* MakeDemoScene(int page) {
    if (page == 2) return MakeWidgetScene();
    Scene* scene = Scene::create();
    const Size s = Director::shared().getVisibleSize();
    const Vec2 c(s.width / 2, s.height / 2);
    scene->addChild(LayerColor::create(page == 0 ? Color4B(28, 34, 58, 255) : Color4B(58, 30, 34, 255)));

    Label* title = Caption(page == 0 ? "エンジンの見本" : "場面の切り替え", 56);
    title->enableShadow(Color4B(0, 0, 0, 200), Size(4, -4), 2);
    title->setPosition(Vec2(c.x, s.height - 120));
    scene->addChild(title, 2);

    Label* body = Label::createWithTTF(
        "日本語の文字は、枠の幅に合わせてどの二文字の間でも折り返せます。画面をタップすると数が増え、保存されます。",
        "fonts/mplus-2p-bold.ttf", 30, Size(520, 0));
    body->setTextColor(Color4B(240, 230, 200, 255));
    body->setPosition(Vec2(c.x, s.height - 260));
    scene->addChild(body, 2);

    // Sprites with running actions.
    const Color3B colours[3] = {{230, 190, 60}, {90, 200, 140}, {220, 90, 90}};
    for (int i = 0; i < 3; ++i) {
        Texture2D* t = BadgeTexture(colours[i]);
        Sprite* sp = Sprite::createWithTexture(t);
        sp->setPosition(Vec2(c.x - 180 + i * 180, c.y + 40));
        // Up 60 and back down 60 leaves each badge where it began, so the loop can run for ever
        // without drifting.
        sp->runAction(RepeatForever::create(
            Sequence::create(Ease::create(EaseKind::InOut, MoveBy::create(0.8f, Vec2(0, 60)), 2.0f),
                             Ease::create(EaseKind::InOut, MoveBy::create(0.8f, Vec2(0, -60)), 2.0f))));
        // A separate action, so the turn runs alongside the bobbing. One turn takes 2, 3 and 4
        // seconds for the three badges.
        sp->runAction(RepeatForever::create(RotateBy::create(2.0f + i, 360)));
        scene->addChild(sp, 1);
    }

    // Tap counter kept in the store.
    Label* counter = Caption("タップ: " + std::to_string(Store::shared().getInt(kTapKey, 0)), 40);
    counter->setPosition(Vec2(c.x, c.y - 140));
    scene->addChild(counter, 2);
    auto* listener = EventListenerTouchOneByOne::create();
    // Accepts a touch wherever it lands; the counting waits until it ends.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [counter](Touch* t, Event*) {
        // Read from the store each time instead of kept in the lambda, so there is a single count
        // to go by.
        const int n = Store::shared().getInt(kTapKey, 0) + 1;
        Store::shared().setInt(kTapKey, n);
        // Written out at every tap, so the count survives even if the app is ended without going
        // to the background first.
        Store::shared().flush();
        counter->setString("タップ: " + std::to_string(n));
        // A quick second tap arrives while the last pulse is still running; stopping it and
        // resetting the scale keeps two pulses from setting the scale at once.
        counter->stopAllActions();
        counter->setScale(1.0f);
        counter->runAction(Sequence::create(ScaleTo::create(0.08f, 1.25f), ScaleTo::create(0.12f, 1.0f)));
        Audio::shared().playEffect("sound/se/keyboard.mp3");
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, counter);

    // Two rows: the three transitions, and the widget page below them.
    Menu* menu = Menu::create(
        {PageButton("フェード", 1 - page, 0), PageButton("クロス", 1 - page, 1), PageButton("フリップ", 1 - page, 2)});
    menu->alignItemsHorizontallyWithPadding(36);
    Menu* widgets = Menu::create({PageButton("ウィジェット", 2, 0)});
    widgets->setPosition(Vec2(c.x, 90));
    scene->addChild(widgets, 3);
    menu->setPosition(Vec2(c.x, 160));
    scene->addChild(menu, 3);
    return scene;
}

}  // namespace

bool DemoApplication::applicationDidFinishLaunching() {
    // Registered before the first scene is built, so its labels are made with the fallback already
    // in place.
    Label::addFallbackFont("fonts/tetsubinGothic.ttf");
    Audio::shared().playMusic("sound/bgm/office_000.mp3", true);
    Director::shared().runWithScene(MakeDemoScene(0));
    return true;
}

// Also flushes the store, since a system may end a background app without further notice.
void DemoApplication::applicationDidEnterBackground() {
    Director::shared().stopAnimation();
    Audio::shared().pauseMusic();
    Store::shared().flush();
}

// Undoes the two stops made on entering the background; the flush needs no counterpart.
void DemoApplication::applicationWillEnterForeground() {
    Director::shared().startAnimation();
    Audio::shared().resumeMusic();
}

}  // namespace bf
