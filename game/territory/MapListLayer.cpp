// MapListLayer.cpp - the territory list: panels in a scroll view, the money
// label and its counts, the purchase and the close button.
#include "territory/MapListLayer.h"

#include <algorithm>
#include <string>

#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "engine/ui/widgets.h"
#include "platform/AdUtils.h"
#include "platform/Analytics.h"
#include "platform/ShareUtils.h"
#include "state/Common.h"
#include "state/GameLook.h"
#include "state/Models.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "story/TutorialLayer.h"
#include "territory/MapContents.h"
#include "territory/Popup_MapBuy.h"
#include "ui/BackKey.h"
#include "ui/GameScenes.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {

// Shows the territory panels in a scroll view under a money label, and carries out purchases from
// there. The panels and the purchase pop-up only raise flags; update polls them each frame, so it
// must stay scheduled. A collection or investment goes through startCount, which measures the gap
// between the shown money and the store and lets countStep close it. An accepted pop-up goes to
// purchase, which writes the result and replaces the scene. The flags m_Purchased, m_Closing and
// m_TutorialMode gate what the buttons may still do.
const Color3B kCloseGrey(166, 166, 166);
const Color4B kCollectColor(213, 42, 107, 255);
const Color4B kInvestColor(37, 149, 199, 255);
constexpr uint8_t kBackdropOpacity = 200;
constexpr float kBackdropFade = 0.4f;
constexpr float kSlideSeconds = 0.3f;
constexpr float kSlideDistance = 1000.0f;
// Seconds of the fade into the story chapter of a purchase.
constexpr float kPurchaseFade = 2.5f;
// Over the HUD's own header and footer.
constexpr int kZBackdrop = 10;
// One above the backdrop, so the dimming covers the HUD but not the list. The purchase pop-up
// reuses this value inside the list, where it only has to exceed the header texts at 1.
constexpr int kZList = 11;
// Where the scroll view starts from the list's left edge and from the view's centre.
constexpr float kViewLeftInset = 20.0f;
constexpr float kViewLift = 50.0f;
constexpr float kHeaderGap = 48.0f;
constexpr float kFooterLift = 50.0f;
// The footer banner's height at the bottom of the screen; how far the
// header's top rises above the view's top (168) and the footer's bottom
// falls below the view's bottom (70); together what a list needs beyond its view.
constexpr float kBannerHeight = 100.0f;
constexpr float kHeaderRise = 168.0f;
constexpr float kFooterDrop = 70.0f;
constexpr float kFittedChrome = kHeaderRise + kFooterDrop + kBannerHeight;
// Type of the list's one-time explanation overlay.
const char* kTutorialMapListKey = "KEY_TUTORIAL_MAP_LIST";
// Analytics labels of territories 0 … 5.
const char* const kAnalyticsName[kMapAreaCount] = {"Akihabara", "Ikebukuro", "Shibuya",
                                                   "Shinjuku",  "Ginza",     "Roppongi"};

// The view height of the list built last (800 on 16:9 and taller screens).
float s_ViewHeight = MapListLayer::kViewHeight;

MapData* Map() { return Singleton<MapData>::GetInstance(); }

std::string Yen(long long amount) { return "￥" + Utils()->toStringWithAddComma(amount); }

Label* WhiteLabel(const std::string& text, float size) {
    Label* label =
        Label::createWithTTF(text, kFontBlack, size, Size(0, 0), TextHAlignment::Center, TextVAlignment::Center);
    label->setTextColor(kWhite);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    return label;
}

// The target of the buy button: the first territory not bought, or the ending.
int NextPurchase() {
    // With levels 3, 1, 0, 0, 0, 0 the result is index 2. Territories are offered strictly in
    // index order, so a gap in the levels would be filled first.
    for (int i = 0; i < kMapAreaCount; ++i)
        if (Map()->GetMapLevel(i) < 1) return i;
    return Popup_MapBuy::kEndingIndex;
}

}  // namespace

float MapListLayer::GetViewHeight() { return s_ViewHeight; }

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

