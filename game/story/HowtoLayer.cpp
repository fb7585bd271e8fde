// HowtoLayer.cpp - the four how-to pages: pictures, titles, explanations and
// the page dots.
#include "story/HowtoLayer.h"

#include <algorithm>

#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "engine/ui/widgets.h"
#include "state/GameLook.h"
#include "state/SoundManager.h"
#include "ui/BackKey.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"

using namespace bf;

namespace {

constexpr float kTitleSize = 32;
constexpr float kTextSize = 24;

struct HOWTO_PAGE {
    const char* title;
    const char* picture;
    const char* text;
};

// Index i is page i everywhere: the picture is read once in init, the title and text again on each
// turn. An extra row fails to compile, but a missing one leaves null strings, so change kPageCount
// together with the table.
const HOWTO_PAGE kPages[HowtoLayer::kPageCount] = {
    {"顧客訪問", "img_howtoplay_1.png",
     "PCをタップしてメールを送ると顧客が来訪します。\nまた、宣伝したりSNSでシェアすると連続で来訪します。"},
    {"顧客への貸出", "img_howtoplay_2.png",
     "来訪した顧客に、お金を貸すかどうかを選択できます。\n右上にあるアイコンをタップすることで\n顧客情報を見ることが"
     "できます。"},
    {"顧客への取り立て", "img_howtoplay_3.png",
     "お金を貸した顧客が街に出現します。\nタップをして取り立てを行いましょう。"},
    {"顧客の返済拒否", "img_howtoplay_4.png",
     "返済を拒否してきた場合には、脅すことで\n金利を引き上げることができます。\nただし脅しに失敗すると顧客は逃げて"
     "しまいます。"},
};

const Color3B kBackdropColor(12, 12, 12);
const Vec2 kPageViewPos(0, 130);
const Vec2 kTitlePos(0, 430);
const Vec2 kTextPos(0, -200);
// Dot i sits at (kDotStepX * i + kDotFirstX, kDotY).
constexpr float kDotStepX = 20;
// With a step of 20 the four dots stand at x = -40, -20, 0 and 20. Another page would put its dot
// at 40.
constexpr float kDotFirstX = -40;
constexpr float kDotY = -270;
constexpr float kDotRadius = 5;
constexpr float kDotDimAlpha = 0.5f;
const Vec2 kClosePos(0, -350);
constexpr float kCloseScale = 0.7f;

}  // namespace

