// Popup_MapBuy.cpp - the purchase, investment and ending offers.
#include "territory/Popup_MapBuy.h"

#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "state/Common.h"
#include "state/GameLook.h"
#include "state/Models.h"
#include "state/SoundManager.h"
#include "territory/MapContents.h"
#include "ui/CaptionedButton.h"

using namespace bf;

namespace {

// Builds the offer for one index and reports a single answer. The stored level picks the view: a
// purchase for an unowned territory or the ending, an investment for an owned one. The view also
// sets the confirm caption, so the buttons are added after it. No money or level changes here:
// closing passes on whether the player accepted, and the opener acts on that. The static _mine
// points at the pop-up built last, and the confirm path goes through it.
const Color4B kShadowGrey(166, 166, 166, 255);
const Color4B kPriceColor(166, 55, 57, 255);
const Color4B kReturnOrange(255, 127, 0, 255);
const Color4B kConfirmText(255, 200, 255, 255);
const Color4B kConfirmOutline(255, 100, 255, 255);
// Size of the captions on the two buttons.
constexpr float kCaptionSize = 32;
const Color4B kCancelText(200, 200, 200, 255);

std::string Yen(long long amount) { return "￥" + Utils()->toStringWithAddComma(amount); }

Label* MakeLabel(const std::string& text, const char* font, float size, Vec2 anchor, Vec2 position,
                 TextHAlignment align, TextVAlignment valign, Size box = Size(0, 0)) {
    Label* label = Label::createWithTTF(text, font, size, box, align, valign);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

}  // namespace

// The pointer is not owning. A newer pop-up takes it over in initWithIndex, and the destructor
// clears it only if it still points at the object being destroyed.
Popup_MapBuy* Popup_MapBuy::_mine = nullptr;

Popup_MapBuy* Popup_MapBuy::create(int index) {
    auto* popup = new Popup_MapBuy();
    if (!popup->initWithIndex(index)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

Popup_MapBuy::~Popup_MapBuy() {
    if (_mine == this) _mine = nullptr;
}

bool Popup_MapBuy::initWithIndex(int index) {
    // The index is used unchecked for the price, return and area tables later on, so anything
    // outside them is refused here. The ending index is valid but has no level, hence its own
    // branch below.
    if (index < 0 || index > kEndingIndex) return false;
    if (!Popup::init()) return false;
    _mine = this;
    m_Index = index;
    m_Answered = false;

    if (index == kEndingIndex) {
        addPurchaseView(true);
    } else {
        // Level 0 means not owned and gives the purchase view; level 3, for example, gives the
        // investment view.
        const int level = Singleton<MapData>::GetInstance()->GetMapLevel(index);
        if (level <= 0)
            addPurchaseView(false);
        else
            addInvestmentView(level);
    }
    // Has to come after the view, which fills m_ConfirmText; before it the confirm button would
    // have no caption.
    addButtons();
    return true;
}

void Popup_MapBuy::addPurchaseView(bool ending) {
    // The name of an unowned territory stays hidden, and the icon below is the general one for the
    // same reason.
    Label* title = MakeLabel(ending ? "【エンディング】" : "【????????】", kFontBlack, 42, Vec2(0, 1), Vec2(-100, 200),
                             TextHAlignment::Left, TextVAlignment::Top);
    title->setTextColor(kBlack);
    title->enableShadow(kShadowGrey, Size(2, -4), 2);
    content->addChild(title);

    auto* icon = Sprite::create(MAP_AREA_TABLE[kMapAreaAll].icon);
    icon->setPosition(Vec2(-180, 100));
    content->addChild(icon);

    // The fixed box wraps the text at a width of 320; at a line height of 22 its height of 92
    // holds four lines.
    Label* text = MakeLabel("???????", kFontBold, 20, Vec2(0, 1), Vec2(-80, 140), TextHAlignment::Left,
                            TextVAlignment::Top, Size(320, 92));
    text->setTextColor(kBlack);
    text->setLineHeight(22);
    content->addChild(text);

    Label* price = MakeLabel(Yen(kPrice[m_Index]), kFontBlack, 42, Vec2(0, 0.5f), Vec2(-90, 30), TextHAlignment::Left,
                             TextVAlignment::Center);
    price->setTextColor(kPriceColor);
    content->addChild(price);

    m_ConfirmText = ending ? "エンディングを見に行く" : "このシマを買い上げる";
}

void Popup_MapBuy::addInvestmentView(int level) {
    // Capped so that the return table is not read past its last column: level 9 gives 10, and
    // level 10 stays at 10, where both amounts shown are the same.
    const int next = level < MapContents::kMaxLevel ? level + 1 : MapContents::kMaxLevel;
    Label* title = MakeLabel(std::string("【") + MAP_AREA_TABLE[m_Index].name + " Lv." + std::to_string(level) + "】",
                             kFontBlack, 42, Vec2(0, 1), Vec2(-100, 200), TextHAlignment::Left, TextVAlignment::Top);
    title->setTextColor(kBlack);
    title->enableShadow(kShadowGrey, Size(2, -4), 2);
    content->addChild(title);

    auto* icon = Sprite::create(MAP_AREA_TABLE[m_Index].icon);
    icon->setPosition(Vec2(-180, 100));
    content->addChild(icon);

    // The upper amount is today's return, the one below the arrow the return after investing. For
    // territory 0 at level 3 these are 140000 and 200000.
    Label* now = MakeLabel(Yen(MapContents::kReturn[m_Index][level]) + "/24時間", kFontBold, 30, Vec2(0, 0.5f),
                           Vec2(-80, 110), TextHAlignment::Left, TextVAlignment::Center);
    now->setTextColor(kReturnOrange);
    content->addChild(now);

    Label* after = MakeLabel(Yen(MapContents::kReturn[m_Index][next]) + "/24時間", kFontBlack, 30, Vec2(0, 0.5f),
                             Vec2(-80, 35), TextHAlignment::Left, TextVAlignment::Center);
    after->setTextColor(kReturnOrange);
    content->addChild(after);

    auto* arrow = Sprite::create("triangle.png");
    arrow->setPosition(Vec2(30, 72));
    arrow->setScale(0.8f);
    content->addChild(arrow);

    // InvestCost takes the present level, not the next one; passing the next would quote the price
    // of a later step.
    m_ConfirmText = Yen(MapContents::InvestCost(m_Index, level)) + "を投資";
}

void Popup_MapBuy::addButtons() {
    Menu* confirmMenu = MakeCaptionedButton("button_positive.png", "button_positive_tap.png",
                                            {m_ConfirmText, kCaptionSize, kConfirmText, kConfirmOutline},
                                            [this] { positivePushCalback(nullptr); });
    confirmMenu->setPosition(Vec2(0, -50));
    content->addChild(confirmMenu, 1);

    Menu* cancelMenu = MakeCaptionedButton("button_negative.png", "button_negative_tap.png",
                                           {"キャンセル", kCaptionSize, kCancelText, kBlack},
                                           [this] { negativePushCallback(nullptr); });
    cancelMenu->setPosition(Vec2(0, -150));
    content->addChild(cancelMenu, 1);
}

void Popup_MapBuy::positivePushCalback(Ref*) {
    // Any answer of 1 or more means accepted. The repeat check sits in checkBuyMapCallback, so a
    // further tap still plays the sound but changes nothing.
    checkBuyMapCallback(1);
    PlaySE(SE_BUTTON);
}

void Popup_MapBuy::negativePushCallback(Ref*) {
    // One answer per pop-up: a second tap during the closing changes nothing.
    if (m_Answered) return;
    // Set before closing starts. Both buttons share the flag, so the first tap decides: a confirm
    // after a cancel is ignored, and the other way round.
    m_Answered = true;
    Close(false);
    PlaySE(SE_BUTTON);
}

void Popup_MapBuy::checkBuyMapCallback(int answer) {
    // Acts on the pop-up built last and not on this object. Nothing happens when there is none,
    // when the answer is below 1, or when one has already been given.
    if (!_mine || answer < 1 || _mine->m_Answered) return;
    _mine->m_Answered = true;
    _mine->Close(true);
}
