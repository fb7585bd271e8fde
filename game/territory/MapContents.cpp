// MapContents.cpp - a territory panel: its layout, the daily-return rule,
// collecting and investing.
#include "territory/MapContents.h"

#include <ctime>

#include "engine/core/clock.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "platform/ShareUtils.h"
#include "state/Common.h"
#include "state/GameLook.h"
#include "state/Models.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "territory/Popup_MapBuy.h"
#include "ui/CustomSprite.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {

const Color3B kGrey(166, 166, 166);
// The rim of the grey return label (see UpdateTimer).
const Color4B kCollectedRimColor(84, 76, 70, 255);
constexpr int kCollectedRim = 2;
const Color4B kReturnTextColor(166, 55, 57, 255);
// UpdateTimer switches the return label between this orange, when a return can be collected, and
// grey. kReturnTextColor is only the label's starting colour and is replaced before buildOwned
// ends.
const Color4B kReturnDueColor(255, 127, 0, 255);
// Row of the locked-panel veil: the full-screen "none.png" squeezed to one row.
const Vec2 kLockedVeilScale(1.0f, 0.155f);
// Out of 255, so the black veil covers a locked row at about 78 percent.
constexpr uint8_t kLockedVeilOpacity = 200;
// Z-order of an investment pop-up on the list.
constexpr int kZPopup = 3;
// Seconds between two checks of the return's availability.
constexpr float kTimerInterval = 0.1f;

MapData* Map() { return Singleton<MapData>::GetInstance(); }

std::string Yen(long long amount) { return "￥" + Utils()->toStringWithAddComma(amount); }