MapListLayer* MapListLayer::create(Node* parent, UILayer* hud) {
    // A failed init deletes the object directly because it has not been autoreleased yet. On
    // success the parent already holds the list as its child, so the returned pointer carries no
    // ownership.
    auto* list = new MapListLayer();
    if (!list->initWithParent(parent, hud)) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

MapListLayer::~MapListLayer() = default;

bool MapListLayer::initWithParent(Node* parent, UILayer* hud) {
    // This check comes before anything is added to the parent or switched off in the HUD, so a
    // failed create leaves both untouched.
    if (!parent || !Layer::init()) return false;
    // The view height and m_RestY must be known first: the panels, the header, the footer and the
    // slide below are all placed from them.
    fitToScreen();
    AdUtils::HideHeaderAd();
    std::fill(std::begin(m_Panels), std::end(m_Panels), nullptr);
    m_Parent = parent;
    m_Hud = hud;
    // The HUD's buttons stay off for as long as the list is open; the end of the closing fade
    // turns them on again.
    if (m_Hud) m_Hud->m_IsButtonEnable = false;

    // The backdrop is a child of the parent and not of the list, so it does not slide with the
    // list. In return, closing has to remove it separately.
    m_Backdrop = CreateModalBackdrop();
    parent->addChild(m_Backdrop, kZBackdrop);
    m_Backdrop->runAction(FadeTo::create(kBackdropFade, kBackdropOpacity));
    SwallowTouchesUnder(this);
    // Back is the close button; under the list's explanation overlay the
    // button cannot be reached, and Back does nothing either.
    CloseOnBackKey(this, [this] {
        if (!m_TutorialLayer) closeButtonCallback(m_CloseButton);
    });

    // Counts the owned territories from index 0 up to the first gap. It has to run before
    // buildPanels, which uses the count as the index of the panel that gets the buy button.
    m_OwnedCount = 0;
    while (m_OwnedCount < kMapAreaCount && Map()->GetMapLevel(m_OwnedCount) != 0) ++m_OwnedCount;

    buildPanels();
    buildHeaderAndFooter();

    // The list starts 1000 below its resting place and slides up to it in 0.3 seconds.
    setPositionY(m_RestY - kSlideDistance);
    runAction(MoveTo::create(kSlideSeconds, Vec2(0, m_RestY)));
    parent->addChild(this, kZList);
    scheduleUpdate();

    m_Remaining = m_Change = 0;
    // Cleared before the overlay may be opened, since openTutorialOverlay stores its layer in this
    // member.
    m_TutorialLayer = nullptr;
    // A missing key reads as true, so the first opening after the finished tutorial shows the
    // overlay. The key is set to false before the overlay opens, which keeps it to one showing
    // even if the player leaves halfway.
    if (Store::shared().getBool(kTutorialMapListKey, true) && Save()->GetTutorialType() == TUTORIAL_FINISHED) {
        Store::shared().setBool(kTutorialMapListKey, false);
        openTutorialOverlay();
    }
    Analytics::SendEvent("MapList", "Enter", "MapList", 1);
    return true;
}

void MapListLayer::fitToScreen() {
    s_ViewHeight = kViewHeight * ScreenAspectRatio();
    m_RestY = 0;
    // On screens squarer than 16:9 the list's header, view and footer would
    // not fit between the top edge and the footer banner: the view shrinks to
    // what fits and the list rises just clear of the banner.
    const float visibleHeight = Director::shared().getVisibleSize().height;
    if (ScreenAspectRatio() < 1.0f) {
        // The header, footer and banner take 168 + 70 + 100 = 338, so a visible height of 1000
        // leaves at most 662 for the view. The smaller of that and the height scaled by the aspect
        // wins.
        s_ViewHeight = std::min(s_ViewHeight, visibleHeight - kFittedChrome);
        // The first bracket is the banner's top edge, the second the footer's bottom edge with the
        // list at 0. For heights 1000 and 662 that is -400 - (-401) = 1, so the list rises by 1.
        // With a view of 600 it is -400 - (-370) = -30, and the list stays at 0.
        m_RestY = std::max(0.0f, (-visibleHeight * 0.5f + kBannerHeight) - (-s_ViewHeight * 0.5f - kFooterDrop));
    }
}

void MapListLayer::onVisibleSizeChanged(Size oldSize, Size newSize) {
    Layer::onVisibleSizeChanged(oldSize, newSize);
    // fitToScreen overwrites both values, and the shifts below need the difference between old and
    // new.
    const float oldView = s_ViewHeight;
    const float oldRest = m_RestY;
    fitToScreen();
    // The view keeps its top panel in place, as far as the new height allows.
    const float fromTop = m_ScrollView->getContentOffset().y - m_ScrollView->minContainerOffset().y;
    // The new size has to be set before the offset, because the minimum offset depends on the view
    // height. With a container of 1400 and a view going from 800 to 700, the minimum moves from
    // -600 to -700; an offset of -500, 100 below the top, becomes -600.
    m_ScrollView->setViewSize(Size(m_ScrollView->getViewSize().width, s_ViewHeight));
    m_ScrollView->setPositionY(-s_ViewHeight * 0.5f + kViewLift);
    m_ScrollView->setContentOffset(
        Vec2(0, std::min(m_ScrollView->minContainerOffset().y + fromTop, m_ScrollView->maxContainerOffset().y)));
    // The header's parts sit on the view's top edge, the footer on its bottom edge.
    const float edgeShift = (s_ViewHeight - oldView) * 0.5f;
    // The parts are moved by the difference and not placed anew. A view shrinking from 800 to 700
    // gives a shift of -50: the header comes down 50 and the footer goes up 50.
    for (Node* part : m_HeaderParts) part->setPositionY(part->getPositionY() + edgeShift);
    if (m_Footer) m_Footer->setPositionY(m_Footer->getPositionY() - edgeShift);
    // Only a list at rest is moved here; during a slide the running MoveTo sets the position
    // itself.
    if (getNumberOfRunningActions() == 0) setPositionY(getPositionY() + m_RestY - oldRest);
    if (m_TutorialLayer) m_TutorialLayer->setPosition(Vec2(0, -m_RestY));
}

void MapListLayer::buildPanels() {
    // Once the ending has been seen its slot is dropped: six panels are built, and
    // m_Panels[kEndingIndex] stays null.
    const int count = Save()->GetCleard() ? kMapAreaCount : kPanelSlots;
    auto* container = Layer::create();
    float panelHeight = 0;
    for (int n = count - 1; n >= 0; --n) {
        MapContents* panel = MapContents::create(this, m_Hud, n);
        if (!panel) return;
        const Size size = panel->getContentSize();
        panelHeight = size.height;
        // The container's origin is at the bottom, so the highest index goes lowest and territory
        // 0 ends up on top. With seven panels 200 high, panel 6 is centred at 100 and panel 0 at
        // 1300 in a container of 1400.
        panel->setPosition(Vec2(size.width * 0.5f, float(count - 1 - n) * size.height + size.height * 0.5f));
        container->addChild(panel);
        m_Panels[n] = panel;
    }
    container->setContentSize(Size(getContentSize().width, panelHeight * float(count)));
    container->setAnchorPoint(Vec2(0, 0));
    container->setPosition(Vec2(0, 0));

    // The button goes on the first territory not owned, or on the ending slot when all six are
    // owned. With the ending seen as well, no button is made and m_BuyButton stays null.
    if (m_OwnedCount < kMapAreaCount)
        addBuyButton(m_Panels[m_OwnedCount], "次のシマを買い上げる", Popup_MapBuy::kPrice[m_OwnedCount]);
    else if (!Save()->GetCleard())
        addBuyButton(m_Panels[Popup_MapBuy::kEndingIndex], "エンディングを見る",
                     Popup_MapBuy::kPrice[Popup_MapBuy::kEndingIndex]);

    m_ScrollView = ScrollView::create(Size(getContentSize().width, s_ViewHeight), container);
    m_ScrollView->setDirection(ScrollView::Direction::Vertical);
    m_ScrollView->setBounceable(false);
    m_ScrollView->setAnchorPoint(Vec2(0, 0));
    // The view is anchored at its lower left corner. At a height of 800 it reaches from -350 to
    // 450, and the header and footer are placed to meet those edges.
    m_ScrollView->setPosition(Vec2(-getContentSize().width * 0.5f + kViewLeftInset, -s_ViewHeight * 0.5f + kViewLift));
    // The smallest offset shows the top of the container, so the list opens on territory 0. Offset
    // 0 would open it at the last panel.
    m_ScrollView->setContentOffset(m_ScrollView->minContainerOffset());
    addChild(m_ScrollView);
}

void MapListLayer::addBuyButton(MapContents* panel, const std::string& caption, long long price) {
    if (!panel) return;
    m_BuyButton = MenuItemImage::create("buy_map.png", "buy_map_tap.png", [this](Ref*) { buyMapCallBack(); });
    const Size size = m_BuyButton->getContentSize();
    Label* title = WhiteLabel(caption, 28);
    title->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f + 24));
    // Caption and price are children of the button and so move with it; their positions count from
    // its lower left corner.
    m_BuyButton->addChild(title);
    Label* amount = WhiteLabel(Yen(price), 36);
    amount->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f - 20));
    m_BuyButton->addChild(amount);
    auto* menu = Menu::create({m_BuyButton});
    menu->setPosition(Vec2(0, 0));
    panel->addChild(menu, 2);
}

