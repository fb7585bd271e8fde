// MovieAdEventLayer.cpp - the reward-video offer: the secretary slides in,
// the buttons rise, the offer is written with the amount in red, and the
// video's answer decides the outcome once.
#include "ui/MovieAdEventLayer.h"

#include <algorithm>

#include "engine/scene/action.h"
#include "engine/scene/sprite.h"
#include "engine/ui/menu.h"
#include "platform/AdUtils.h"
#include "platform/ShareUtils.h"
#include "state/Common.h"
#include "state/MapData.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "ui/BackKey.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"
#include "ui/TextWindow.h"

using namespace bf;

namespace {

// Yen of the money offer by the last owned territory.
const int kMoneyReward[kMapAreaCount] = {400000, 600000, 800000, 1200000, 3000000, 6000000};

const char* kMoneyTextHead = "動画を見ると軍資金";
const char* kYen = "￥";
const char* kMoneyTextTail = "の賄賂を受け取ることができます。";
const char* kCollectText = "動画を見ると、すぐに全員からお金を回収することができます。";

constexpr uint8_t kBackdropOpacity = 200;
constexpr float kBackdropFadeSeconds = 0.3f;
const Vec2 kCancelPos(-160, 0);
const Vec2 kWatchPos(160, 0);
const Vec2 kMenuStart(0, -650);
const Vec2 kMenuShown(0, -340);
constexpr float kMenuRiseSeconds = 0.8f;
constexpr float kMenuRiseRate = 0.4f;
const Vec2 kSecretaryStart(500, 60);
const Vec2 kSecretaryIn(150, 60);
constexpr float kSecretaryMoveSeconds = 0.5f;
constexpr float kSecretaryFadeSeconds = 1.0f;
const Vec2 kWindowPos(0, -200);
constexpr float kTypingSeconds = 0.05f;
// Bytes of each character before the yen sign (all of them are Japanese).
constexpr int kBytesPerCharacter = 3;
const Color3B kAmountRed(255, 0, 0);

SoundManager* Sound() { return Singleton<SoundManager>::GetInstance(); }

std::string Comma(long long v) { return Singleton<Common>::GetInstance()->toStringWithAddComma(v); }

}  // namespace

MovieAdEventLayer* MovieAdEventLayer::_mine = nullptr;