// The local calendar fields the return rule compares.
struct CalendarDay {
    int hour, day, month, year;
};
// Splits an epoch time in the device's local time zone, so the day changes at local midnight. The
// month counts from 0 and the year from 1900; both stay raw because IsReturnAvailable only
// compares them with each other.
CalendarDay LocalDay(int64_t epoch) {
    const std::time_t t = std::time_t(epoch);
    std::tm fields{};
    localtime_r(&t, &fields);
    return {fields.tm_hour, fields.tm_mday, fields.tm_mon, fields.tm_year};
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

int MapContents::InvestCost(int index, int level) {
    if (index < 0 || index >= kMapAreaCount || level < 0 || level >= kMaxLevel) return 0;
    // An upgrade costs half the return of the level being bought, with the fraction cut off: a
    // next-level return of 1001 would cost 500. The bounds check above keeps level + 1 at
    // kMaxLevel or below, and invalid input yields 0.
    return int(0.5 * kReturn[index][level + 1]);
}

// Decides whether a return can be collected at `now` when the last one was taken at `last`. The
// first collection of a new local day is open at any hour; a second one on the same day opens at
// kSecondReturnHour, provided the earlier one was taken before that hour. Missed days do not add
// up, since the answer is only yes or no.
bool MapContents::IsReturnAvailable(int64_t now, int64_t last) {
    // A wall clock set back before the last collection would otherwise read as
    // an earlier day and pay again; the return waits until the clock has
    // passed that collection.
    if (now < last) return false;
    const CalendarDay n = LocalDay(now);
    const CalendarDay l = LocalDay(last);
    // Testing the fields separately works only because now >= last was established above. From 31
    // January to 1 February the day drops but the month rises, and from 31 December to 1 January
    // only the year rises; each case still counts as a later date.
    if (n.day > l.day) return true;
    if (n.month > l.month) return true;
    if (n.year > l.year) return true;
    return n.day == l.day && l.hour < kSecondReturnHour && n.hour >= kSecondReturnHour;
}

std::string MapContents::TitleFor(int index, int level) {
    // Level 0 returns before the table is read, so a locked area's name never reaches the screen.
    if (level <= 0) return "【????????】";
    const std::string name = MAP_AREA_TABLE[index].name;
    if (level >= kMaxLevel) return "【" + name + " Lv.MAX】";
    return "【" + name + " Lv." + std::to_string(level) + "】";
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

MapContents* MapContents::create(Node* list, UILayer* hud, int index) {
    auto* panel = new MapContents();
    if (!panel->initWithList(list, hud, index)) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

// Chooses the owned or locked layout once, from the level stored at this moment. returnCollected
// and invested start false here and turn true after a successful collection or investment.
bool MapContents::initWithList(Node* list, UILayer* hud, int index) {
    if (!Layer::init()) return false;
    m_List = list;
    m_Hud = hud;
    m_Index = index;
    m_Popup = nullptr;
    returnCollected = invested = false;

    auto* base = Sprite::create("map_base.png");
    base->setPosition(Vec2(0, 0));
    addChild(base);
    // The panel's origin is the centre of its row (the list places it so).
    setContentSize(base->getContentSize());

    if (index != kMapAreaCount - 1) {
        auto* border = Sprite::create("list_border.png");
        // Positions count from the row's centre, so minus half the height puts the line on the
        // lower edge. The last area gets none, as no row follows it.
        border->setPosition(Vec2(0, -base->getContentSize().height * 0.5f));
        addChild(border);
    }

    // An index past the last area counts as level 0 and gets the locked layout without asking
    // MapData.
    const int level = index < kMapAreaCount ? Map()->GetMapLevel(index) : 0;
    if (level >= 1)
        buildOwned(level);
    else
        buildLocked();
    scheduleUpdate();
    return true;
}

void MapContents::buildOwned(int level) {
    auto* icon = Sprite::create(MAP_AREA_TABLE[m_Index].icon);
    icon->setPosition(Vec2(-210, 0));
    addChild(icon);

    m_TitleLabel = Label::createWithTTF(TitleFor(m_Index, level), kFontBlack, 40, Size(0, 0), TextHAlignment::Left,
                                        TextVAlignment::Top);
    m_TitleLabel->setAnchorPoint(Vec2(0, 1));
    m_TitleLabel->setTextColor(kBlack);
    m_TitleLabel->enableShadow(Color4B(kGrey), Size(2, -4), 2);
    m_TitleLabel->setPosition(Vec2(-130, 85));
    addChild(m_TitleLabel);

    m_InvestButton = MenuItemImage::create("invest.png", "invest_tap.png", [this](Ref*) { pushCallback(); });
    m_InvestMenu = Menu::create({m_InvestButton});
    m_InvestMenu->setPosition(Vec2(140, -45));
    addChild(m_InvestMenu, 1);

    m_ReturnButton = MenuItemImage::create("return.png", "return_tap.png", "return_disable.png",
                                           [this](Ref*) { returnPushCallback(); });
    auto* returnMenu = Menu::create({m_ReturnButton});
    returnMenu->setPosition(Vec2(245, -45));
    addChild(returnMenu, 1);

    m_ReturnLabel = Label::createWithTTF("", kFontBold, 24, Size(0, 0), TextHAlignment::Left, TextVAlignment::Center);
    m_ReturnLabel->setAnchorPoint(Vec2(0, 0.5f));
    m_ReturnLabel->setTextColor(kReturnTextColor);
    m_ReturnLabel->setLineHeight(24);
    m_ReturnLabel->setPosition(Vec2(-115, 18));
    addChild(m_ReturnLabel);
    showReturnText(level);

    if (m_Hud && m_Index == m_Hud->GetCurrentArea()) {
        auto* marker = Sprite::create("now_map.png");
        marker->setPosition(Vec2(icon->getContentSize().width * 0.5f, 25));
        icon->addChild(marker);
    }

    // Investing is greyed out while the area before this one is still locked. This test comes
    // first, so such a panel keeps a visible but disabled button even at the top level.
    if (m_Index > 0 && Map()->GetMapLevel(m_Index - 1) == 0) {
        m_InvestMenu->setEnabled(false);
        m_InvestMenu->setColor(kGrey);
    } else if (level >= kMaxLevel) {
        m_InvestMenu->setVisible(false);
    }
    // Sets the button and label at once; otherwise they would show their initial look until the
    // first timer tick.
    UpdateTimer(0);
    schedule([this](float dt) { UpdateTimer(dt); }, kTimerInterval, "UpdateTimer");
}

void MapContents::buildLocked() {
    auto* icon = Sprite::create(MAP_AREA_TABLE[kMapAreaAll].icon);
    icon->setPosition(Vec2(-210, 0));
    addChild(icon);

    m_TitleLabel = Label::createWithTTF(TitleFor(m_Index, 0), kFontBlack, 36, Size(0, 0), TextHAlignment::Left,
                                        TextVAlignment::Top);
    m_TitleLabel->setAnchorPoint(Vec2(0, 1));
    m_TitleLabel->setTextColor(kBlack);
    m_TitleLabel->enableShadow(Color4B(kGrey), Size(2, -4), 2);
    m_TitleLabel->setPosition(Vec2(-130, 85));
    addChild(m_TitleLabel);

    m_LockedText =
        Label::createWithTTF("?????????", kFontBold, 20, Size(400, 92), TextHAlignment::Left, TextVAlignment::Top);
    m_LockedText->setAnchorPoint(Vec2(0, 1));
    m_LockedText->setTextColor(kBlack);
    m_LockedText->setLineHeight(22);
    m_LockedText->setPosition(Vec2(-120, 35));
    addChild(m_LockedText);

    if (CustomSprite* veil = CustomSprite::create("none.png", this, Vec2(0, 0), kLockedVeilScale)) {
        veil->setColor(Color3B::black());
        veil->setOpacity(kLockedVeilOpacity);
    }
}

void MapContents::showReturnText(int level) { m_ReturnLabel->setString(Yen(kReturn[m_Index][level]) + " : 毎日 17時"); }

// ---------------------------------------------------------------------------
// The daily return
// ---------------------------------------------------------------------------

void MapContents::UpdateTimer(float) {
    // Locked panels build no return button, so there is nothing to refresh for them.
    if (!m_ReturnButton || Map()->GetMapLevel(m_Index) < 1) return;
    const bool due = IsReturnAvailable(clock::now(), Map()->GetLastReturnTime(m_Index));
    // Checked again on each tick, so a panel left open enables its button by itself when the hour
    // or the day turns.
    m_ReturnButton->setEnabled(due);
    m_ReturnLabel->setTextColor(due ? kReturnDueColor : Color4B(kGrey));
    // The grey of a return already collected is faint on the cream panel: a
    // dark rim keeps it readable (still plainly not the orange of one due).
    if (!due && !m_ReturnLabel->isOutlineEnabled()) m_ReturnLabel->enableOutline(kCollectedRimColor, kCollectedRim);
    // The outline state is tested first so that the label changes only on a switch between due and
    // collected, not ten times a second.
    if (due && m_ReturnLabel->isOutlineEnabled()) m_ReturnLabel->disableOutline();
}

void MapContents::returnPushCallback() {
    const int level = Map()->GetMapLevel(m_Index);
    // Without a HUD there is nowhere to pay the money, so the collection time must stay untouched
    // too.
    if (!m_Hud || level < 1) return;
    // A tap between two timer ticks must not pay twice.
    const int64_t now = clock::now();
    if (!IsReturnAvailable(now, Map()->GetLastReturnTime(m_Index))) return;
    // The level is read at the tap, so investing before collecting pays the waiting return at the
    // new level's rate.
    const int amount = kReturn[m_Index][level];
    {
        // One commit: the collection time, the money and the totals together.
        bf::Store::Transaction action;
        Map()->SetLastReturnTime(m_Index, now);
        SaveData* save = Save();
        save->AddTotalReturnNum(1);
        m_Hud->FinishReturnMoneyAnime();
        m_Hud->MakeMoneyLabel(m_Hud->GetFunds() + amount);
        save->AddTotalReturnMoney(amount);
    }
    returnCollected = true;
    // Disables the button right away instead of at the next tick.
    UpdateTimer(0);
}

// ---------------------------------------------------------------------------
// Investing
// ---------------------------------------------------------------------------

void MapContents::pushCallback() {
    // One pop-up at a time: while m_Popup is set, further taps only play the sound. The pop-up is
    // added to the list, not to this panel, and update later picks up the player's answer.
    if (m_List && !m_Popup) {
        m_Popup = Popup_MapBuy::create(m_Index);
        if (m_Popup) m_List->addChild(m_Popup, kZPopup);
    }
    PlaySE(SE_BUTTON);
}

void MapContents::update(float) {
    // Polls the pop-up each frame. Once it is finished, an accepted offer is carried out, then the
    // pop-up is removed and the pointer cleared so that the button can open a new one.
    if (!m_Popup || !m_Popup->finished) return;
    if (m_Popup->accepted) invest();
    m_Popup->removeFromParent();
    m_Popup = nullptr;
}

void MapContents::invest() {
    const int level = Map()->GetMapLevel(m_Index);
    // The level is read afresh rather than taken from when the pop-up opened. Level 0 is refused
    // here, although InvestCost has a price for it.
    if (!m_Hud || level < 1 || level >= kMaxLevel) return;
    const int cost = InvestCost(m_Index, level);
    const long long available = m_Hud->GetFunds();
    // Funds equal to the cost are enough and leave 0. On a shortfall only the alert appears;
    // level, money and `invested` stay as they were.
    if (cost > available) {
        ShareUtils::ShowAlert("秘書", "軍資金が足りません！お金を稼いでから投資をしましょう！");
        return;
    }
    // The level is written before the money, whose write flushes both at once.
    Map()->SetMapLevel(m_Index, level + 1);
    m_Hud->FinishReturnMoneyAnime();
    m_Hud->MakeMoneyLabel(available - cost);
    m_TitleLabel->setString(TitleFor(m_Index, level + 1));
    // Matches what buildOwned does for a panel opened at the top level, as this one is not rebuilt
    // after the upgrade.
    if (level + 1 >= kMaxLevel) m_InvestMenu->setVisible(false);
    showReturnText(level + 1);
    invested = true;
}
