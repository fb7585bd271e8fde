// CustomerListLayer.cpp - the album's pages, page turns, photos and the
// review offer.
#include "album/CustomerListLayer.h"

#include <algorithm>
#include <string>

#include "album/CustomerProfileLayer.h"
#include "engine/core/clock.h"
#include "engine/core/design_size.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/grid.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "platform/AdUtils.h"
#include "platform/Analytics.h"
#include "platform/PlatformSettings.h"
#include "platform/ShareUtils.h"
#include "state/Common.h"
#include "state/MapData.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "story/TutorialLayer.h"
#include "ui/BackKey.h"
#include "ui/EventListenerGesture.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"
#include "ui/UILayer.h"

using namespace bf;

// Builds a nine-page book over the HUD, turns its pages and leads a touched photo to a profile or
// a review request. initWithHud does the building and starts the opening; once page 0 has
// unfolded, opened is set and the tutorial may appear. currentPage is the page on top, while the
// pages' running actions tell which ones are turning. update runs each frame to hide covered
// pages, remove the finished tutorial and watch for the review reward. This static flag carries
// the player's yes from the alert's static callback to update.
bool CustomerListLayer::_checkReview = false;

namespace {

const char* kBoldFont = "fonts/mplus-2p-bold.ttf";
const char* kBlackFont = "fonts/mplus-2p-black.ttf";
const char* kTutorialKey = "TUTORIAL_CUSTOMER_LIST";

constexpr uint8_t kDimmedOpacity = 200;
constexpr float kDimSeconds = 0.4f;
// The index encodes the place: 1 more is the right column, 2 more the lower row.
// photoButtonCallback works out the index from the touch by the same rule, so the two must change
// together.
const Vec2 kSlotPos[CustomerListLayer::kPhotosPerPage] = {{-135, 185}, {135, 185}, {-135, -175}, {135, -175}};
const Vec2 kPageBackgroundPos(-15, 0);
const Vec2 kPageNumberPos(0, -350);
constexpr float kOffscreenX = -kDesignWidth;
constexpr float kHalfDesignHeight = kDesignHeight / 2;
// On screens squarer than the design the pages shrink with the screen and
// rise a little, so the whole page stays between the header and the close
// button.
constexpr float kSquarerLift = 140;

// The opening: page k flies in after (9 - k) x 0.1 s and unfolds backwards.
constexpr float kOpeningStepSeconds = 0.1f;
constexpr float kOpeningTurnSeconds = 0.3f;
// Pages start 0.1 s apart and unfold for 0.3 s, so about three are in motion together, each with
// 256 cells against the 1024 of a single later turn.
const Size kOpeningGrid(16, 16);
constexpr float kForwardTurnSeconds = 0.7f;
constexpr float kBackTurnSeconds = 0.4f;
const Size kTurnGrid(32, 32);

constexpr float kArrowX = 290;
constexpr int kZArrows = 10;
// The pages take z 1 to 9, so the input layer lies above them all.
constexpr int kZInput = 10;
constexpr int kZProfile = 10;
constexpr float kCloseScale = 0.7f;
constexpr float kCloseBaseY = 148;

// The gesture listener of the pages: a swipe of 150 points turns a page.
constexpr float kLongTapSeconds = 1.0f;
constexpr float kSwipeDistance = 150;

// The record page's rows.
struct RECORD_ROW {
    // Shared by the row's name, value and bar: both texts stand with their lower edge on it and
    // the bar is centred on it.
    float y;
    const char* name;
    float nameSize;
    Color3B colour;
    const char* bar;
};
const Color3B kRed(130, 50, 50), kBlue(57, 86, 138), kGrey(50, 50, 50);
constexpr float kRecordNameX = -210, kRecordValueX = 210, kRecordValueSize = 36;
const Vec2 kRecordTitlePos(0, 300);

const char* kReviewTitle = "カモれるキャラが解放されます！";
const char* kReviewMessage = "☆5でレビューしていただくと、多額の金をカモれるキャラクターが来客するようになります！";

Common* Commons() { return Singleton<Common>::GetInstance(); }
DebtorData* Debtors() { return Singleton<DebtorData>::GetInstance(); }
void PlaySE(SE_ID id) { Singleton<SoundManager>::GetInstance()->PlaySE(id); }

// The amount can be negative: the profit row passes returns minus loans.
std::string Yen(long long amount) { return "¥" + Commons()->toStringWithAddComma(amount); }

Label* MakeRowLabel(const std::string& text, const char* font, float size, Color3B colour) {
    Label* l = Label::createWithTTF(text, font, size);
    l->setTextColor(Color4B(colour.r, colour.g, colour.b, 255));
    l->enableShadow(Color4B(128, 128, 128, 255), Size(2, -2), 2);
    return l;
}

// The whole part of (part / whole) x 100 in single precision; 0 for no whole.
// The whole part of part / whole in per cent, at most 100: the total of returns
// also counts the territories' daily returns, so it can pass the loans made.
int Rate(int part, int whole) { return whole <= 0 ? 0 : std::min(100, int(float(part) / float(whole) * 100.0f)); }

// A type whose area is kMapAreaAll is shown in colour even before its first appearance, though its
// photo opens no profile until then.
bool PhotoInColour(const DebtorData::DEBTOR_PERSONAL_DATA& d) { return d.appearCount > 0 || d.area == kMapAreaAll; }

}  // namespace

