// Popup_ClearShare.cpp - the territory-cleared pop-up: panel, bonus text, the
// share flow and its answers.
#include "office/Popup_ClearShare.h"

#include <algorithm>
#include <string>

#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "platform/PlatformSettings.h"
#include "platform/ShareUtils.h"
#include "state/Common.h"
#include "state/GameLook.h"
#include "state/MapData.h"
#include "state/SoundManager.h"
#include "ui/CaptionedButton.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {

// Builds the pop-up that offers a cash bonus for sharing a newly reached territory, and handles
// the answers to that share. The territory index picks a table row giving the picture, the posted
// image and the bonus. The get-money button opens the service chooser, whose answer opens the post
// dialog, whose answer in turn pays and closes, just closes, or changes nothing. Those answers
// arrive in static functions that carry no object, so they find their pop-up through `_mine`,
// which `create` sets and the destructor clears.
struct SHARE_ROW {
    const char* picture;
    const char* postedImage;
    int bonus;
};

// Index 0 (秋葉原) is never celebrated; its row keeps the tables whole.
const SHARE_ROW kShareRows[kMapAreaCount] = {
    {"share_akihabara.png", "zor_twitter_ikebukuro.jpg", 0},
    {"share_ikebukuro.png", "zor_twitter_ikebukuro.jpg", 500000},
    {"share_shibuya.png", "zor_twitter_shibuya.jpg", 1500000},
    {"share_shinjuku.png", "zor_twitter_shinjuku.jpg", 5000000},
    {"share_ginza.png", "zor_twitter_ginza.jpg", 10000000},
    {"share_roppongi.png", "zor_twitter_roppongi.jpg", 15000000},
};

constexpr float kTextSize = 24;
constexpr float kTextLineHeight = 28;
constexpr float kCancelSize = 32;
const Vec2 kPicturePos(0, 150);
const Vec2 kRibbonPos(0, 28);
const Vec2 kTextPos(0, 15);
const Vec2 kGetMoneyPos(0, -130);
const Vec2 kCancelPos(0, -220);
const Color4B kCancelColor(200, 200, 200, 255);

const char* kChooserTitle = "友達に自慢しよう！";
constexpr int kShareServices = 5;
const char* kPostTail =
    "までシマを拡大完了！弱い奴らに金を貸して成り上がれ！ブラスファーン体験シミュレーションゲーム「ブラスファーン〜"
    "brassfern〜」#brassfern";

// Clamps instead of failing: a negative index reads row 0 and one past the end reads the last row,
// so the static lookups accept any int.
const SHARE_ROW& Row(int index) { return kShareRows[std::max(0, std::min(index, kMapAreaCount - 1))]; }

std::string Comma(long long v) { return Singleton<Common>::GetInstance()->toStringWithAddComma(v); }

// The live pop-up that may still act on an answer, or null.
Popup_ClearShare* Answerable() {
    // A closing pop-up still exists and is still in `_mine`, so the pointer alone is not enough to
    // accept an answer.
    Popup_ClearShare* p = Popup_ClearShare::_mine;
    return p && !p->isClosing() ? p : nullptr;
}

}  // namespace

Popup_ClearShare* Popup_ClearShare::_mine = nullptr;

