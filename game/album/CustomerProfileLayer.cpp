// CustomerProfileLayer.cpp - one customer type's profile page.
#include "album/CustomerProfileLayer.h"

#include <algorithm>
#include <string>

#include "album/CustomerListLayer.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "engine/ui/widgets.h"
#include "state/Common.h"
#include "state/DebtorData.h"
#include "state/MapData.h"
#include "state/SoundManager.h"
#include "ui/BackKey.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"

using namespace bf;

namespace {

// Shows one customer type over the album: portrait, name plate and star ratings fly in above a
// scrolling record with the figures and description. initWithType sets up what lasts, namely the
// veil, the touch barrier and the close button, while MakeProfile builds everything that depends
// on the screen's shape under one content node and can be run again. The page shares state with
// the album that opened it: it fades out the album's veil on opening, and on closing restores that
// veil and clears the album's profileOpen.
const char* kBoldFont = "fonts/mplus-2p-bold.ttf";
const char* kBlackFont = "fonts/mplus-2p-black.ttf";
// closeButtonCallback also gives this value to the album's veil, so it has to equal the opacity
// the album fades its veil to.
constexpr uint8_t kDimmedOpacity = 200;
constexpr float kDimSeconds = 0.4f;
constexpr float kTilt = -5;  // degrees against the clock
constexpr float kCloseScale = 0.7f;
const Vec2 kClosePos(0, -340);
// Height of the close picture ("close.png") and the gap kept above it, so the
// last line of the scrolling record is never under the button.
constexpr float kCloseImageHeight = 96;
constexpr float kCloseClearance = 4;
constexpr float kScrollerBottom = -325;
const Color4B kBlack(0, 0, 0, 255);
const Color4B kPaleText(242, 242, 242, 255);
const Color4B kShadowGrey(128, 128, 128, 255);

// The mark that tells there is more below (the record and description
// scroll): at the view's lower right corner, pulsing, gone at the end.
const char* kMoreBelowImage = "message_next.png";
// Taken inwards from the view's right and bottom edges.
const Vec2 kMoreBelowInset(44, 26);
constexpr uint8_t kMoreBelowDim = 96;
constexpr float kMoreBelowPulseSeconds = 0.5f;

// The description box: 40 points per 18 characters, one line extra.
constexpr int kDescriptionCharsPerLine = 18;
// Slightly more than the line height of 38 set on the description, so each line leaves 2 points to
// spare.
constexpr float kDescriptionLineBox = 40;

Common* Commons() { return Singleton<Common>::GetInstance(); }

Label* MakeLabel(const std::string& text, const char* font, float size, Color4B colour) {
    Label* l = Label::createWithTTF(text, font, size);
    l->setTextColor(colour);
    return l;
}

// A block of five stars, `count` of them lit, with its caption.
Sprite* MakeStarBlock(const char* caption, int count, Vec2 start) {
    // Starts where the caller says, beyond the place it will take; FlyIn then brings it in.
    Sprite* block = Sprite::create("profile_star_bg.png");
    block->setPosition(start);
    Label* title = MakeLabel(caption, kBlackFont, 32, Color4B(255, 255, 255, 255));
    title->setRotation(kTilt);
    title->setPosition(Vec2(140, 90));
    block->addChild(title);
    for (int i = 0; i < 5; ++i) {
        // A count of 3 lights stars 0 to 2; 0 or less lights none, and 5 or more lights them all.
        Sprite* star = Sprite::create(i < count ? "star_on.png" : "star_off.png");
        star->setRotation(kTilt);
        // Each star stands 33 points further right and 4 higher, from (90, 40) to (222, 56), so
        // the row climbs along with the tilted caption.
        star->setPosition(Vec2(90 + 33.0f * float(i), 40 + 4.0f * float(i)));
        block->addChild(star);
    }
    return block;
}

// Flies a node in after `delay` seconds.
void FlyIn(Node* node, float delay, Vec2 to) {
    node->runAction(Sequence::create(DelayTime::create(delay), MoveTo::create(0.2f, to)));
}

}  // namespace