void MapListLayer::buildHeaderAndFooter() {
    auto* header = Sprite::create("list_header.png");
    const Size headerSize = header->getContentSize();
    // At a view height of 800 the header's lower edge lies at 448, covering the top 2 units of the
    // view so that no gap shows between them.
    const Vec2 headerPos(0, s_ViewHeight * 0.5f + headerSize.height * 0.5f + kHeaderGap);
    header->setPosition(headerPos);
    addChild(header);
    m_Header = header;
    m_HeaderParts.push_back(header);

    Label* title = WhiteLabel("シマ一覧", 32);
    title->setPosition(headerPos + Vec2(0, 20));
    addChild(title, 1);
    m_HeaderParts.push_back(title);
    Label* caption = WhiteLabel("軍資金", 30);
    caption->setPosition(headerPos + Vec2(-200, -30));
    addChild(caption, 1);
    m_HeaderParts.push_back(caption);
    // The HUD's figure is preferred, so the label opens with the same amount as the HUD; the store
    // is read only without a HUD.
    m_ShownMoney = m_Hud ? m_Hud->GetFunds() : Save()->GetMoney();
    m_MoneyLabel = WhiteLabel(Yen(m_ShownMoney), 30);
    m_MoneyLabel->setPosition(headerPos + Vec2(100, -30));
    addChild(m_MoneyLabel, 1);
    m_HeaderParts.push_back(m_MoneyLabel);

    auto* footer = Sprite::create("list_footer.png");
    const Size footerSize = footer->getContentSize();
    // The footer's top edge lands on the view's bottom edge: -350 at a view height of 800.
    footer->setPosition(Vec2(0, -s_ViewHeight * 0.5f - footerSize.height * 0.5f + kFooterLift));
    addChild(footer);
    m_Footer = footer;

    // Invisible buttons over header and footer take the taps there.
    auto makeDummy = [this](Node* on, Vec2 pos) {
        auto* item = MenuItemImage::create("refuse_bg.png", "refuse_bg.png", [this](Ref*) { dummy(); });
        item->setOpacity(0);
        auto* menu = Menu::create({item});
        menu->setOpacity(0);
        menu->setPosition(pos);
        on->addChild(menu);
    };
    makeDummy(header, Vec2(headerSize.width * 0.5f, headerSize.height * 0.5f + 10));
    makeDummy(footer, Vec2(footerSize.width * 0.5f, footerSize.height * 0.5f - 20));

    m_CloseButton = MenuItemImage::create("close.png", "close_tap.png", [this](Ref* s) { closeButtonCallback(s); });
    m_CloseButton->setScale(0.7f);
    m_CloseMenu = Menu::create({m_CloseButton});
    m_CloseMenu->setPosition(Vec2(footerSize.width * 0.5f, footerSize.height * 0.5f));
    // The higher order puts the close button over the footer's invisible button, which would
    // otherwise compete for its taps.
    footer->addChild(m_CloseMenu, 1);
}

