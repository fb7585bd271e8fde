// StoryScene.cpp - the rolling chapter text, its picture cross-fades and the
// scene that follows.
#include "story/StoryScene.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "platform/AdUtils.h"
#include "state/GameLook.h"
#include "state/MapData.h"
#include "state/SoundManager.h"
#include "ui/GameScenes.h"

using namespace bf;

namespace {

constexpr float kFontSize = 32;
constexpr float kLineHeight = 36;
constexpr float kTextWidthShare = 0.9f;    // of the layer's width
constexpr float kTextStartShare = -0.49f;  // of the layer's height: the top edge just above the bottom
const Color3B kPictureDim(100, 100, 100);
constexpr float kFinishFadeSeconds = 2.0f;
// The current territory from which the office plays its second track.
constexpr int kGrownOfficeArea = 4;

// The text moves a fixed distance per phone frame; a faster display moves it
// by the frames of 1/60 s that have passed, and a long stall by no more than
// a few of them.
constexpr float kPhoneFrameSeconds = 1.0f / 60.0f;
constexpr float kMaxFramesPerUpdate = 6.0f;

// The opening's and the ending's picture changes: each is a cross-fade over
// kCrossFadePoints of text travel, centred where the text's top edge stands
// kStageShare × the text's height above the screen's centre.
constexpr int kPictureStages = 2;
constexpr float kStageShare[kPictureStages] = {0.4f * 0.5f, 1.4f * 0.5f};
constexpr float kCrossFadeHalf = 100;
constexpr float kCrossFadePoints = 2 * kCrossFadeHalf;

bool HasPictureSeries(int chapter) { return chapter == kStoryOpeningChapter || chapter == kStoryEndingChapter; }

// The chapter's picture; for the opening and the ending, picture n of three.
std::string PictureName(int chapter, int n) {
    char name[32];
    if (chapter == kStoryOpeningChapter)
        std::snprintf(name, sizeof name, "story_op_%02d.png", n);
    else if (chapter == kStoryEndingChapter)
        std::snprintf(name, sizeof name, "story_ed_%02d.png", n);
    else
        std::snprintf(name, sizeof name, "story_%02d.png", chapter - 1);
    return name;
}

BGM_ID ChapterMusic(int chapter) {
    if (chapter == kStoryOpeningChapter) return BGM_STORY_OP;
    if (chapter == kStoryEndingChapter) return BGM_STORY_ED;
    return BGM_STORY;
}

Sprite* MakePicture(const std::string& name) {
    Sprite* s = Sprite::create(name);
    if (s) s->setColor(kPictureDim);
    return s;
}

}  // namespace

Scene* StoryScene::createScene(bool replay, int chapter) {
    Scene* scene = Scene::create();
    if (StoryScene* layer = StoryScene::create(replay, chapter)) scene->addChild(layer);
    return scene;
}

StoryScene* StoryScene::create(bool replay, int chapter) {
    auto* s = new StoryScene();
    if (!s->initWithChapter(replay, chapter)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool StoryScene::initWithChapter(bool r, int c) {
    if (!CustomLayer::init()) return false;
    const char* text = GetStoryChapterText(c);
    if (!text) return false;
    replay = r;
    chapter = c;
    const Size size = Director::shared().getVisibleSize();

    picture = MakePicture(PictureName(chapter, 0));
    if (picture) addChild(picture, 0);

    textLabel = Label::createWithTTF(text, kFontBold, kFontSize, Size(size.width * kTextWidthShare, 0),
                                     TextHAlignment::Left, TextVAlignment::Top);
    textLabel->setTextColor(Color4B(255, 255, 255, 255));
    textLabel->enableOutline(Color4B(0, 0, 0, 255), 1);
    textLabel->setLineHeight(kLineHeight);
    textLabel->setAnchorPoint(Vec2(0.5f, 1.0f));
    textLabel->setPosition(Vec2(0, size.height * kTextStartShare));
    addChild(textLabel, 2);

    speed = kNormalSpeed;
    auto* touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(false);
    touch->onTouchBegan = [this](Touch*, Event*) {
        speed = kFastSpeed;
        return true;
    };
    touch->onTouchEnded = [this](Touch*, Event*) { speed = kNormalSpeed; };
    touch->onTouchCancelled = [this](Touch*, Event*) { speed = kNormalSpeed; };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(touch, this);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event*) {
        if (key == KeyCode::Back && replay) finish();
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(keys, this);

    AdUtils::HideFooterAd();
    Singleton<SoundManager>::GetInstance()->PlayBGM(ChapterMusic(chapter), true);
    scheduleUpdate();
    return true;
}

void StoryScene::update(float dt) {
    if (finished) return;
    const float frames = std::fmin(dt / kPhoneFrameSeconds, kMaxFramesPerUpdate);
    const float y = textLabel->getPositionY() + speed * frames;
    textLabel->setPositionY(y);
    const float layerHeight = Director::shared().getVisibleSize().height;
    if (y >= textLabel->getContentSize().height + 0.5f * layerHeight) {
        finish();
        return;
    }
    if (HasPictureSeries(chapter)) updatePictures(y);
}

void StoryScene::updatePictures(float y) {
    const float textHeight = textLabel->getContentSize().height;
    for (int k = 1; k <= kPictureStages; ++k) {
        const float d = y - textHeight * kStageShare[k - 1];
        const bool fading = pictureSwitches == k && oldPicture;
        if (std::fabs(d) > kCrossFadeHalf && !fading) continue;

        // Each stage switches once: the first while the text is still below
        // the stage's centre, the second as soon as it comes within reach.
        if (!oldPicture && pictureSwitches == k - 1 && (k != 1 || d < 0)) {
            Sprite* next = MakePicture(PictureName(chapter, k));
            if (!next) continue;
            oldPicture = picture;
            picture = next;
            addChild(picture, 0);
            if (oldPicture) oldPicture->setLocalZOrder(1);
            ++pictureSwitches;
        }
        if (oldPicture) {
            const float t = std::fmin((d + kCrossFadeHalf) / kCrossFadePoints, 1.0f);
            picture->setOpacity(uint8_t(std::fmax(t, 0.0f) * 255));
            oldPicture->setOpacity(uint8_t(std::fmax(1.0f - t, 0.0f) * 255));
            if (oldPicture->getOpacity() <= 1) {
                oldPicture->removeFromParent();
                oldPicture = nullptr;
                picture->setLocalZOrder(0);
            }
        }
    }
}

void StoryScene::finish() {
    if (finished) return;
    finished = true;
    unscheduleUpdate();
    EventDispatcher::shared().removeListenersForNode(this);
    if (replay) {
        AdUtils::ShowFooterAd(0);
        Director::shared().popScene([](Scene* s) { return TransitionFade::create(kFinishFadeSeconds, s); });
        // The office's second track plays once territories 0-4 are owned.
        const bool grown = MapData::GetCurrentArea() >= kGrownOfficeArea;
        Singleton<SoundManager>::GetInstance()->PlayBGM(grown ? BGM_OFFICE_001 : BGM_OFFICE_000, true);
        return;
    }
    Scene* next = chapter == kStoryOpeningChapter ? CreateOpeningEventScene() : CreateOfficeScene();
    Director::shared().replaceScene(TransitionFade::create(kFinishFadeSeconds, next));
}