// `_mine` is set before initialisation; if that fails, the destructor run by `delete` clears it
// again.
MovieAdEventLayer* MovieAdEventLayer::create(int kind) {
    auto* layer = new MovieAdEventLayer();
    _mine = layer;
    if (!layer->initWithKind(kind)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

MovieAdEventLayer::~MovieAdEventLayer() {
    // A newer offer may have taken over `_mine`, and the end of an older one must not clear it.
    if (_mine == this) _mine = nullptr;
}

// Clamped to the table: area -1 pays 400000 like area 0, and area 9 pays 6000000 like area 5.
int MovieAdEventLayer::MoneyRewardFor(int area) { return kMoneyReward[std::max(0, std::min(area, kMapAreaCount - 1))]; }

// Areas 0 and 1 share the first picture, 2 and 3 the second, and everything from 4 up the third.
const char* MovieAdEventLayer::SecretaryPictureFor(int area) {
    if (area >= 4) return "secretary_03.png";
    if (area >= 2) return "secretary_02.png";
    return "secretary_01.png";
}

bool MovieAdEventLayer::initWithKind(int kind) {
    if (!Layer::init()) return false;
    AdUtils::HideHeaderAd();
    // Zero means the money offer; any other kind means collecting from everyone.
    collectOffer = kind;

    // The darkened screen, which takes every touch.
    Dimmer* backdrop = CreateModalBackdrop();
    backdrop->runAction(FadeTo::create(kBackdropFadeSeconds, kBackdropOpacity));
    addChild(backdrop, 0);
    // The listener belongs to the backdrop at z 0, so the buttons at z 2, drawn above it, still
    // get their touches first.
    SwallowTouchesUnder(backdrop);
    // Back passes a null sender, so buttonNoCallback must not use its argument.
    CloseOnBackKey(this, [this] { buttonNoCallback(nullptr); });

    auto* cancel = MenuItemImage::create("button_cancel.png", "button_cancel_tap.png",
                                         [this](Ref* sender) { buttonNoCallback(sender); });
    cancel->setPosition(kCancelPos);
    watchButton = MenuItemImage::create("button_watch.png", "button_watch_tap.png",
                                        [this](Ref* sender) { buttonYesCallback(sender); });
    watchButton->setPosition(kWatchPos);
    // Until the tutorial is finished the watch button is inert, and the offer can only be
    // cancelled.
    watchButton->setEnabled(Singleton<SaveData>::GetInstance()->GetTutorialType() == TUTORIAL_FINISHED);
    // On a squarer screen the buttons stop above the footer banner and the
    // secretary and her window move up with them.
    rowHalfHeight = cancel->getContentSize().height * 0.5f;
    raise = ButtonRowRaise(kMenuShown.y, rowHalfHeight);
    buttonMenu = Menu::create({cancel, watchButton});
    // The row waits at its low starting place until showOffer() lifts it.
    buttonMenu->setPosition(kMenuStart);
    addChild(buttonMenu, 2);

    areaIndex = MapData::GetCurrentArea();
    // The amount is fixed once here, so the sum written in the offer is the sum granted after the
    // video.
    moneyAmount = MoneyRewardFor(areaIndex);
    secretaryPicture = SecretaryPictureFor(areaIndex);
    secretary = Sprite::create(secretaryPicture);
    secretary->setPosition(kSecretaryStart + Vec2(0, raise));
    secretary->setOpacity(0);
    // The slide takes 0.5 s and the fade 1 s, both starting together. showOffer() follows the
    // fade, so the text and buttons come about a second after opening, when she already stands in
    // place.
    secretary->runAction(Spawn::create(
        MoveTo::create(kSecretaryMoveSeconds, kSecretaryIn + Vec2(0, raise)),
        Sequence::create(FadeIn::create(kSecretaryFadeSeconds), CallFunc::create([this] { showOffer(); }))));
    // A new screen size: the secretary (once in) and her window rise with the buttons' row again.
    const float half = rowHalfHeight;
    // Only the height is set, so a resize during the slide leaves her horizontal movement alone.
    secretary->setRelayout(
        [half](Node* self) { self->setPositionY(kSecretaryIn.y + ButtonRowRaise(kMenuShown.y, half)); });
    addChild(secretary, 0);

    // Created empty; showOffer() supplies the text.
    window = TextWindow::create("", kTypingSeconds);
    window->setPosition(kWindowPos + Vec2(0, raise));
    KeepRaisedWithButtonRow(window, kWindowPos.y, kMenuShown.y, rowHalfHeight);
    addChild(window, 1);
    reward = 0;
    finished = false;
    return true;
}

void MovieAdEventLayer::showOffer() {
    // An offer cancelled while the secretary was still coming stays cancelled.
    if (finished) return;
    offerShown = true;
    RiseAboveFooterBanner(
        buttonMenu, rowHalfHeight,
        Ease::create(EaseKind::Out, MoveTo::create(kMenuRiseSeconds, kMenuShown + Vec2(0, raise)), kMenuRiseRate));
    KeepButtonRowPlace(buttonMenu, kMenuShown.y, rowHalfHeight);
    if (collectOffer != 0) {
        // From here `reward` holds what is on offer, not what was earned. It becomes the outcome
        // only when finish() overwrites it and sets `finished`.
        reward = kRewardCollectAll;
        window->SetNextText(kCollectText);
        return;
    }
    reward = moneyAmount;
    const std::string amount = Comma(moneyAmount);
    const std::string text = std::string(kMoneyTextHead) + kYen + amount + kMoneyTextTail;
    window->SetNextText(text);
    // find() returns a byte offset, while the colour range counts characters. The head has 9
    // characters of 3 bytes, so the yen sign is at byte 27 and character 9. With "400,000", 7
    // characters long, the range is 9 to 16, and 16 is the last digit. A head text containing
    // ASCII would break this division.
    const int start = int(text.find(kYen)) / kBytesPerCharacter;
    window->SetChangeTextColor(start, start + int(amount.size()), kAmountRed);
}

// The first result wins: later calls change nothing and return false, so a late cancel cannot
// replace a granted reward.
bool MovieAdEventLayer::finish(int result) {
    if (finished) return false;
    reward = result;
    finished = true;
    return true;
}

// The button sound plays even when the press is then ignored.
void MovieAdEventLayer::buttonNoCallback(Ref*) {
    Sound()->PlaySE(SE_BUTTON);
    // While the video plays, only its own answer ends the offer.
    if (waitingForVideo) return;
    finish(kRewardNone);
}

void MovieAdEventLayer::buttonYesCallback(Ref*) {
    Sound()->PlaySE(SE_BUTTON);
    // A second press during the video would otherwise request another one.
    if (finished || waitingForVideo) return;
    if (AdUtils::isMovieAdReady()) {
        // Set before the video is requested, so that an answer arriving during the call finds the
        // flag set and clears it.
        waitingForVideo = true;
        // Music and button sound stay paused until movieAdFinishCallback() resumes them.
        Sound()->PauseBGM();
        Sound()->PauseSE(SE_BUTTON);
        AdUtils::ShowMovieAd(&MovieAdEventLayer::movieAdFinishCallback);
        return;
    }
    // With no video ready, an alert says so and the offer ends without a reward; it is not left
    // open for another try.
    ShareUtils::ShowAlert("通信エラー", "動画が準備できませんでした。");
    finish(kRewardNone);
}

// The callback is a plain static function without a layer argument, so it finds its offer through
// `_mine`, which is null once that layer is destroyed.
void MovieAdEventLayer::movieAdFinishCallback(bool watched) {
    MovieAdEventLayer* layer = _mine;
    // No offer, or one that is over: the answer is stale.
    if (!layer || layer->finished) return;
    layer->waitingForVideo = false;
    Sound()->ResumeBGM();
    Sound()->ResumeSE(SE_BUTTON);
    // A video that was not watched to the end closes the offer with no reward, just as cancelling
    // does.
    if (!watched) {
        ShareUtils::ShowAlert("視聴未完了", "動画の視聴が完了できませんでした");
        layer->finish(kRewardNone);
    } else if (layer->collectOffer != 0) {
        ShareUtils::ShowAlert("視聴完了", "全員から回収できるようになりました");
        layer->finish(kRewardCollectAll);
    } else {
        ShareUtils::ShowAlert("視聴完了", "軍資金" + std::string(kYen) + Comma(layer->moneyAmount) + "を獲得しました!");
        // Only the outcome is recorded here; the money itself is not added to the player's funds
        // by this call.
        layer->finish(layer->moneyAmount);
    }
}