void MapListLayer::SetTutorialMode() {
    // Disabling the menu alone is not enough: the Back key calls closeButtonCallback directly, and
    // only this flag stops it there.
    m_TutorialMode = true;
    m_CloseMenu->setEnabled(false);
    m_CloseMenu->setColor(kCloseGrey);
}

void MapListLayer::dummy() {}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void MapListLayer::update(float) {
    // After a purchase the scene is on its way out, so flags still raised are left alone.
    if (m_Purchased) return;
    // While the overlay shows, nothing else is polled. Panel flags stay raised meanwhile and are
    // served from the frame after the overlay is removed.
    if (m_TutorialLayer) {
        if (isTutorialOverlayFinished()) {
            m_TutorialLayer->removeFromParent();
            m_TutorialLayer = nullptr;
        }
        return;
    }
    for (int i = 0; i < kMapAreaCount; ++i) {
        MapContents* panel = m_Panels[i];
        if (!panel) continue;
        if (panel->returnCollected) {
            // The flag is cleared before the count starts, so one signal is served once. If there
            // is nothing to count the loop ends, and flags on later panels wait for the next
            // frame.
            panel->returnCollected = false;
            if (!startCount(i, true)) break;
        } else if (panel->invested) {
            panel->invested = false;
            if (!startCount(i, false)) break;
        }
    }
    if (m_Popup && m_Popup->finished) {
        // The answer is copied first because removeFromParent may free the pop-up. The pointer is
        // cleared before the purchase, so a refused one leaves the buy button usable again.
        const bool accepted = m_Popup->accepted;
        m_Popup->removeFromParent();
        m_Popup = nullptr;
        if (accepted) purchase();
    }
}

