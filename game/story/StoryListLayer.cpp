// StoryListLayer.cpp - the chapter gallery: pages, titles, locks and replays.
#include "story/StoryListLayer.h"

#include <algorithm>

#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "engine/ui/widgets.h"
#include "state/GameLook.h"
#include "state/MapData.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "story/StoryScene.h"
#include "ui/BackKey.h"
#include "ui/CaptionedButton.h"
#include "ui/DisabledLook.h"
#include "ui/GameScenes.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"

using namespace bf;

namespace {

constexpr float kFontSize = 32;

struct STORY_LIST_ENTRY {
    const char* title;
    const char* picture;
};

// Indexed by chapter number, which is also the page index, so the order must stay the same as that
// of the chapters.
const STORY_LIST_ENTRY kChapters[kStoryTextChapterCount] = {
    {"【Story-00】\nオープニング", "img_story_1.png"},     {"【Story-01】\n会社の立ち上げと決意", "img_story_2.png"},
    {"【Story-02】\n順調な事業拡大", "img_story_3.png"},   {"【Story-03】\n見えない敵", "img_story_4.png"},
    {"【Story-04】\n絶対に屈しない心", "img_story_5.png"}, {"【Story-05】\n金持ちの道楽", "img_story_6.png"},
    {"【Story-06】\n近づく終焉", "img_story_7.png"},       {"【Story-07】\nエンディング", "img_story_8.png"},
};
// Two lines like the real titles, so the label keeps its shape when a locked page is shown.
const char* kLockedTitle = "【Story-??】\n？？？？？？？";
const char* kLockedPicture = "img_story_lock.png";

const Color3B kBackdropColor(12, 12, 12);
const char* kRoomImage = "story_list_bg.png";
const Vec2 kPageViewPos(0, 150);
constexpr float kPageViewMargin = 20;  // added to the first picture's width
const Vec2 kTitlePos(0, -120);
const Vec2 kWatchPos(0, -230);
const Vec2 kCancelPos(0, -320);
constexpr uint8_t kDisabledOpacity = 128;
constexpr float kReplayFadeSeconds = 2.5f;

}  // namespace