CustomerProfileLayer* CustomerProfileLayer::create(CustomerListLayer* album, int type) {
    auto* l = new CustomerProfileLayer();
    if (!l->initWithType(album, type)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

CustomerProfileLayer::~CustomerProfileLayer() = default;

// The whole-number division comes before the conversion: 40 characters give 2 x 40 + 40 = 120
// points, and an empty text still gets one line of 40.
float CustomerProfileLayer::DescriptionHeight(int characters) {
    return float(std::max(characters, 0) / kDescriptionCharsPerLine) * kDescriptionLineBox + kDescriptionLineBox;
}

// Measures returns against appearances, unlike the album's record page, which divides by loans.
// The fraction is cut off: 3 returns in 8 appearances give 37. There is no upper limit here.
int CustomerProfileLayer::SuccessRate(int returnNum, int appearCount) {
    return appearCount <= 0 ? 0 : int(float(returnNum) / float(appearCount) * 100.0f);
}

bool CustomerProfileLayer::initWithType(CustomerListLayer* a, int t) {
    // The type is used as an index into personalData by MakeProfile, so one out of range is
    // refused before anything is built.
    if (!Layer::init() || t < 0 || t >= DebtorData::kDebtorTypeCount) return false;
    setPosition(Vec2(0, 0));
    album = a;
    type = t;

    backdrop = Sprite::create("none.png");
    ScaleToCoverScreen(backdrop);
    backdrop->setColor(Color3B::black());
    backdrop->setOpacity(0);
    addChild(backdrop);
    backdrop->runAction(FadeTo::create(kDimSeconds, kDimmedOpacity));
    auto* barrier = EventListenerTouchOneByOne::create();
    // Claims and swallows touches so that they do not reach the album's pages and arrows
    // underneath.
    barrier->setSwallowTouches(true);
    barrier->onTouchBegan = [](Touch*, Event*) { return true; };
    barrier->onTouchEnded = [](Touch*, Event*) {};
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(barrier, this);
    CloseOnBackKey(this, [this] { closeButtonCallback(); });
    // The album's veil fades out while this one fades in, so the two do not add up to a darker
    // screen.
    if (album && album->getBackdrop()) album->getBackdrop()->runAction(FadeTo::create(kDimSeconds, 0));

    MakeProfile();

    auto* close = MenuItemImage::create("close.png", "close_tap.png", [this](Ref*) { closeButtonCallback(); });
    close->setScale(kCloseScale);
    Menu* menu = Menu::create({close});
    // The menu is a child of the layer, not of content: it survives a rebuild, and its place
    // follows the aspect while its size does not.
    menu->setPosition(kClosePos * ScreenAspectRatio());
    menu->setRelayout([](Node* self) { self->setPosition(kClosePos * ScreenAspectRatio()); });
    addChild(menu, 2);
    return true;
}

// The veil and close button stay, but the rebuilt parts fly in again and the record goes back to
// its top.
void CustomerProfileLayer::onVisibleSizeChanged(Size oldSize, Size newSize) {
    Layer::onVisibleSizeChanged(oldSize, newSize);
    // The page is made for the screen's aspect: made again for the new one.
    MakeProfile();
}

void CustomerProfileLayer::MakeProfile() {
    // Removing the old content also takes away its scroller and the moreBelow mark; the pointer to
    // the mark is set again further down.
    if (content) {
        content->removeFromParent(true);
        content = nullptr;
    }
    const DebtorData::DEBTOR_PERSONAL_DATA& d = Singleton<DebtorData>::GetInstance()->personalData[type];
    content = Node::create();

    Sprite* portrait = Sprite::create("real_" + d.key + "_normal.png");
    portrait->setPosition(Vec2(-200, 200));
    portrait->setOpacity(0);
    portrait->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(-120, 200)), FadeIn::create(0.5f)));
    content->addChild(portrait);

    Sprite* plate = Sprite::create("profile_name_bg.png");
    plate->setPosition(Vec2(500, 400));
    // Children of a sprite are placed from its lower left corner, so the texts need the plate's
    // centre as their origin.
    const Vec2 plateCentre(plate->getContentSize().width * 0.5f, plate->getContentSize().height * 0.5f);
    Label* name = MakeLabel(d.name, kBlackFont, 32, Color4B(255, 255, 255, 255));
    name->setAlignment(TextHAlignment::Center);
    name->setLineHeight(32);
    name->setRotation(kTilt);
    name->setPosition(plateCentre + Vec2(0, 25));
    plate->addChild(name);
    // Keeps the table index valid for areas outside the table: the -1 of a held-back type reads
    // entry 0.
    const int area = std::clamp(d.area, 0, kMapAreaTableSize - 1);
    Label* home = MakeLabel(std::string("(活動エリア:") + MAP_AREA_TABLE[area].name + ")", kBoldFont, 24,
                            Color4B(255, 255, 255, 255));
    home->setAlignment(TextHAlignment::Center);
    home->setRotation(kTilt);
    home->setPosition(plateCentre + Vec2(10, -30));
    plate->addChild(home);
    FlyIn(plate, 0.3f, Vec2(150, 350));
    content->addChild(plate);

    Sprite* rarity = MakeStarBlock("レア度", d.rarity, Vec2(500, 270));
    FlyIn(rarity, 0.4f, Vec2(150, 220));
    content->addChild(rarity);
    Sprite* wealth = MakeStarBlock("所持金", d.wealth, Vec2(520, 150));
    FlyIn(wealth, 0.5f, Vec2(170, 100));
    content->addChild(wealth);

    Sprite* panel = Sprite::create("profile_bg.png");
    panel->setScaleY(0.9f);
    panel->setPosition(Vec2(0, -155));
    content->addChild(panel);

    // The record scroller: rows counted from the container's top centre.
    const Size panelSize = panel->getContentSize();
    // This label is made just to count characters. The string's own size would count bytes, and a
    // Japanese character takes three in UTF-8.
    const int characters = Label::createWithTTF(d.profile, kBoldFont, 28)->getStringLength();
    const float descriptionHeight = DescriptionHeight(characters);
    Node* container = Node::create();
    // The rows use the top 220 points, where the description begins, and 20 are left below it. A
    // text of 40 characters makes 120 + 240 = 360.
    container->setContentSize(Size(panelSize.width, descriptionHeight + 240));

    struct Row {
        float y;
        const char* name;
        std::string value;
        Color4B colour;
        float lineY;
    };
    const Row rows[] = {
        {-38, "登場回数", std::to_string(d.appearCount) + "回", kBlack, -70},
        {-108, "貸出総額", Commons()->toStringWithAddComma(d.totalLoan) + "円", kBlack, -140},
        {-178, "回収総額", Commons()->toStringWithAddComma(d.totalReturn) + "円", Color4B(163, 30, 64, 255), -210},
    };
    for (const Row& r : rows) {
        Label* n = MakeLabel(r.name, kBoldFont, 30, kBlack);
        n->setRotation(kTilt);
        n->enableShadow(kShadowGrey, Size(2, -4), 2);
        n->setPosition(Vec2(-190, r.y));
        if (Sprite* first = n->getLetter(0)) first->setScale(1.25f);
        container->addChild(n, 1);
        Label* v = MakeLabel(r.value, kBoldFont, 28, r.colour);
        v->setAlignment(TextHAlignment::Right);
        // Anchored at the right, so longer amounts grow towards the name and not under the
        // percentage badge.
        v->setAnchorPoint(Vec2(1, 0.5f));
        v->setPosition(Vec2(90, r.y));
        container->addChild(v, 1);
        Sprite* line = Sprite::create("line2_red.png");
        line->setPosition(Vec2(-90, r.lineY));
        container->addChild(line, 0);
    }
    Sprite* badge = Sprite::create("percentage_bg.png");
    badge->setPosition(Vec2(180, -110));
    container->addChild(badge, 0);
    Label* rateTitle = MakeLabel("回収成功率", kBlackFont, 23, kPaleText);
    rateTitle->setRotation(kTilt);
    rateTitle->setPosition(Vec2(180, -85));
    container->addChild(rateTitle, 1);
    Label* rate = MakeLabel(Commons()->toStringWithAddComma(SuccessRate(d.returnNum, d.appearCount)) + "%", kBlackFont,
                            40, kPaleText);
    rate->enableOutline(Color4B(128, 128, 128, 255), 1);
    rate->setRotation(kTilt);
    rate->setPosition(Vec2(190, -130));
    // The last letter is the per cent sign, drawn smaller than the digits.
    if (Sprite* percent = rate->getLetter(rate->getStringLength() - 1)) percent->setScale(0.7f);
    container->addChild(rate, 1);

    Label* description = Label::createWithTTF(d.profile, kBoldFont, 28, Size(500, descriptionHeight),
                                              TextHAlignment::Left, TextVAlignment::Top);
    description->setTextColor(kBlack);
    description->setLineHeight(38);
    description->setAnchorPoint(Vec2(0, 1));
    description->setPosition(Vec2(-250, -220));
    container->addChild(description, 1);

    const float halfPage = getContentSize().width * 0.5f;
    const Vec2 shift(halfPage, container->getContentSize().height);
    // Turns positions counted from the top centre into ones from the container's lower left
    // corner: with halfPage 320 and height 360, (-190, -38) becomes (130, 322). The scroller is
    // placed at -halfPage, which cancels the sideways shift. Must follow the last addChild, or
    // later children would be left unshifted.
    for (Node* child : container->getChildren()) child->setPosition(child->getPosition() + shift);

    // The view's bottom edge sits just above the close button (in this page's
    // points; the page shrinks on squarer screens, the button does not), so
    // the button covers no line of the record.
    const float closeTop = kClosePos.y + kCloseImageHeight * kCloseScale * 0.5f / ScreenAspectRatio() + kCloseClearance;
    // At aspect 1 the button's top is at -340 + 33.6 + 4 = -302.4, which wins over -325. At 0.8
    // the half height counts as 42 in the page's points, giving -294.
    const float viewBottom = std::max(kScrollerBottom, closeTop);
    // The height loses exactly what the bottom edge was raised by, so the top edge stays in place
    // on every screen.
    const Size viewSize(panelSize.width, panelSize.height - 100 - (viewBottom - kScrollerBottom));
    ScrollView* scroller = ScrollView::create(viewSize, container);
    scroller->setDirection(ScrollView::Direction::Vertical);
    scroller->setIgnoreAnchorPointForPosition(true);
    scroller->setPosition(Vec2(-halfPage, viewBottom));
    // The lowest offset shows the top of the record, where reading starts.
    scroller->setContentOffset(scroller->minContainerOffset());
    content->addChild(scroller, 1);

    moreBelow = Sprite::create(kMoreBelowImage);
    moreBelow->setPosition(Vec2(halfPage - kMoreBelowInset.x, viewBottom + kMoreBelowInset.y));
    moreBelow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(kMoreBelowPulseSeconds, kMoreBelowDim),
                                                                FadeTo::create(kMoreBelowPulseSeconds, 255))));
    content->addChild(moreBelow, 2);
    // Half a point short of the end counts as the end.
    auto showMoreBelow = [this](ScrollView* view) {
        // The offset's y grows towards its maximum as the reader moves down, so a smaller value
        // means that more text follows.
        moreBelow->setVisible(view->getContentOffset().y < view->maxContainerOffset().y - 0.5f);
    };
    scroller->setScrollCallback(showMoreBelow);
    // Called once by hand so that the mark is right before the first scroll.
    showMoreBelow(scroller);

    // On screens squarer than the design the page shrinks with the screen.
    content->setScale(ScreenAspectRatio());
    addChild(content, 1);
}

void CustomerProfileLayer::closeButtonCallback() {
    if (album) {
        if (Node* b = album->getBackdrop()) {
            // The fade started on opening may still be running and would overwrite the opacity set
            // next.
            b->stopAllActions();
            b->setOpacity(kDimmedOpacity);
        }
        // Lets the album's arrows, swipes and photos respond again.
        album->profileOpen = false;
    }
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_BUTTON);
    // Kept alive to the end of the frame: this runs inside its own button.
    retain();
    autorelease();
    removeFromParent(true);
}