bool MapListLayer::startCount(int index, bool collect) {
    // With 10000 shown and 3000 left of a collection, the label jumps to 13000 before the new
    // change is measured. Both schedules are removed, since the running count may be of the other
    // kind.
    if (m_Remaining != 0) {
        // A running count first jumps to its end, so the label never skips an amount.
        m_ShownMoney += m_CountCollect ? m_Remaining : -m_Remaining;
        showMoney();
        unschedule("UpdateReturnMoneyAnime");
        unschedule("UpdateInvestedMoneyAnime");
        m_Remaining = 0;
        m_MoneyLabel->setTextColor(kWhite);
    }
    // The label catches up with the store, which already holds the result.
    const long long stored = Save()->GetMoney();
    const long long change = collect ? stored - m_ShownMoney : m_ShownMoney - stored;
    // A label already level with the store, or past it in the other direction, starts no count,
    // sound or analytics event.
    if (change <= 0) return false;
    // m_Change keeps the full amount and sets the speed, while m_Remaining falls with each step.
    m_Remaining = m_Change = change;
    m_CountCollect = collect;
    m_MoneyLabel->setTextColor(collect ? kCollectColor : kInvestColor);
    // Stopping the old pulse keeps two of them from pulling at the label's scale. The new one
    // takes 2 x (0.25 + 0.25) = 1 second, about as long as the count.
    m_MoneyLabel->stopAllActions();
    m_MoneyLabel->runAction(
        Repeat::create(Sequence::create(ScaleTo::create(0.25f, 0.95f, 1.3f), ScaleTo::create(0.25f, 1.05f, 0.7f)), 2));
    if (collect)
        schedule([this](float dt) { UpdateReturnMoneyAnime(dt); }, 0, "UpdateReturnMoneyAnime");
    else
        schedule([this](float dt) { UpdateInvestedMoneyAnime(dt); }, 0, "UpdateInvestedMoneyAnime");
    Analytics::SendEvent("MapList", collect ? "Collect" : "Invest", kAnalyticsName[index], int(change));
    PlaySE(SE_MONEY);
    return true;
}

void MapListLayer::UpdateReturnMoneyAnime(float dt) { countStep(dt, true); }
void MapListLayer::UpdateInvestedMoneyAnime(float dt) { countStep(dt, false); }

void MapListLayer::countStep(float dt, bool collect) {
    // Each step is the full change times the frame time, cut to a whole number: 5000 at 1/60
    // second gives 83 a frame, so the count takes about a second whatever the amount.
    long long step = (long long)(int(float(m_Change) * dt));
    if (m_Remaining > step) {
        m_Remaining -= step;
    } else {
        // The last step is exactly what is left, so rounding never leaves the label off the
        // target. It has to be saved before m_Remaining is zeroed, as the label is moved further
        // down.
        step = m_Remaining;
        unschedule(collect ? "UpdateReturnMoneyAnime" : "UpdateInvestedMoneyAnime");
        m_MoneyLabel->setTextColor(kWhite);
        m_Remaining = m_Change = 0;
        m_MoneyLabel->stopAllActions();
        m_MoneyLabel->runAction(ScaleTo::create(0.25f, 1.0f));
    }
    m_ShownMoney += collect ? step : -step;
    showMoney();
}

void MapListLayer::showMoney() { m_MoneyLabel->setString(Yen(m_ShownMoney)); }

// ---------------------------------------------------------------------------
// Buying
// ---------------------------------------------------------------------------

void MapListLayer::buyMapCallBack() {
    // One pop-up at a time: m_Popup stays set until update has taken the answer.
    if (m_Popup || m_Purchased) return;
    m_Popup = Popup_MapBuy::create(NextPurchase());
    if (m_Popup) addChild(m_Popup, kZList);
    PlaySE(SE_BUTTON);
}