Popup_ClearShare* Popup_ClearShare::create(int index, UILayer* hud) {
    auto* popup = new Popup_ClearShare();
    // Set before init; if init fails, the delete below runs the destructor, which clears it again.
    _mine = popup;
    if (!popup->initWithIndex(index, hud)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

Popup_ClearShare::~Popup_ClearShare() {
    // Clears the pointer only if it is still ours, since a later `create` may already have put a
    // newer pop-up there.
    if (_mine == this) _mine = nullptr;
    // A LINE post still waiting for the foreground must not pay a pop-up that is gone.
    ShareUtils::ResetShare();
}

int Popup_ClearShare::BonusFor(int i) { return Row(i).bonus; }
const char* Popup_ClearShare::PictureFor(int i) { return Row(i).picture; }
const char* Popup_ClearShare::PostedImageFor(int i) { return Row(i).postedImage; }

std::string Popup_ClearShare::PostTextFor(int i) {
    // Reads a different table from `Row`, so it needs its own clamp.
    return std::string(MAP_AREA_TABLE[std::max(0, std::min(i, kMapAreaCount - 1))].name) + kPostTail;
}

bool Popup_ClearShare::initWithIndex(int i, UILayer* h) {
    if (!Popup::init()) return false;
    // Stored clamped, so the panel, the post and the payment all use the same row.
    index = std::max(0, std::min(i, kMapAreaCount - 1));
    hud = h;

    content->addChild(Sprite::create("territory_popup_bg.png"));
    Sprite* picture = Sprite::create(PictureFor(index));
    picture->setPosition(kPicturePos);
    content->addChild(picture);
    // The sheet is blank; this pop-up's own ribbon lies under its picture.
    Sprite* ribbon = Sprite::create("ribbon_expansion.png");
    ribbon->setPosition(kRibbonPos);
    content->addChild(ribbon);

    // The amount shown comes from the same lookup that `successPost` pays from; index 2 promises
    // and pays 1500000.
    AddMessage("シマ拡大おめでとうございます！友達に自慢して\n軍資金￥" + Comma(BonusFor(index)) +
                   "をGETして、\nスタートダッシュです！",
               kTextSize, kTextLineHeight, kTextPos);

    auto* getMoney =
        MenuItemImage::create("getmoney.png", "getmoney_tap.png", [this](Ref* r) { positivePushCalback(r); });
    Menu* getMoneyMenu = Menu::create({getMoney});
    getMoneyMenu->setPosition(kGetMoneyPos);
    content->addChild(getMoneyMenu, 1);

    Menu* cancelMenu = MakeCaptionedButton("button_negative.png", "button_negative_tap.png",
                                           {"キャンセル", kCancelSize, kCancelColor, kBlack},
                                           [this] { negativePushCallback(nullptr); });
    cancelMenu->setPosition(kCancelPos);
    content->addChild(cancelMenu, 1);
    return true;
}

void Popup_ClearShare::positivePushCalback(Ref*) {
    // The button can still be tapped while the pop-up closes; a late tap must not open the
    // chooser.
    if (isClosing()) return;
    ShareUtils::ShowSelectServiceTypeDialog(kChooserTitle, kShareServices, &Popup_ClearShare::selectServiceCalllback);
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_BUTTON);
}

void Popup_ClearShare::negativePushCallback(Ref*) {
    if (isClosing()) return;
    Close(false);
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_BUTTON);
}

void Popup_ClearShare::selectServiceCalllback(const int& service) {
    // Looked up afresh, because the pop-up may have closed or gone while the chooser was open.
    Popup_ClearShare* p = Answerable();
    if (!p) return;
    ShareUtils::PostWithDialog(service, PostTextFor(p->index), PlatformSettings::kMakerWebPageUrl,
                               PostedImageFor(p->index), &Popup_ClearShare::successPost, &Popup_ClearShare::faliedPost,
                               &Popup_ClearShare::cancelPost);
}

void Popup_ClearShare::successPost(const int&) {
    Popup_ClearShare* p = Answerable();
    if (!p || p->bonusPaid) return;
    // Marked before the alert and the payment, so a repeated success answer stops at the check
    // above and cannot pay twice.
    p->bonusPaid = true;
    const int bonus = BonusFor(p->index);
    ShareUtils::ShowAlert("宣伝完了！", "軍資金￥" + Comma(bonus) + "を獲得しました!");
    if (p->hud) p->hud->SetReturnMoney(bonus);
    p->Close(true);
}

void Popup_ClearShare::faliedPost(const int&) {
    if (Popup_ClearShare* p = Answerable()) p->Close(false);
}

// Neither closes nor marks the bonus as paid, so the player can press the get-money button again.
void Popup_ClearShare::cancelPost(const int&) {}
