// SettingLayer.cpp - the settings sheet: layout, volumes, sub-screens, the
// record share, the review page and the push switch.
#include "office/SettingLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "engine/ui/widgets.h"
#include "platform/AdUtils.h"
#include "platform/Analytics.h"
#include "platform/PlatformSettings.h"
#include "platform/ShareUtils.h"
#include "state/GameLook.h"
#include "state/Models.h"
#include "story/HowtoLayer.h"
#include "story/StoryListLayer.h"
#include "ui/BackKey.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"

using namespace bf;

namespace {

constexpr float kTitleSize = 32;
constexpr float kButtonLabelSize = 36;
constexpr float kButtonLabelX = 50;

// Rows of the sheet, from the centre of "setting_bg.png" (y up).
constexpr float kSliderX = 70;
constexpr float kBgmSliderY = 303;
constexpr float kSeSliderY = 193;
// The row buttons step down by about kRowStep: 53, -43 and -139 are exactly 96 apart, while the
// last two lie half a point and one point below an even step. Moving the rows means adjusting
// kRowStep too, or a page key no longer scrolls by one row.
constexpr float kHowtoY = 53;
constexpr float kStoryY = -43;
constexpr float kShareY = -139;
constexpr float kReviewY = -235.5f;
constexpr float kPushY = -332;
// The distance between two row buttons; a page key scrolls by one.
constexpr float kRowStep = 96;
constexpr float kRowScrollSeconds = 0.2f;

// The scroll cue, in the sheet's points from its centre: a bar in the margin
// right of the row buttons (which end 260 points out), with the down mark at
// its foot just above the footer.
constexpr float kScrollBarX = 280;
// Half of the width on each side of kScrollBarX: the bar covers x 277 to 283, clear of the buttons
// that end at 260.
constexpr float kScrollBarHalfWidth = 3;
constexpr float kScrollBarEndGap = 12;
constexpr float kMoreBelowMarkRise = 22;
// Must stay larger than kMoreBelowMarkRise plus half the height of the mark, or the track would
// run into the mark.
constexpr float kScrollBarFootGap = 46;
constexpr float kMinThumbLength = 40;
const Color4F kScrollTrackColour(1.0f, 1.0f, 1.0f, 0.15f);
const Color4F kScrollThumbColour(0.85f, 0.69f, 0.35f, 1.0f);
const char* kMoreBelowImage = "message_next.png";
constexpr uint8_t kMarkDimOpacity = 96;
constexpr float kMarkPulseSeconds = 0.5f;

constexpr uint8_t kBackdropOpacity = 200;
constexpr float kBackdropFadeSeconds = 0.4f;
constexpr float kSlideSeconds = 0.3f;
constexpr float kStartY = -1000;
// The sheet enters from below at -1000 and leaves through the top at 1000, so both values must
// exceed the distance at which it is out of view.
constexpr float kLeaveY = 1000;
constexpr float kCloseScale = 0.7f;
// Z-orders over the HUD's own layers, so the sheet covers the header and footer.
constexpr int kBackdropZ = 20;
// Must stay above kBackdropZ, or the dimming layer would cover the sheet.
constexpr int kSheetZ = 21;
constexpr int kSubScreenZ = 1;

const char* kShareTitle = "友達に教える";
constexpr int kShareServices = 5;
const char* kShareImage = "zor_twitter_app.jpg";
const char* kShareHead = "今までに回収した額は¥";
const char* kShareTail =
    "：弱い奴らに金を貸して成り上がれ！ブラスファーン体験シミュレーションゲーム「ブラスファーン〜brassfern〜」#"
    "brassfern";

SoundManager* Sound() { return Singleton<SoundManager>::GetInstance(); }

// A row button of the sheet with its left-aligned caption.
MenuItemImage* MakeRowButton(const std::string& caption, Vec2 pos, MenuItem::Callback cb, Label** labelOut = nullptr) {
    auto* item = MenuItemImage::create("setting_button.png", "setting_button_tap.png", std::move(cb));
    item->setPosition(pos);
    Label* label = Label::createWithTTF(caption, kFontBlack, kButtonLabelSize, Size(0, 0), TextHAlignment::Left,
                                        TextVAlignment::Center);
    // Anchoring at the middle of the left edge makes all captions start at kButtonLabelX, whatever
    // their length.
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setTextColor(kBlack);
    label->setPosition(Vec2(kButtonLabelX, item->getContentSize().height * 0.5f));
    item->addChild(label, 1);
    // Hands the caption back to a caller that has to change it later, as the push row does. The
    // label still belongs to the button, so the pointer is good only as long as the button lives.
    if (labelOut) *labelOut = label;
    return item;
}

Slider* MakeVolumeSlider(Vec2 pos, float volume) {
    Slider* slider = Slider::create("slider.png", "knob.png", "knob.png", "slider_value.png");
    slider->setTouchEnabled(true);
    slider->setPosition(pos);
    // Rounding instead of cutting off keeps a volume that was made by dividing a percentage from
    // coming back one step lower through float error.
    slider->setPercent(int(std::lround(volume * Slider::kMaxPercent)));
    return slider;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

SettingLayer* SettingLayer::create(Node* parent) {
    auto* layer = new SettingLayer();
    // A null parent is refused before anything is built, because initWithParent adds both the
    // backdrop and the sheet to it.
    if (!parent || !layer->initWithParent(parent)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

SettingLayer::~SettingLayer() = default;

// The height of the visible part of the sheet. buildSheet places the view, header and footer from
// this one value, so they stay joined at every screen shape.
float SettingLayer::WindowHeight() { return kWindowHeight * ScreenAspectRatio(); }

// The caption names what a press will do, not the present state: with push enabled it offers to
// disable it. PushLabelAfterToggle follows the same rule with a longer wording.
const char* SettingLayer::PushLabelOnOpening(bool pushEnabled) {
    return pushEnabled ? "プッシュを無効にする" : "プッシュを有効にする";
}

const char* SettingLayer::PushLabelAfterToggle(bool pushEnabled) {
    return pushEnabled ? "プッシュ通知を無効にする" : "プッシュ通知を有効にする";
}

bool SettingLayer::initWithParent(Node* parent) {
    if (!Layer::init()) return false;
    parentNode = parent;
    AdUtils::HideHeaderAd();

    // The dim backdrop goes on the HUD, under the sheet, and takes every touch.
    backdrop = CreateModalBackdrop();
    backdrop->runAction(FadeTo::create(kBackdropFadeSeconds, kBackdropOpacity));
    parent->addChild(backdrop, kBackdropZ);
    // Has to run before the slide below, since it may raise `restY`, the height at which the slide
    // ends.
    buildSheet();

    setPosition(Vec2(0, kStartY));
    runAction(MoveTo::create(kSlideSeconds, Vec2(0, restY)));
    howtoLayer = nullptr;
    storyListLayer = nullptr;
    parent->addChild(this, kSheetZ);

    SwallowTouchesUnder(backdrop);
    CloseOnBackKey(this, [this] { closeButtonCallback(nullptr); });

    Analytics::SendEvent("Setting", "Enter", "Setting", 1);
    // Needed for update, which notices that a sub-screen has closed; without it the sheet would
    // stay frozen after the first one.
    scheduleUpdate();
    return true;
}

void SettingLayer::buildSheet() {
    const float window = WindowHeight();

    auto* bg = Sprite::create("setting_bg.png");
    bg->setAnchorPoint(Vec2(0, 0));
    const Size bgSize = bg->getContentSize();
    const Vec2 mid(bgSize.width * 0.5f, bgSize.height * 0.5f);

    bgmSlider = MakeVolumeSlider(Vec2(mid.x + kSliderX, mid.y + kBgmSliderY), Sound()->GetBGMVolume());
    bgmSlider->addEventListener([this](Ref* sender, Slider::EventType e) { BgmSliderMoveEvent(sender, int(e)); });
    bg->addChild(bgmSlider, 1);
    seSlider = MakeVolumeSlider(Vec2(mid.x + kSliderX, mid.y + kSeSliderY), Sound()->GetSEVolume());
    seSlider->addEventListener([this](Ref* sender, Slider::EventType e) { SeSliderMoveEvent(sender, int(e)); });
    bg->addChild(seSlider, 1);

    auto* menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    menu->addItem(
        MakeRowButton("遊び方を見る", Vec2(mid.x, mid.y + kHowtoY), [this](Ref* r) { TutorialButtonCallback(r); }));
    menu->addItem(
        MakeRowButton("ストーリーを見る", Vec2(mid.x, mid.y + kStoryY), [this](Ref* r) { StoryButtonCallback(r); }));
    menu->addItem(
        MakeRowButton("友達に教える", Vec2(mid.x, mid.y + kShareY), [this](Ref* r) { ShareButtonCallback(r); }));
    menu->addItem(
        MakeRowButton("レビューを書く", Vec2(mid.x, mid.y + kReviewY), [this](Ref* r) { ReviewButtonCallback(r); }));
    menu->addItem(MakeRowButton(
        PushLabelOnOpening(Save()->getPusuStateEnable()), Vec2(mid.x, mid.y + kPushY),
        [this](Ref* r) { PushEnableButtonCallback(r); }, &pushLabel));
    bg->addChild(menu, 1);

    scrollView = ScrollView::create(Size(bgSize.width, window), bg);
    scrollView->setDirection(ScrollView::Direction::Vertical);
    scrollView->setBounceable(false);
    scrollView->setTouchEnabled(true);
    addChild(scrollView, 0);

    // Where the sheet is: the bar and the down mark over the window's right margin.
    scrollBar = DrawNode::create();
    addChild(scrollBar, 1);
    moreBelowMark = Sprite::create(kMoreBelowImage);
    moreBelowMark->runAction(RepeatForever::create(
        Sequence::create(FadeTo::create(kMarkPulseSeconds, kMarkDimOpacity), FadeTo::create(kMarkPulseSeconds, 255))));
    addChild(moreBelowMark, 1);
    scrollView->setScrollCallback([this](ScrollView*) { refreshScrollCue(); });

    // The desktop's page keys scroll by a row while the sheet is in use.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event*) {
        if (key == KeyCode::PageForward) scrollByRows(1);
        if (key == KeyCode::PageBack) scrollByRows(-1);
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(keys, this);

    header = Sprite::create("list_header_setting.png");
    Label* title = Label::createWithTTF("設定", kFontBlack, kTitleSize);
    title->setTextColor(kWhite);
    title->setPosition(Vec2(header->getContentSize().width * 0.5f, header->getContentSize().height * 0.5f));
    header->addChild(title, 1);
    addChild(header, 1);

    footer = Sprite::create("list_footer.png");
    const Size footerSize = footer->getContentSize();
    auto* close = MenuItemImage::create("close.png", "close_tap.png", [this](Ref* r) { closeButtonCallback(r); });
    close->setScale(kCloseScale);
    Menu* closeMenu = Menu::create({close});
    closeMenu->setPosition(Vec2(footerSize.width * 0.5f, footerSize.height * 0.5f));
    footer->addChild(closeMenu, 1);
    addChild(footer, 1);
    closeHalfHeight = close->getContentSize().height * kCloseScale * 0.5f;
    layoutSheet(true);
}

void SettingLayer::layoutSheet(bool opening) {
    const float window = WindowHeight();
    const float width = scrollView->getContainer()->getContentSize().width;
    // The same part of the sheet stays in view, as far as the new window allows.
    const float fromTop = opening ? 0 : scrollView->getContentOffset().y - scrollView->minContainerOffset().y;
    scrollView->setViewSize(Size(width, window));
    scrollView->setPosition(Vec2(-width * 0.5f, -window * 0.5f));
    const float top = scrollView->minContainerOffset().y;
    scrollView->setContentOffset(Vec2(0, std::min(top + fromTop, scrollView->maxContainerOffset().y)));
    moreBelowMark->setPosition(Vec2(kScrollBarX, -window * 0.5f + kMoreBelowMarkRise));
    header->setPosition(Vec2(0, window * 0.5f + header->getContentSize().height * 0.5f));
    footer->setPosition(Vec2(0, -window * 0.5f - footer->getContentSize().height * 0.5f));
    refreshScrollCue();

    // On a squarer screen the sheet rises until its close button clears the
    // footer banner (the banner stays up while the sheet is open).
    restY = kRestY;
    const float closeBottom = restY + footer->getPositionY() - closeHalfHeight;
    const float bannerTop = -Director::shared().getVisibleSize().height * 0.5f + kFooterBannerSpace;
    if (closeBottom < bannerTop) restY += bannerTop - closeBottom;
}

void SettingLayer::onVisibleSizeChanged(Size oldSize, Size newSize) {
    Layer::onVisibleSizeChanged(oldSize, newSize);
    layoutSheet(false);
    // At rest: to the new rest place (sliding in or out, the slide goes on).
    if (!closing && getNumberOfRunningActions() == 0) setPositionY(restY);
    // The sub-screens go to the screen's centre, which is known once the
    // layers around this sheet have been laid out too (they hear of the new
    // size after it): before the next frame is drawn.
    scheduleOnce(
        [this](float) {
            for (Node* screen : {static_cast<Node*>(howtoLayer), static_cast<Node*>(storyListLayer)})
                if (screen) placeSubScreen(screen);
        },
        0, "placeSubScreens");
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------

void SettingLayer::scrollByRows(int rows) {
    // Frozen under a sub-screen (which takes the page keys itself) and on the way out.
    if (closing || !scrollView->isTouchEnabled()) return;
    // The offset grows towards the sheet's end; it stays within the sheet.
    Vec2 target = scrollView->getContentOffset() + Vec2(0, kRowStep * float(rows));
    // With limits of -300 and 0, a step forward from -50 would reach 46 and is held at 0, so the
    // last step may be shorter than a row.
    target.y = std::max(scrollView->minContainerOffset().y, std::min(target.y, scrollView->maxContainerOffset().y));
    scrollView->setContentOffsetInDuration(target, kRowScrollSeconds);
}

void SettingLayer::refreshScrollCue() {
    const float window = scrollView->getViewSize().height;
    const float low = scrollView->minContainerOffset().y;   // the top of the sheet shows
    const float high = scrollView->maxContainerOffset().y;  // its end shows
    // Zero or less when the whole sheet fits into the window. The sheet then counts as exactly one
    // window high, and the thumb fills the track.
    const float range = high - low;
    const float sheetHeight = window + std::max(range, 0.0f);

    // The track runs from above the down mark to just under the header; the
    // thumb is the window's share of the sheet, at the window's place in it.
    const float trackBottom = kScrollBarFootGap;
    const float trackTop = window - kScrollBarEndGap;
    const float track = trackTop - trackBottom;
    // Take a window of 700 and a sheet of 1000: the track runs from 46 to 688, 642 long, and the
    // thumb gets 642 * 700 / 1000 = 449.4. The minimum keeps the thumb visible on a very long
    // sheet.
    const float thumb = std::max(kMinThumbLength, track * window / sheetHeight);
    // The scrolled share, 0 at the top and 1 at the end: with limits -300 and 0, an offset of -150
    // gives 0.5. The test avoids a division by zero when there is nothing to scroll.
    const float down = range > 0 ? (scrollView->getContentOffset().y - low) / range : 0.0f;
    // The thumb travels only the track length it does not fill. In the example above, half of 642
    // - 449.4 is 96.3, so its top is at 591.7; fully scrolled, its foot lands on the track's foot
    // at 46.
    thumbTop = trackTop - std::max(0.0f, std::min(down, 1.0f)) * (track - thumb);
    thumbBottom = thumbTop - thumb;

    // The values so far count from the window's lower edge, while the layer's origin is the
    // window's centre; y0 shifts between the two.
    const float y0 = -window * 0.5f;
    // The node keeps what was drawn before, so without clearing, each scroll step would leave
    // another thumb behind. The track is drawn first so that the thumb lies over it.
    scrollBar->clear();
    scrollBar->drawSolidRect(Vec2(kScrollBarX - kScrollBarHalfWidth, y0 + trackBottom),
                             Vec2(kScrollBarX + kScrollBarHalfWidth, y0 + trackTop), kScrollTrackColour);
    scrollBar->drawSolidRect(Vec2(kScrollBarX - kScrollBarHalfWidth, y0 + thumbBottom),
                             Vec2(kScrollBarX + kScrollBarHalfWidth, y0 + thumbTop), kScrollThumbColour);
    // Half a point short of the end counts as the end.
    moreBelowMark->setVisible(scrollView->getContentOffset().y < high - 0.5f);
}

// ---------------------------------------------------------------------------
// Sub-screens and per frame
// ---------------------------------------------------------------------------

void SettingLayer::setSheetActive(bool active) {
    // This flag also tells scrollByRows that the sheet is frozen, so the page keys stop together
    // with the touches.
    scrollView->setTouchEnabled(active);
    bgmSlider->setEnabled(active);
    seSlider->setEnabled(active);
}

void SettingLayer::addSubScreen(Node* screen) {
    addChild(screen, kSubScreenZ);
    placeSubScreen(screen);
}

void SettingLayer::placeSubScreen(Node* screen) {
    // The sub-screens lay themselves out around the centre of the screen.
    const Size visible = Director::shared().getVisibleSize();
    screen->setPosition(convertToNodeSpace(Vec2(visible.width * 0.5f, visible.height * 0.5f)));
}

void SettingLayer::TutorialButtonCallback(Ref*) {
    // Only one sub-screen may be open at a time. The pointers serve as the open state and are
    // cleared in update.
    if (howtoLayer || storyListLayer || closing) return;
    howtoLayer = HowtoLayer::create();
    // The sheet is frozen only after a successful create; otherwise no sub-screen would exist
    // whose closing could wake it again.
    if (!howtoLayer) return;
    addSubScreen(howtoLayer);
    setSheetActive(false);
    Sound()->PlaySE(SE_BUTTON);
}

void SettingLayer::StoryButtonCallback(Ref*) {
    if (howtoLayer || storyListLayer || closing) return;
    storyListLayer = StoryListLayer::create();
    if (!storyListLayer) return;
    addSubScreen(storyListLayer);
    setSheetActive(false);
    Sound()->PlaySE(SE_BUTTON);
}

void SettingLayer::update(float) {
    // A sub-screen only raises its `closed` flag and is removed here on a later frame. The pointer
    // is cleared at once, since the node may be gone after the removal and a null pointer lets the
    // buttons open the next screen.
    if (howtoLayer && howtoLayer->closed) {
        howtoLayer->removeFromParent();
        howtoLayer = nullptr;
        setSheetActive(true);
    }
    if (storyListLayer && storyListLayer->closed) {
        storyListLayer->removeFromParent();
        storyListLayer = nullptr;
        setSheetActive(true);
    }
}

// ---------------------------------------------------------------------------
// Volumes
// ---------------------------------------------------------------------------

// A volume is stored when the knob is let go: the store gets the finished
// choice once, not every step of the drag.
void SettingLayer::BgmSliderMoveEvent(Ref* sender, int event) {
    // Letting go saves and then leaves at the next test; a change of percentage skips the save and
    // sets the volume, so the player hears the drag as it happens.
    if (event == int(Slider::EventType::ON_SLIDEBALL_UP)) Sound()->SaveVolumes();
    if (event != int(Slider::EventType::ON_PERCENTAGE_CHANGED)) return;
    // The cast to float comes before the division, which could otherwise cut all but the full
    // volume to 0. Half of kMaxPercent gives 0.5.
    Sound()->SetBGMVolume(float(static_cast<Slider*>(sender)->getPercent()) / Slider::kMaxPercent);
}

// Works like the music slider but sets the effects volume. SaveVolumes is shared, so either
// release stores through the same call.
void SettingLayer::SeSliderMoveEvent(Ref* sender, int event) {
    if (event == int(Slider::EventType::ON_SLIDEBALL_UP)) Sound()->SaveVolumes();
    if (event != int(Slider::EventType::ON_PERCENTAGE_CHANGED)) return;
    Sound()->SetSEVolume(float(static_cast<Slider*>(sender)->getPercent()) / Slider::kMaxPercent);
}

// ---------------------------------------------------------------------------
// Share, review, push
// ---------------------------------------------------------------------------

void SettingLayer::ShareButtonCallback(Ref*) {
    if (closing) return;
    ShareUtils::ShowSelectServiceTypeDialog(kShareTitle, kShareServices, &SettingLayer::SelectShareServiceType_Seting);
    Sound()->PlaySE(SE_BUTTON);
}

void SettingLayer::SelectShareServiceType_Seting(const int& service) {
    // The total is read when the service has been chosen, not when the button was pressed. The
    // method is static and uses only the save data, so it does not need the sheet to be open
    // still.
    const std::string text = kShareHead + Utils()->toStringWithAddComma(Save()->GetTotalReturnMoney()) + kShareTail;
    ShareUtils::PostWithDialog(service, text, PlatformSettings::kMakerWebPageUrl, kShareImage, &SuccessPost, &FailPost,
                               &CancelPost);
}

void SettingLayer::ReviewButtonCallback(Ref*) {
    if (closing) return;
    ShareUtils::ShowMarketReview(PlatformSettings::kMakerWebPageUrl);
}

void SettingLayer::PushEnableButtonCallback(Ref*) {
    if (closing) return;
    // The new state is the opposite of the saved one. It goes to the platform, the save data and
    // the caption in turn, so all three must be kept in step.
    const bool enable = !Save()->getPusuStateEnable();
    ShareUtils::setPushRecieverEnable(enable);
    Save()->setPushStateEnable(enable);
    // Only switching off cancels notifications; switching on schedules none here.
    if (!enable) ShareUtils::CancelNotification();
    pushLabel->setString(PushLabelAfterToggle(enable));
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

void SettingLayer::closeButtonCallback(Ref*) {
    // One press closes; the sheet is on its way out after it.
    if (closing) return;
    // Set first, because the sheet stays on screen while it leaves; from here on the button, page
    // key and back key handlers return at once.
    closing = true;
    Sound()->SaveVolumes();  // also when a drag ended without its release
    setSheetActive(false);
    // A press during the opening would otherwise leave two fades working on the same opacity. The
    // sheet's own slide is stopped below for the same reason.
    backdrop->stopAllActions();
    // The backdrop belongs to the parent, not to the sheet, so it has to be removed separately.
    // Its fade of 0.4 seconds outlasts the slide of 0.3; if the slide became longer, the sheet
    // would vanish on the way.
    backdrop->runAction(Sequence::create(FadeTo::create(kBackdropFadeSeconds, 0), CallFunc::create([this] {
                                             backdrop->removeFromParent();
                                             // Must come last: it can release the layer, and
                                             // `backdrop` is read through it just before.
                                             removeFromParent();
                                         })));
    stopAllActions();
    runAction(MoveTo::create(kSlideSeconds, Vec2(0, kLeaveY)));
    // Undoes the HideHeaderAd of initWithParent.
    AdUtils::ShowHeaderAd(0);
    Sound()->PlaySE(SE_BUTTON);
}

// ---------------------------------------------------------------------------
// Post results
// ---------------------------------------------------------------------------

void SuccessPost(const int& service) {
    if (service == ShareUtils::kServiceFacebook) logInfo("Success Post Facebook");
    if (service == ShareUtils::kServiceLine) logInfo("Success Post LINE");
    if (service == ShareUtils::kServiceTwitter) logInfo("Success Post Twitter");
    ShareUtils::ShowAlert("投稿完了！", "シェアに成功しました！");
    // An unknown service code gives a null label: the player still sees the alert, but no
    // analytics event is sent.
    const char* label = service == ShareUtils::kServiceTwitter ? "twitter"
        : service == ShareUtils::kServiceLine                  ? "line"
        : service == ShareUtils::kServiceFacebook              ? "facebook"
                                                               : nullptr;
    if (label) Analytics::SendEvent("Setting", "share", label, 1);
}

// A failure is shown to the player but not counted in the analytics.
void FailPost(const int&) { ShareUtils::ShowAlert("投稿失敗", "投稿に失敗しました"); }

// Nothing to undo or report: the post handlers do not touch the sheet, which stays as it was.
void CancelPost(const int&) {}