void MapListLayer::purchase() {
    // The target is worked out again from the stored levels and not taken from the pop-up, and it
    // decides both the price and what is written.
    const int target = NextPurchase();
    const long long price = Popup_MapBuy::kPrice[target];
    const long long available = m_Hud ? m_Hud->GetFunds() : Save()->GetMoney();
    // Funds equal to the price are enough. A refusal returns before anything is written.
    if (price > available) {
        ShareUtils::ShowAlert("秘書", "軍資金が足りません！お金を稼いでから購入しましょう！");
        return;
    }
    int chapter;
    // The level (or the cleared flag) is written before the money, whose
    // write flushes both at once.
    if (target == Popup_MapBuy::kEndingIndex) {
        Save()->SetCleard(true);
        chapter = Popup_MapBuy::kEndingIndex + 1;
    } else {
        // An unowned territory goes from level 0 to 1, which is what makes it owned. Its chapter
        // is the index plus one: territory 0 leads to chapter 1.
        Map()->SetMapLevel(target, Map()->GetMapLevel(target) + 1);
        chapter = target + 1;
    }
    // With a HUD the new balance goes through it, after its own running count has been finished;
    // without one the store is written directly. Both use the funds read before the level changed.
    if (m_Hud) {
        m_Hud->FinishReturnMoneyAnime();
        m_Hud->MakeMoneyLabel(available - price);
        m_ShownMoney = m_Hud->GetFunds();
    } else {
        Save()->SetMoney(available - price);
        m_ShownMoney = available - price;
    }
    showMoney();

    // From here on update, the buy button and the close button all return at once, so the purchase
    // cannot run twice during the fade.
    m_Purchased = true;
    Director& director = Director::shared();
    // If the list was opened in a scene lying on top of another, that scene is popped first, so
    // the story replaces the one below and does not end up stacked on it.
    if (director.getSceneStackSize() > 1) director.popScene();
    director.replaceScene(TransitionFade::create(kPurchaseFade, CreateStoryScene(false, chapter)));
    unscheduleUpdate();
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

void MapListLayer::closeButtonCallback(Ref*) {
    if (m_TutorialMode || m_Closing || m_Purchased) return;
    // An open investment pop-up on a panel blocks closing, as the list would otherwise take it
    // away unanswered.
    for (int i = 0; i < kMapAreaCount; ++i)
        if (m_Panels[i] && m_Panels[i]->GetPopup()) return;
    m_Closing = true;
    // The action runs on the backdrop, not on the list. The reference held by the callback keeps
    // the list alive until it has run, even if the list is removed earlier.
    RefPtr<MapListLayer> keep(this);
    // The fade of 0.4 seconds outlasts the slide of 0.3, so the list has left before both nodes
    // are removed. The HUD's buttons come back only at that point.
    m_Backdrop->runAction(Sequence::create(FadeOut::create(kBackdropFade), CallFunc::create([keep] {
                                               MapListLayer* list = keep.get();
                                               if (list->m_Hud) list->m_Hud->m_IsButtonEnable = true;
                                               // Without a HUD the list counts as opened over the
                                               // office, which selects ad type 0.
                                               const bool office =
                                                   !list->m_Hud || list->m_Hud->GetUIType() == UI_TYPE_OFFICE;
                                               list->m_Backdrop->removeFromParent();
                                               list->removeFromParent();
                                               AdUtils::ShowHeaderAd(office ? 0 : 1);
                                           })));
    runAction(MoveTo::create(kSlideSeconds, Vec2(0, kSlideDistance)));
    PlaySE(SE_BUTTON);
}

// ---------------------------------------------------------------------------
// The one-time explanation
// ---------------------------------------------------------------------------

void MapListLayer::openTutorialOverlay() {
    // Without a layer m_TutorialLayer stays null, which update takes as no overlay, and the list
    // works at once.
    m_TutorialLayer = TutorialLayer::create(TUTORIAL_MAP_LIST, m_Hud);
    if (!m_TutorialLayer) return;
    // The list comes to rest at m_RestY; the overlay keeps to the screen's centre then.
    m_TutorialLayer->setPosition(Vec2(0, -m_RestY));
    addChild(m_TutorialLayer);
}

bool MapListLayer::isTutorialOverlayFinished() const {
    return !m_TutorialLayer || m_TutorialLayer->phase == TutorialLayer::PHASE_FINISHED;
}