// Returns nullptr if init fails. Otherwise the layer is autoreleased, so the caller has to add it
// to a parent or retain it to keep it.
HowtoLayer* HowtoLayer::create() {
    auto* l = new HowtoLayer();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool HowtoLayer::init() {
    if (!Layer::init()) return false;
    // Positions are relative to the centre of the screen.
    const Size visible = Director::shared().getVisibleSize();
    setPosition(Vec2(visible.width * 0.5f, visible.height * 0.5f));
    closed = false;
    shownPage = 0;

    // An opaque backdrop that takes every touch, so the sheet below stays still.
    Dimmer* backdrop = CreateModalBackdrop();
    backdrop->setColor(kBackdropColor);
    backdrop->setOpacity(255);
    addChild(backdrop, 0);
    SwallowTouchesUnder(this);
    CloseOnBackKey(this, [this] { closeButtonCallback(); });

    // Everything but the backdrop, fitted to short screens as one column.
    Node* content = Node::create();
    addChild(content, 1);

    pageView = PageView::create();
    pageView->setTouchEnabled(true);
    pageView->setAnchorPoint(Vec2(0.5f, 0.5f));
    pageView->setPosition(kPageViewPos);
    Size first;
    for (int i = 0; i < kPageCount; ++i) {
        ImageView* image = ImageView::create(kPages[i].picture);
        // Anchored at its lower left corner, the picture exactly covers a page of the same size.
        image->setAnchorPoint(Vec2(0, 0));
        Layout* page = Layout::create();
        page->setContentSize(image->getContentSize());
        page->addChild(image);
        pageView->addPage(page);
        if (i == 0) first = image->getContentSize();
    }
    // The view has one size for all pages, taken from the first picture, so the pictures should
    // share their dimensions.
    pageView->setContentSize(first);

    titleLabel = Label::createWithTTF(kPages[0].title, kFontBold, kTitleSize);
    titleLabel->setAlignment(TextHAlignment::Center);
    titleLabel->setTextColor(kWhite);
    titleLabel->setPosition(kTitlePos);
    content->addChild(titleLabel, 1);

    textLabel = Label::createWithTTF(kPages[0].text, kFontBold, kTextSize);
    textLabel->setAlignment(TextHAlignment::Center);
    textLabel->setTextColor(kWhite);
    textLabel->setPosition(kTextPos);
    content->addChild(textLabel, 1);

    dots = DrawNode::create();
    content->addChild(dots, 1);
    drawDots(0);

    // The event goes on as an int because the header only forward-declares PageView and cannot
    // name its nested EventType. The callback writes to both labels and the dots, so they are
    // created before it is registered.
    pageView->addEventListener([this](Ref* sender, PageView::EventType e) { pageChangeCallback(sender, int(e)); });
    // The page keys turn the pages; the sheet below does not scroll with them.
    TurnPagesOnPageKeys(this, [this](int step) { turnPage(step); });
    content->addChild(pageView, 0);

    auto* close = MenuItemImage::create("close.png", "close_tap.png", [this](Ref*) { closeButtonCallback(); });
    close->setScale(kCloseScale);
    Menu* menu = Menu::create({close});
    menu->setPosition(kClosePos);
    content->addChild(menu, 1);
    // Top and bottom edge of the column. Content sizes ignore the node's scale, hence the factor
    // on the button: one 100 high would end at -350 - 35 = -385. The title has to exist by now, as
    // its measured height is used.
    PlaceFittedContent(content, kTitlePos.y + titleLabel->getContentSize().height * 0.5f,
                       kClosePos.y - close->getContentSize().height * kCloseScale * 0.5f);
    return true;
}

// Redraws the whole row, since a DrawNode keeps what was drawn before, and records each opacity
// for getDotAlpha.
void HowtoLayer::drawDots(int litPage) {
    dots->clear();
    for (int i = 0; i < kPageCount; ++i) {
        dotAlpha[i] = i == litPage ? 1.0f : kDotDimAlpha;
        dots->drawDot(Vec2(kDotStepX * i + kDotFirstX, kDotY), kDotRadius, Color4F(1, 1, 1, dotAlpha[i]));
    }
}

float HowtoLayer::getDotAlpha(int page) const { return page >= 0 && page < kPageCount ? dotAlpha[page] : 0.0f; }

// Swipes and page keys both end here, so title, text, dots and sound change in one place. The
// clamp keeps the index inside kPages.
void HowtoLayer::pageChangeCallback(Ref*, int event) {
    if (event != int(PageView::EventType::TURNING)) return;
    const int p = std::max(0, std::min(pageView->getCurrentPageIndex(), kPageCount - 1));
    shownPage = p;
    titleLabel->setString(kPages[p].title);
    textLabel->setString(kPages[p].text);
    drawDots(p);
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_PAGE);
}

// On page 3 a step of +1 clamps back to 3, so nothing scrolls and no page sound is played.
void HowtoLayer::turnPage(int step) {
    if (closed) return;
    const int target = std::max(0, std::min(pageView->getCurrentPageIndex() + step, kPageCount - 1));
    // The page view ends the turn with its page-turn event, as after a swipe.
    if (target != pageView->getCurrentPageIndex()) pageView->scrollToPage(target);
}

// Shared by the close button and the back key. The layer does not remove itself, so the menu item
// that is calling is not destroyed during its own callback.
void HowtoLayer::closeButtonCallback() {
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_BUTTON);
    closed = true;
}