StoryListLayer* StoryListLayer::create() {
    auto* l = new StoryListLayer();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

// The ending is tested before the territory rule, because a high enough area would otherwise open
// it without the game being cleared. For the rest, a current area of 3 opens chapters up to 4. A
// chapter out of range counts as locked, which showChapter() and positivePushCalback() rely on.
bool StoryListLayer::IsChapterUnlocked(int chapter) {
    if (chapter < 0 || chapter >= kStoryTextChapterCount) return false;
    if (chapter == kStoryEndingChapter) return Singleton<SaveData>::GetInstance()->GetCleard();
    return chapter <= MapData::GetCurrentArea() + 1;
}

bool StoryListLayer::init() {
    if (!Layer::init()) return false;
    // Positions are relative to the centre of the screen.
    const Size visible = Director::shared().getVisibleSize();
    setPosition(Vec2(visible.width * 0.5f, visible.height * 0.5f));
    currentArea = MapData::GetCurrentArea();
    closed = false;
    chosenChapter = 0;

    // An opaque backdrop that takes every touch, so the sheet below stays still.
    Dimmer* backdrop = CreateModalBackdrop();
    backdrop->setColor(kBackdropColor);
    backdrop->setOpacity(255);
    addChild(backdrop, 0);
    SwallowTouchesUnder(this);
    CloseOnBackKey(this, [this] { closeButtonCallback(); });

    // What the list shows, fitted between the screen's top and the footer
    // banner (which stays up over it) on screens squarer than the design.
    Node* content = Node::create();
    addChild(content, 1);
    // The list's own room: the page's mount and the title's plaque are drawn
    // in it where the page view and the title sit, so it moves with them. It
    // is as tall as the tallest screen; shorter ones show its middle.
    content->addChild(Sprite::create(kRoomImage), -1);

    pageView = PageView::create();
    pageView->setTouchEnabled(true);
    pageView->setAnchorPoint(Vec2(0.5f, 0.5f));
    pageView->setPosition(kPageViewPos);
    pageView->setClippingEnabled(false);
    Size first;
    for (int i = 0; i < kStoryTextChapterCount; ++i) {
        ImageView* image = ImageView::create(IsChapterUnlocked(i) ? kChapters[i].picture : kLockedPicture);
        image->setAnchorPoint(Vec2(0, 0));
        Layout* page = Layout::create();
        page->setContentSize(image->getContentSize());
        page->addChild(image);
        pageView->addPage(page);
        if (i == 0) first = image->getContentSize();
    }
    pageView->setContentSize(Size(first.width + kPageViewMargin, first.height));
    pageView->addEventListener([this](Ref* sender, PageView::EventType e) { pageChangeCallback(sender, int(e)); });
    content->addChild(pageView, 0);
    // The desktop's page keys (the arrow keys, the mouse wheel) turn the
    // chapters as a swipe does.
    TurnPagesOnPageKeys(this, [this](int step) { turnPage(step); });

    titleLabel = Label::createWithTTF(kChapters[0].title, kFontBold, kFontSize);
    titleLabel->setAlignment(TextHAlignment::Center);
    titleLabel->setTextColor(Color4B(255, 255, 255, 255));
    titleLabel->setPosition(kTitlePos);
    content->addChild(titleLabel, 0);

    watchButton =
        MenuItemSprite::create(Sprite::create("button_positive.png"), Sprite::create("button_positive_tap.png"),
                               CreateDisabledImage("button_positive.png"), [this](Ref*) { positivePushCalback(); });
    watchLabel = Label::createWithTTF("このストーリーを見る", kFontBold, kFontSize);
    watchLabel->setTextColor(Color4B(255, 200, 255, 255));
    watchLabel->enableOutline(Color4B(255, 100, 255, 255));
    watchLabel->setPosition(
        Vec2(watchButton->getContentSize().width * 0.5f, watchButton->getContentSize().height * 0.5f));
    watchButton->addChild(watchLabel, 1);
    Menu* watchMenu = Menu::create({watchButton});
    watchMenu->setPosition(kWatchPos);
    content->addChild(watchMenu, 1);

    Menu* cancelMenu =
        MakeCaptionedButton("button_negative.png", "button_negative_tap.png",
                            {"キャンセル", kFontSize, Color4B(200, 200, 200, 255), Color4B(0, 0, 0, 255)},
                            [this] { closeButtonCallback(); });
    cancelMenu->setPosition(kCancelPos);
    content->addChild(cancelMenu, 1);
    const float cancelHalfHeight =
        cancelMenu->getChildren().empty() ? 0.0f : cancelMenu->getChildren()[0]->getContentSize().height * 0.5f;
    PlaceFittedContent(content, kPageViewPos.y + first.height * 0.5f, kCancelPos.y - cancelHalfHeight);
    return true;
}

// Sets title, button and caption together, so they cannot disagree. kChapters is read only for an
// unlocked chapter, which also keeps an index out of range away from the table.
void StoryListLayer::showChapter(int chapter) {
    const bool open = IsChapterUnlocked(chapter);
    titleLabel->setString(open ? kChapters[chapter].title : kLockedTitle);
    watchButton->setEnabled(open);
    // Disabling the button swaps its own image but does not dim the caption, a separate label, so
    // that is faded here to 128 of 255, about half.
    watchLabel->setOpacity(open ? 255 : kDisabledOpacity);
}

void StoryListLayer::pageChangeCallback(Ref*, int event) {
    // Other page view events are ignored. chosenChapter therefore changes only on a page turn, and
    // it is what the watch button will play.
    if (event != int(PageView::EventType::TURNING)) return;
    chosenChapter = pageView->getCurrentPageIndex();
    showChapter(chosenChapter);
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_PAGE);
}

void StoryListLayer::turnPage(int step) {
    if (closed) return;
    const int last = pageView->getPageCount() - 1;
    const int target = std::max(0, std::min(pageView->getCurrentPageIndex() + step, last));
    // The page view ends the turn with its page-turn event, as after a swipe.
    if (target != pageView->getCurrentPageIndex()) pageView->scrollToPage(target);
}

void StoryListLayer::positivePushCalback() {
    // Checks the lock again rather than relying on the button being disabled, since this method is
    // public.
    if (!IsChapterUnlocked(chosenChapter)) return;
    // The scene must be pushed, not replaced: a replay ends in StoryScene::finish() with
    // popScene(), which needs this list's scene still underneath. The `true` asks for that replay
    // mode.
    Director::shared().pushScene(TransitionFade::create(kReplayFadeSeconds, CreateStoryScene(true, chosenChapter)));
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_BUTTON);
}

// Only raises the flag, so the layer is still valid when the menu or key handler that called this
// returns.
void StoryListLayer::closeButtonCallback() {
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_BUTTON);
    closed = true;
}
