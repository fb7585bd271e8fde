// demo.cpp - the engine demo scenes.
#include "engine/demo.h"

#include <cstdio>
#include <vector>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/store.h"

namespace bf {

namespace {

// Builds two demo pages that lead to each other. Launching starts the music and runs page 0; each
// page is assembled from scratch by MakeDemoScene, and its buttons build the other page and hand
// it to the Director inside a transition. Nothing is carried from one page to the next in memory:
// the tap count lives in the Store, where a new page reads it back.
const char* kFont = "fonts/mplus-2p-black.ttf";
const char* kTapKey = "DEMO_TAPS";

// A soft round badge drawn in code, so the demo needs no picture files.
Texture2D* BadgeTexture(Color3B c) {
    const int n = 96;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples the pixel's centre, mapped to -1..1, which keeps the disc symmetric: x = 0
            // gives about -0.99 and x = 95 gives about +0.99.
            const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Opaque up to r = 23/24, then fading to 0 at r = 1, an edge about 2 pixels wide on a
            // radius of 48. The clamp also clears the corners, where r exceeds 1.
            const float a = Clampf((1.0f - r) * 24.0f, 0, 1);
            // Brightness falls diagonally from 1.0 towards 0.65; the centre gets 0.825.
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
    l->enableOutline(Color4B(20, 20, 40, 255), 3);
    return l;
}

// Declared early because the pages and their buttons refer to each other: MakeDemoScene calls
// PageButton, whose callback calls MakeDemoScene.
Scene* MakeDemoScene(int page);

// A captioned button that switches to the other page with a transition.
MenuItem* PageButton(const std::string& caption, int toPage, int kind) {
    Label* l = Caption(caption, 34);
    auto* item = MenuItemLabel::create(l, [toPage, kind](Ref*) {
        Audio::shared().playEffect("sound/se/button.mp3");
        // Built on the tap, not along with the button; otherwise each page would build the other
        // without end.
        Scene* next = MakeDemoScene(toPage);
        Scene* t = nullptr;
        if (kind == 0) t = TransitionFade::create(0.6f, next);
        else if (kind == 1) t = TransitionCrossFade::create(0.6f, next);
        else t = TransitionFlipX::create(0.6f, next);
        Director::shared().replaceScene(t);
    });
    return item;
}

Scene* MakeDemoScene(int page) {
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
        // The two moves cancel out, so the badge is back at its start every 1.6 seconds and
        // doesn't drift.
        sp->runAction(RepeatForever::create(Sequence::create(
            EaseInOut::create(MoveBy::create(0.8f, Vec2(0, 60)), 2.0f),
            EaseInOut::create(MoveBy::create(0.8f, Vec2(0, -60)), 2.0f))));
        sp->runAction(RepeatForever::create(RotateBy::create(2.0f + i, 360)));
        scene->addChild(sp, 1);
    }

    // Tap counter kept in the store.
    Label* counter = Caption("タップ: " + std::to_string(Store::shared().getInt(kTapKey, 0)), 40);
    counter->setPosition(Vec2(c.x, c.y - 140));
    scene->addChild(counter, 2);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [counter](Touch* t, Event*) {
        const int n = Store::shared().getInt(kTapKey, 0) + 1;
        Store::shared().setInt(kTapKey, n);
        Store::shared().flush();
        counter->setString("タップ: " + std::to_string(n));
        // A quick second tap can arrive during the 0.2 second pulse; dropping that pulse and
        // restoring scale 1 gives each new one the same start.
        counter->stopAllActions();
        counter->setScale(1.0f);
        counter->runAction(Sequence::create(ScaleTo::create(0.08f, 1.25f), ScaleTo::create(0.12f, 1.0f)));
        Audio::shared().playEffect("sound/se/keyboard.mp3");
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, counter);

    Menu* menu = Menu::create({PageButton("フェード", 1 - page, 0), PageButton("クロス", 1 - page, 1),
                               PageButton("フリップ", 1 - page, 2)});
    menu->alignItemsHorizontallyWithPadding(40);
    menu->setPosition(Vec2(c.x, 160));
    scene->addChild(menu, 3);
    return scene;
}

}  // namespace

bool DemoApplication::applicationDidFinishLaunching() {
    // Started here and not in MakeDemoScene, so changing pages doesn't restart the track.
    Audio::shared().playMusic("sound/bgm/office_000.mp3", true);
    Director::shared().runWithScene(MakeDemoScene(0));
    return true;
}

// Writes the store out as well, since the system may end a program in the background without
// further notice.
void DemoApplication::applicationDidEnterBackground() {
    Director::shared().stopAnimation();
    Audio::shared().pauseMusic();
    Store::shared().flush();
}

void DemoApplication::applicationWillEnterForeground() {
    Director::shared().startAnimation();
    Audio::shared().resumeMusic();
}

}  // namespace bf