// initWithHud already attaches the album to the HUD, and that link keeps it alive after the
// autorelease. A failed init returns before attaching anything, so a plain delete is enough.
CustomerListLayer* CustomerListLayer::create(UILayer* hud) {
    auto* l = new CustomerListLayer();
    if (!l->initWithHud(hud)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

CustomerListLayer::~CustomerListLayer() { Director::shared().setDepthTest(false); }

void CustomerListLayer::onEnter() {
    Layer::onEnter();
    Director::shared().setDepthTest(true);
}

void CustomerListLayer::onExit() {
    Director::shared().setDepthTest(false);
    Layer::onExit();
}

// Pages count from 1 here because page 0 is the record. Page 3, slot 2 gives 4 x 2 + 2 = 10; with
// 29 types, page 8 holds type 28 in slot 0 and its other slots give -1.
int CustomerListLayer::TypeInSlot(int page, int slot) {
    if (page < 1 || page > kLastPage || slot < 0 || slot >= kPhotosPerPage) return -1;
    const int type = kPhotosPerPage * (page - 1) + slot;
    return type < DebtorData::kDebtorTypeCount ? type : -1;
}

bool CustomerListLayer::initWithHud(UILayer* h) {
    if (!Layer::init() || !h) return false;
    setPosition(Vec2(0, 0));
    hud = h;
    hud->m_IsButtonEnable = false;
    currentPage = 0;
    profileOpen = false;
    tutorial = nullptr;
    lockedPhoto = nullptr;
    // The flag is static and outlives an album, so a yes given in an earlier one must not start
    // the watch in update again.
    _checkReview = false;

    AdUtils::HideHeaderAd();
    backdrop = CreateModalBackdrop();
    addChild(backdrop);
    backdrop->runAction(FadeTo::create(kDimSeconds, kDimmedOpacity));

    const float f = ScreenAspectRatio();
    // At f = 1 there is no lift; at f = 0.75 the page is drawn at three quarters of its size and
    // raised by 0.25 x 140 = 35 points.
    const float pageY = (1 - f) * kSquarerLift;
    for (int k = 0; k < kPageCount; ++k) {
        NodeGrid* page = NodeGrid::create();
        page->setContentStatic(true);  // a page's picture stays the same while it turns
        if (k == 0)
            buildRecordPage(page);
        else
            buildCustomerPage(page, k);
        addPageFrame(page, k);
        page->setPosition(Vec2(kOffscreenX, pageY));
        page->setScale(f);
        // Leaves x alone, so a page still waiting off the screen during the opening stays there
        // when the screen changes.
        page->setRelayout([](Node* self) {
            const float aspect = ScreenAspectRatio();
            self->setPositionY((1 - aspect) * kSquarerLift);
            self->setScale(aspect);
        });
        // Page 0 gets z 9 and page 8 gets z 1: each page covers those after it, and turning one
        // away uncovers the next.
        addChild(page, kPageCount - k);
        pages[k] = page;
        // Page 8 starts after 0.1 s and page 0 after 0.9 s, so the book builds up from its last
        // page and is open at about 1.2 s. Until then page 0 has a running action, which keeps the
        // arrows from turning it.
        page->runAction(Sequence::create(
            DelayTime::create(float(kPageCount - k) * kOpeningStepSeconds), CallFunc::create([page] {
                page->setPositionX(0);
                PlaySE(SE_PAGE);
            }),
            ReverseTime::create(PageTurn3D::create(kOpeningTurnSeconds, kOpeningGrid)), CallFunc::create([this, k] {
                // Page 0 waits longest and all pages unfold for the same time, so its end is the
                // end of the whole opening.
                if (k != 0) return;
                opened = true;
                showPagesInView();
                showTutorial();
            })));
    }

    auto* close = MenuItemImage::create("close.png", "close_tap.png", [this](Ref*) { closeButtonCallback(); });
    close->setScale(kCloseScale);
    Menu* closeMenu = Menu::create({close});
    closeMenu->setPosition(Vec2(0, kCloseBaseY - kHalfDesignHeight * f));
    closeMenu->setRelayout(
        [](Node* self) { self->setPositionY(kCloseBaseY - kHalfDesignHeight * ScreenAspectRatio()); });
    addChild(closeMenu, kZArrows);

    auto* left =
        MenuItemImage::create("arrow_left.png", "arrow_left_tap.png", [this](Ref*) { arrowLeftButtonCallback(); });
    arrowLeft = Menu::create({left});
    arrowLeft->setPosition(Vec2(-kArrowX, 0));
    // The book opens at page 0, which has nothing before it; the arrow callbacks update both
    // arrows from then on.
    arrowLeft->setVisible(false);
    addChild(arrowLeft, kZArrows);
    auto* right =
        MenuItemImage::create("arrow_right.png", "arrow_right_tap.png", [this](Ref*) { arrowRightButtonCallback(); });
    arrowRight = Menu::create({right});
    arrowRight->setPosition(Vec2(kArrowX, 0));
    addChild(arrowRight, kZArrows);

    // The input layer: swipes turn pages; every touch end is remembered for
    // the photo buttons, which tell their slot from it.
    Layer* input = Layer::create();
    addChild(input, kZInput);
    EventListenerGesture* gesture = EventListenerGesture::create();
    gesture->setLongTapThreshouldSeconds(kLongTapSeconds);
    gesture->setSwipeThreshouldDistance(kSwipeDistance);
    // Swipes go through the arrow callbacks, so the same checks for an open profile, the tutorial
    // and a page in motion apply to them.
    gesture->onSwipe = [this](EventListenerGesture::SwipeDirection d) {
        if (d == EventListenerGesture::SwipeDirection::LEFT) arrowRightButtonCallback();
        if (d == EventListenerGesture::SwipeDirection::RIGHT) arrowLeftButtonCallback();
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(gesture, input);
    auto* touches = EventListenerTouchOneByOne::create();
    // The touch has to travel on to the photo and arrow buttons; this listener just notes where it
    // ended.
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [](Touch*, Event*) { return true; };
    touches->onTouchEnded = [this](Touch* t, Event*) {
        // Measured from the screen's centre, so photoButtonCallback can tell column and row from
        // the signs of x and y.
        lastTouchPoint = Director::shared().worldToCentred(t->getLocation());
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(touches, input);
    // The desktop's page keys: the mouse wheel and the arrow keys turn pages
    // as the arrow buttons do.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event*) {
        if (key == KeyCode::PageForward) arrowRightButtonCallback();
        if (key == KeyCode::PageBack) arrowLeftButtonCallback();
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(keys, input);
    // Back is the close button (inert while the album's explanation shows).
    CloseOnBackKey(this, [this] { closeButtonCallback(); });

    hud->addChild(this, kZProfile);
    Analytics::SendEvent("CustomerList", "Enter", "CustomerList", 1);
    scheduleUpdate();
    return true;
}

void CustomerListLayer::addPageFrame(Node* page, int pageIndex) {
    Sprite* bg = Sprite::create("page_bg.png");
    // The builders put their parts at z 0 and 1, so z -1 keeps the background beneath them
    // although it is added last.
    bg->setPosition(kPageBackgroundPos);
    page->addChild(bg, -1);
    page->setContentSize(bg->getContentSize());
    Label* number =
        Label::createWithTTF(std::to_string(pageIndex + 1) + " / " + std::to_string(kPageCount), kBlackFont, 24);
    number->setTextColor(Color4B(0, 0, 0, 255));
    number->enableOutline(Color4B(255, 255, 255, 255), 1);
    number->setPosition(kPageNumberPos);
    page->addChild(number, 1);
}

// The figures are read once, while the album is being built; the page does not follow later
// changes to the save data.
void CustomerListLayer::buildRecordPage(Node* page) {
    SaveData* save = Singleton<SaveData>::GetInstance();
    const long long returned = save->GetTotalReturnMoney();
    const long long lent = save->GetTotalLoanMoney();
    const int returns = save->GetTotalReturnNum();
    const int loans = save->GetTotalLoanNum();
    struct Row {
        RECORD_ROW look;
        std::string value;
    };
    const Row rows[] = {
        {{185, "回収総額", 36, kRed, "line_red.png"}, Yen(returned)},
        {{125, "総回収数", 28, kRed, "line_red.png"}, Commons()->toStringWithAddComma(returns) + "回"},
        {{65, "回収成功率", 28, kRed, "line_red.png"}, std::to_string(Rate(returns, loans)) + "％"},
        {{5, "利益", 28, kRed, "line_red.png"}, Yen(returned - lent)},
        {{-115, "貸出総額", 36, kBlue, "line_blue.png"}, Yen(lent)},
        {{-175, "総貸出数", 28, kBlue, "line_blue.png"}, Commons()->toStringWithAddComma(loans) + "回"},
        {{-295, "PC総タップ数", 28, kGrey, "line_gray.png"},
         Commons()->toStringWithAddComma(save->GetMailNum()) + "回"},
    };
    for (const Row& r : rows) {
        Label* name = MakeRowLabel(r.look.name, kBoldFont, r.look.nameSize, r.look.colour);
        name->setAnchorPoint(Vec2(0, 0));
        name->setPosition(Vec2(kRecordNameX, r.look.y));
        page->addChild(name, 1);
        Label* value = MakeRowLabel(r.value, kBoldFont, kRecordValueSize, r.look.colour);
        // Anchored at its right edge, so a longer number grows to the left and the column stays
        // flush at x = 210.
        value->setAnchorPoint(Vec2(1, 0));
        value->setPosition(Vec2(kRecordValueX, r.look.y));
        page->addChild(value, 1);
        Sprite* bar = Sprite::create(r.look.bar);
        bar->setPosition(Vec2(0, r.look.y));
        page->addChild(bar, 0);
    }
    Label* title = Label::createWithTTF("顧客名簿", kBlackFont, 50);
    title->setTextColor(Color4B(0, 0, 0, 255));
    title->setPosition(kRecordTitlePos);
    page->addChild(title, 1);
}

// Fills one page with up to four photo buttons in a single menu, and on the way records what later
// steps need: the badge of each unread type and the photo held back for the review.
void CustomerListLayer::buildCustomerPage(Node* page, int pageIndex) {
    std::vector<MenuItem*> photos;
    for (int slot = 0; slot < kPhotosPerPage; ++slot) {
        const int type = TypeInSlot(pageIndex, slot);
        if (type < 0) continue;
        const DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[type];
        const bool colour = PhotoInColour(d);
        const std::string picture = "list_" + d.key + (colour ? ".png" : "_shadow.png");
        auto* photo = MenuItemSprite::create(Sprite::create(picture), Sprite::create(picture),
                                             [this](Ref*) { photoButtonCallback(); });
        photo->setPosition(kSlotPos[slot]);
        photos.push_back(photo);
        // A type in colour just for its area gets no badge: photoButtonCallback would refuse to
        // open its profile, so the badge could not be cleared.
        if (colour && !d.profilePreviewed && d.appearCount > 0) {
            Sprite* badge = Sprite::create("new.png");
            const Size s = photo->getContentSize();
            // Counted from the photo's lower left corner: on a photo 200 wide and 240 high the
            // badge is centred at (115, 185).
            badge->setPosition(Vec2(s.width * 0.5f + 15, s.height - 55));
            photo->addChild(badge, 1);
            newBadges[type] = badge;
        }
        // update needs this photo to swap its picture once the review reward is granted.
        if (d.area == -1) lockedPhoto = photo;
    }
    Menu* menu = Menu::createWithArray(photos);
    menu->setPosition(Vec2(0, 0));
    page->addChild(menu, 1);
}

bool CustomerListLayer::anyPageTurning() const {
    for (NodeGrid* p : pages)
        if (p && p->getNumberOfRunningActions() > 0) return true;
    return false;
}

// Turning back from page 4 to page 3 makes 3 the current page at once: 3 shows as the page in
// motion, and 4 stays drawn beneath it until 3 has settled.
bool CustomerListLayer::isPageInView(int k) const {
    if (!opened) return true;  // the opening shows every page flying in
    auto turning = [this](int i) { return i >= 0 && i < kPageCount && pages[i]->getNumberOfRunningActions() > 0; };
    // The page on top, a page turning, and the page that a page turning
    // back uncovers. Those under them show nothing of their own: the page on
    // top covers them (only the picture's rounded corners let the pages'
    // edges below show through).
    return k == currentPage || turning(k) || (k == currentPage + 1 && turning(currentPage));
}

// Nothing reports the end of a turn, so update repeats this each frame; that is how a page turned
// away gets hidden. The entries are null once the album has closed.
void CustomerListLayer::showPagesInView() {
    for (int k = 0; k < kPageCount; ++k)
        if (pages[k]) pages[k]->setVisible(isPageInView(k));
}

bool CustomerListLayer::isArrowLeftShown() const { return arrowLeft->isVisible(); }
bool CustomerListLayer::isArrowRightShown() const { return arrowRight->isVisible(); }

void CustomerListLayer::arrowRightButtonCallback() {
    if (profileOpen || tutorial) return;
    // The page on top may still be unfolding, from the opening or a turn back. A page turned
    // forwards is no longer on top, so quick presses can have several turning away together.
    if (pages[std::min(currentPage, kLastPage)]->getNumberOfRunningActions() > 0) return;
    if (currentPage == kLastPage) return;
    // The page that leaves is the old current one, so its turn starts before the index moves on.
    pages[currentPage]->runAction(PageTurn3D::create(kForwardTurnSeconds, kTurnGrid));
    ++currentPage;
    showPagesInView();
    arrowLeft->setVisible(true);
    arrowRight->setVisible(currentPage < kLastPage);
    PlaySE(SE_PAGE);
}

void CustomerListLayer::arrowLeftButtonCallback() {
    if (profileOpen || tutorial) return;
    // The page to bring back may still be turning away and must finish first. The clamp keeps the
    // index valid on page 0, where the next line ends the call.
    if (pages[std::clamp(currentPage - 1, 0, kLastPage)]->getNumberOfRunningActions() > 0) return;
    if (currentPage == 0) return;
    --currentPage;
    pages[currentPage]->runAction(ReverseTime::create(PageTurn3D::create(kBackTurnSeconds, kTurnGrid)));
    showPagesInView();
    arrowLeft->setVisible(currentPage != 0);
    arrowRight->setVisible(true);
    PlaySE(SE_PAGE);
}

// The button does not say which photo it is, so the type is derived from currentPage and the last
// touch point. That holds only while no page is moving, hence the check of all pages.
void CustomerListLayer::photoButtonCallback() {
    if (tutorial || anyPageTurning() || profileOpen) return;
    // On page 3 a touch at (135, -175) gives 4 x 2 + 1 + 2 = 11. On the record page the result
    // lies between -4 and -1 and is rejected below.
    const int slot =
        kPhotosPerPage * (currentPage - 1) + (lastTouchPoint.x > 0 ? 1 : 0) + (lastTouchPoint.y < 0 ? 2 : 0);
    if (slot < 0 || slot >= DebtorData::kDebtorTypeCount) return;
    DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[slot];
    // Tested before the appearance count, since a held-back type that has not appeared would
    // otherwise be ignored instead of asking for the review.
    if (d.area == -1) {
        ShareUtils::ShowAlertOkCancel(kReviewTitle, kReviewMessage, ReviewCheckAlertCallback);
        return;
    }
    if (d.appearCount < 1) return;
    CustomerProfileLayer* profile = CustomerProfileLayer::create(this, slot);
    if (!profile) return;
    addChild(profile, kZProfile);
    // Blocks the arrows and photos until the profile's closeButtonCallback clears it.
    profileOpen = true;
    // A badge exists only for an unread profile, so the type is marked as read and updated once,
    // at its first opening.
    if (newBadges[slot]) {
        newBadges[slot]->removeFromParent();
        newBadges[slot] = nullptr;
        d.profilePreviewed = true;
        Debtors()->UpdateDebtorPersonalData(slot);
    }
    Analytics::SendEvent("CustomerList", "select", "CustomerProfile", 0);
    PlaySE(SE_BUTTON);
}

void CustomerListLayer::ReviewCheckAlertCallback(int answer) {
    if (answer <= 0) return;
    _checkReview = true;
    Debtors()->SetReviewStart(bf::clock::now());
    ShareUtils::ShowMarketReview(PlatformSettings::kMakerWebPageUrl);
}

void CustomerListLayer::showTutorial() {
    Store& store = Store::shared();
    // A missing key counts as true, so the tutorial comes up the first time. The flag is cleared
    // and flushed before the layer is made, so quitting halfway does not bring it back.
    if (!store.getBool(kTutorialKey, true)) return;
    store.setBool(kTutorialKey, false);
    store.flush();
    tutorial = TutorialLayer::create(TUTORIAL_CUSTOMER_LIST, hud);
    if (tutorial) hud->addChild(tutorial, kZProfile);
}

void CustomerListLayer::update(float) {
    showPagesInView();
    // The tutorial hangs on the HUD, not on the album, and has to be removed here. Clearing the
    // pointer is what makes the arrows, photos and close button work again.
    if (tutorial && tutorial->phase == TutorialLayer::PHASE_FINISHED) {
        tutorial->removeFromParent();
        tutorial = nullptr;
    }
    // Polled because the reward is granted some time after the alert's answer. Dropping the
    // pointer and the flag afterwards makes the swap happen once.
    if (_checkReview && lockedPhoto && Debtors()->GetReviewUnlock()) {
        const std::string picture = "list_" + Debtors()->personalData[0].key + ".png";
        lockedPhoto->setNormalImage(Sprite::create(picture));
        lockedPhoto->setSelectedImage(Sprite::create(picture));
        lockedPhoto = nullptr;
        _checkReview = false;
    }
}

// Undoes what initWithHud did to the surroundings: the HUD's buttons work again and the header ad
// returns.
void CustomerListLayer::closeButtonCallback() {
    if (tutorial) return;
    hud->m_IsButtonEnable = true;
    // Stopping the actions first keeps the opening's callbacks from running on a removed page. The
    // loop takes references so that the array itself is nulled, which showPagesInView and
    // anyPageTurning test for.
    for (NodeGrid*& p : pages) {
        p->stopAllActions();
        p->removeFromParent(true);
        p = nullptr;
    }
    AdUtils::ShowHeaderAd(0);
    PlaySE(SE_BUTTON);
    // Kept alive to the end of the frame: this runs inside its own button.
    retain();
    autorelease();
    removeFromParent(true);
}
