// TutorialLayer.cpp - the tutorial overlay: its script lines, the veil and its
// spotlight, the secretary's lines, the hints and the loan lesson's visitors.
#include "story/TutorialLayer.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/design_size.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "state/DebtorData.h"
#include "state/GameLook.h"
#include "state/Models.h"
#include "state/SaveData.h"
#include "ui/ScreenAspect.h"
#include "ui/Secretary.h"
#include "ui/TextWindow.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {

// The secretary's lines and the hints, by index.
const char* const kScript[TutorialLayer::kScriptLineCount] = {
    "おめでとうございますっ！部屋は狭くてボロボロですが、頑張ってお金を貯めていいオフィスに移りましょう！",
    "私たちは「ブラスファーン屋」なので、お金に困っている人達に、お金を貸して高額な利息でお金を稼いでいきます。",
    "パソコンから宣伝メールを送るとお客さんがきます。\n早速パソコンを操作してみてください。",
    "お客さんがきました。",
    "お客さんは様々な方がいて、それぞれ必要な額や回収確率が異なるので社長の目利きが重要です。",
    "プロフィールやセリフを見ながら慎重かつ大胆にお金を貸していきましょう！",
    "街なか画面ではお客さんからお金を回収できます。",
    "頭の上の時計が満タンになったらタップをして回収をしましょう！今回は特別に、回収時間を早めておきますね。",
    "お客さんの中には、このように返済を渋ってくる人もいます。",
    "そんな時は脅して回収金額をつり上げましょう。ただし脅しすぎると逃げられることもあるので、相手の表情や様子を見て判断"
    "してください",
    "今回は試しに脅してみましょう。左の\n「脅す」ボタンを押してください。",
    "脅しに成功しました！",
    "中央に表示されている貸し出し金額と比較してみてください。回収時の金額がさらに上がりましたね！",
    "では、さらにもう一度「脅す」ボタンを押してみましょう！",
    "さらに脅すことに成功しました！回収金額がまた上がりましたね！",
    "そろそろ相手の様子がおかしいので、逃げられる前に右の「回収」ボタンを押して、お金を回収しましょう。",
    "無事、お金を回収することが出来ました！",
    "このようにお金の貸付と回収を繰り返して軍資金を増やしてください。\nまた、シマは拡大や投資も出来るので、お時間ある時"
    "に"
    "絶対に見ておいてくださいね。",
    "いかがでしたか？このようにお仕事をしていきます。",
    "では、さっそく宣伝メールを送って、お金を貸しましょう！",
    "忘れてました！最後にヤクザの来訪について説明します。",
    "ヤクザは、定期的に事務所を訪れては上納金を要求してきます。",
    "厄介な存在ですが、シマで働くためには仕方がありません。",
    "説明は以上です。\nまずは次のシマを買い上げるため、￥1,500,"
    "000を集めてください。\n早く事務所を拡大して、一緒に“あの人”"
    "への復讐を果たしましょう。",
    "こちらは顧客名簿です。",
    "いままでの貸出総額や利益などが確認することが出来ます。",
    "また、顧客を選択すると詳細プロフィールとともに、今までの回収成功率などを確認することが出来ます。",
    "利益率や回収率の高いお客さんを見つけて、どんどん利益を上げていきましょう。",
    "こちらはシマ画面です。お金が貯まったら次のシマを買い上げて勢力を拡大しましょう。\nシマが拡大すれば、貸付金額も増え"
    "て"
    "より大きなお金を動かすことができます",
    "また、それぞれのシマに投資をしておくと、自動的に1日に1回それぞれのシマから利益が得られます。",
    "投資をすればするほど、納められる利益率が上昇します。（MAX Lv.10まで）",
    "定期的に投資をして、安定した利益を上げることも忘れないようにしましょう。",
    "",
    "",
    "",
    "パソコンをタップすると宣伝メールを一斉に送れます。\nお金に困ってる人たちに送り続けましょう",
    "お金を貸すだけでは意味がありません。先ほど貸したお客さんからお金を回収しに行きましょう！",
};

// The lines each script plays, by type.
const int kLinesPc[] = {0, 1, 2};
const int kLinesLoanFirst[] = {3, 4, 5};
const int kLinesLoanSecond[] = {36};
const int kLinesTown[] = {6, 7};
const int kLinesThreaten1[] = {8, 9, 10};
const int kLinesThreaten2[] = {11, 12, 13};
const int kLinesThreaten3[] = {14, 15};
const int kLinesCollected[] = {16, 17};
const int kLinesGang1[] = {18, 19};
const int kLinesGang2[] = {20, 21, 22, 23};
const int kLinesCustomerList[] = {24, 25, 26, 27};
const int kLinesMapList[] = {28, 29, 30, 31};
// The PC lesson's hint window.
constexpr int kPcHintLine = 35;

// A script's lines and their count.
template <int N>
const int* Lines(int* count, const int (&lines)[N]) {
    *count = N;
    // The line arrays have static storage, so the pointer stays valid after the call. N is deduced
    // from the array, so the count follows when a line is added or removed.
    return lines;
}

// The spotlight on the PC: scaled in, then moved.
const Size kPcSpotSize(350, 250);
const Vec2 kPcSpotCentre(0, 20);
constexpr float kPcSpotScaleSeconds = 0.65f;
constexpr float kPcSpotMoveSeconds = 0.2f;
// The spotlight on the HUD's scene button (go to town, back to the office).
const Size kButtonSpotSize(250, 240);
constexpr float kButtonSpotScaleSeconds = 0.6f;
constexpr float kButtonSpotMoveSeconds = 0.2f;

// Hints: the label and the PC lesson's window.
constexpr float kHintFontSize = 48;
const Vec2 kTapScreenHintPos(0, 150);
const Vec2 kMoveHintPos(0, 0);
constexpr float kHintWindowY = -380;
// Half the hint window's frame and its centre above the window's origin; on
// squarer screens the frame stays clear of the footer banner.
constexpr float kHintFrameHalfHeight = 105;
// The frame reaches 105 - 40 = 65 below the window's origin and 145 above it. With the origin at
// -380 it spans -445 to -235.
constexpr float kHintFrameY = 40;

// Z-orders inside the overlay.
constexpr int kZBlocker = 0;
constexpr int kZClipper = 0;
// One above the veil. The loan lesson lifts both the touch blocker and the secretary to this
// level, and the customer album uses it for the secretary.
constexpr int kZLoanLayer = 1;
constexpr int kZHint = 2;

}  // namespace

// Before C++17 a static constexpr array needs this definition outside the class, because
// VisitorClosed indexes it with a run-time value.
constexpr int TutorialLayer::kScriptedVisitors[];

// An index outside the table gives an empty string, not nullptr, so the result can be shown or
// compared directly.
const char* TutorialLayer::ScriptLine(int index) {
    if (index < 0 || index >= kScriptLineCount) return "";
    return kScript[index];
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

TutorialLayer* TutorialLayer::create(TUTORIAL_TYPE t, UILayer* h) {
    auto* layer = new TutorialLayer();
    if (!layer->initWithType(t, h)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The larger of the two ratios is used for both axes, so the image keeps its shape and still
// covers the longer side: a screen 1.2 times the design width and 1.0 times its height gives 1.2.
// The floor of 1 keeps smaller screens at full image size.
float TutorialLayer::coverScale() const {
    const Size visible = Director::shared().getVisibleSize();
    return std::max({1.0f, visible.width / kDesignWidth, visible.height / kDesignHeight});
}

// The type decides how the secretary arrives: here after a delay, from InFinishCallback for the PC
// lesson, or from SetType for the loan lesson. The HUD is only borrowed and may be null; each use
// of it checks for that.
bool TutorialLayer::initWithType(TUTORIAL_TYPE t, UILayer* h) {
    if (!CustomLayer::init()) return false;
    // Every owner already has its origin at the screen centre.
    setPosition(Vec2(0, 0));
    type = t;
    hud = h;
    phase = PHASE_ENTERING;
    // -1 means that no line has been handed to the text window yet; update sends the first one and
    // moves on to 0.
    step = -1;
    blocking = true;

    // 1. The touch blocker: swallows every touch while blocking is on.
    touchBlocker = Sprite::create("none.png");
    touchBlocker->setOpacity(0);
    addChild(touchBlocker, kZBlocker);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // A touch is swallowed only if it is claimed here, so clearing `blocking` lets touches through
    // without removing the listener. The listener hangs on the blocker sprite, so the sprite's
    // z-order decides what it covers.
    listener->onTouchBegan = [this](Touch*, Event*) { return blocking; };
    listener->onTouchEnded = [](Touch*, Event*) {};
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, touchBlocker);

    // 2. The veil, darkening everything outside the stencil's hole; the hole
    // starts over the whole screen, so nothing is darkened yet.
    const float cover = coverScale();
    veil = Sprite::create("none.png");
    veil->setColor(Color3B::black());
    veil->setScale(cover);
    veil->setOpacity(0);
    veil->runAction(
        Sequence::create(FadeTo::create(kVeilSeconds, kVeilOpacity), CallFunc::create([this] { InFinishCallback(); })));
    stencil = Sprite::create("none.png");
    clipper = ClippingNode::create(stencil);
    clipper->setInverted(true);
    clipper->setAlphaThreshold(0.0f);
    clipper->addChild(veil);
    addChild(clipper, kZClipper);
    // Has to follow the creation of the stencil, since openSpotlight does nothing without one.
    openSpotlight();

    // 3. The secretary.
    if ((t >= TUTORIAL_TOWN && t <= TUTORIAL_GANG_2) || t == TUTORIAL_MAP_LIST) {
        runAction(
            Sequence::create(DelayTime::create(kSecretaryDelay), CallFunc::create([this] { bringSecretary(0); })));
        // For the threat scripts, TUTORIAL_COLLECTED and TUTORIAL_GANG_2 the buttons come back in
        // lastLineRead.
        setHudButtons(false);
    } else if (t == TUTORIAL_CUSTOMER_LIST) {
        // The album script runs without a veil. The veil and the stencil belong to the clipper, so
        // their pointers are cleared with it; the spotlight code takes a null stencil to mean that
        // there is nothing to move.
        clipper->removeFromParent();
        clipper = nullptr;
        veil = stencil = nullptr;
        runAction(Sequence::create(DelayTime::create(kAlbumSecretaryDelay),
                                   CallFunc::create([this] { bringSecretary(kZLoanLayer); })));
    }
    // Type 1 brings her from InFinishCallback.

    scheduleUpdate();
    return true;
}

void TutorialLayer::InFinishCallback() {
    // Only the entering phase moves on, so a phase set by SetType during the fade is kept.
    if (phase == PHASE_ENTERING) phase = PHASE_RUNNING;
    if (type == TUTORIAL_PC)
        runAction(Sequence::create(DelayTime::create(kSecretaryDelay), CallFunc::create([this] {
                                       // The type is tested again because SetType may have
                                       // switched to the loan lesson during the delay, and that
                                       // lesson schedules its own arrival.
                                       if (type == TUTORIAL_PC) bringSecretary(0);
                                   })));
}

// One secretary at a time: a call while she is still present does nothing. Resetting the step
// makes update begin the current script at its first line.
void TutorialLayer::bringSecretary(int z) {
    if (secretary) return;
    secretary = Secretary::create();
    if (!secretary) return;
    secretary->setPosition(Vec2(0, 0));
    addChild(secretary, z);
    step = -1;
}

void TutorialLayer::setHudButtons(bool on) {
    if (hud) hud->m_IsButtonEnable = on;
}

// ---------------------------------------------------------------------------
// Switching the script (the loan lesson)
// ---------------------------------------------------------------------------

void TutorialLayer::SetType(TUTORIAL_TYPE t) {
    // Other types only change the script and restart it at its first line. The loan lesson also
    // clears what the PC lesson left behind: its hints, its spotlight and its released touches.
    phase = PHASE_RUNNING;
    type = t;
    step = -1;
    if (t != TUTORIAL_LOAN) return;
    removeHints();
    openSpotlight();
    m_LoanSecondPart = false;
    visitorsClosed = 0;
    // The first visitor is requested at once, before the secretary arrives. Blocking keeps the
    // visitor from being answered until lastLineRead releases touches.
    m_VisitorRequest = kScriptedVisitors[0];
    touchBlocker->setLocalZOrder(kZLoanLayer);
    blocking = true;
    runAction(Sequence::create(DelayTime::create(kLoanSecretaryDelay),
                               CallFunc::create([this] { bringSecretary(kZLoanLayer); })));
}

// Hands out a request once and then returns -1, so a caller that polls every frame brings each
// visitor a single time.
int TutorialLayer::TakeVisitorRequest() {
    const int t = m_VisitorRequest;
    m_VisitorRequest = -1;
    return t;
}

// An amount of 0 or less records no loan. With funds of 10,000 a loan of 10,000 goes through and
// leaves 0, while 10,001 is skipped. The customer type indexes personalData unchecked, so it must
// be a valid type.
void TutorialLayer::VisitorClosed(int amount, int customerType) {
    // A visitor asking more than the player holds is not lent.
    if (hud && amount > 0 && amount <= hud->GetFunds()) {
        // One commit, as the office's loans: statistics, totals, slot, count, money.
        bf::Store::Transaction action;
        DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[customerType];
        d.appearCount = std::min(d.appearCount + 1, DebtorData::kStatisticCap);
        // Added as long long because the sum can pass the int range before the cap applies:
        // 2,000,000,000 + 500,000,000 is above 2,147,483,647.
        d.totalLoan = int(std::min<long long>((long long)d.totalLoan + amount, DebtorData::kStatisticCap));
        Debtors()->UpdateDebtorPersonalData(customerType);
        Save()->AddTotalLoanMoney(amount);
        Save()->AddTotalLoanNum(1);
        hud->MakeLoanLabel(hud->GetLoan() + 1);
        hud->FinishReturnMoneyAnime();
        hud->MakeMoneyLabel(hud->GetFunds() - amount);
        DebtorData::BORROWD_PERSON_DATA slot;
        slot.time = int(clock::now());
        slot.money = amount;
        slot.type = customerType;
        Debtors()->AddBorrowdData(slot);
    }
    // Counted whether or not money was lent, so a refused visitor also moves the lesson on. After
    // the first one closes, the count is 1 and entry 1 is requested.
    ++visitorsClosed;
    if (visitorsClosed < kScriptedVisitorCount) {
        m_VisitorRequest = kScriptedVisitors[visitorsClosed];
        return;
    }
    // All three have been: on to the town.
    m_LoanSecondPart = true;
    // Touches stay blocked from here until the spotlight reaches the scene button. The flag set
    // above makes scriptLines choose the second list when the secretary returns.
    blocking = true;
    bringSecretary(kZLoanLayer);
}

// ---------------------------------------------------------------------------
// Per frame: the secretary's lines
// ---------------------------------------------------------------------------

const int* TutorialLayer::scriptLines(int* count) const {
    switch (type) {
        case TUTORIAL_PC:
            return Lines(count, kLinesPc);
        case TUTORIAL_LOAN:
            return m_LoanSecondPart ? Lines(count, kLinesLoanSecond) : Lines(count, kLinesLoanFirst);
        case TUTORIAL_TOWN:
            return Lines(count, kLinesTown);
        case TUTORIAL_THREATEN_1:
            return Lines(count, kLinesThreaten1);
        case TUTORIAL_THREATEN_2:
            return Lines(count, kLinesThreaten2);
        case TUTORIAL_THREATEN_3:
            return Lines(count, kLinesThreaten3);
        case TUTORIAL_COLLECTED:
            return Lines(count, kLinesCollected);
        case TUTORIAL_GANG_1:
            return Lines(count, kLinesGang1);
        case TUTORIAL_GANG_2:
            return Lines(count, kLinesGang2);
        case TUTORIAL_CUSTOMER_LIST:
            return Lines(count, kLinesCustomerList);
        case TUTORIAL_MAP_LIST:
            return Lines(count, kLinesMapList);
        default:
            *count = 0;
            // There is nothing to index here, so callers must look at the count before using the
            // pointer.
            return nullptr;
    }
}

// Drives the script from the secretary's state. With three lines, step goes from -1 to 0 with the
// first line, then up by one each time a line has been read; at 3 lastLineRead runs once, and the
// step test stops it from running again while she leaves.
void TutorialLayer::update(float) {
    if (!secretary) return;
    if (secretary->state == Secretary::STATE_GONE) {
        secretary->removeFromParent();
        // Cleared before secretaryGone runs, so that a later bringSecretary can bring her in
        // again.
        secretary = nullptr;
        secretaryGone();
        return;
    }
    if (secretary->state != Secretary::STATE_IN) return;
    int count = 0;
    const int* lines = scriptLines(&count);
    if (step == -1) {
        step = 0;
        if (count > 0) secretary->window->SetNextText(kScript[lines[0]]);
        return;
    }
    if (step >= count || !secretary->window->isRead) return;
    ++step;
    if (step < count)
        secretary->window->SetNextText(kScript[lines[step]]);
    else
        lastLineRead();
}

// Holds what may happen while she is still leaving; secretaryGone does what has to wait until she
// is off the screen.
void TutorialLayer::lastLineRead() {
    secretary->StartFinishAnimation();
    switch (type) {
        case TUTORIAL_LOAN:
            if (!m_LoanSecondPart) {
                // The visitor waiting behind her can now be answered.
                blocking = false;
            } else {
                setHudButtons(true);
                Save()->SetNextTutorial();
            }
            break;
        case TUTORIAL_THREATEN_1:
        case TUTORIAL_THREATEN_2:
        case TUTORIAL_THREATEN_3:
        case TUTORIAL_GANG_2:
            setHudButtons(true);
            // A script calls SetNextTutorial either here or in secretaryGone, not in both, or the
            // saved state would be advanced twice for one lesson.
            Save()->SetNextTutorial();
            break;
        case TUTORIAL_COLLECTED:
            setHudButtons(true);
            break;
        default:
            break;
    }
}

void TutorialLayer::secretaryGone() {
    // The PC and loan lessons stay blocked while the spotlight travels, and its callback releases
    // them. The first part of the loan lesson was already released in lastLineRead.
    if (type != TUTORIAL_PC && type != TUTORIAL_LOAN) blocking = false;
    switch (type) {
        case TUTORIAL_PC:
            spotlightOnPc(&TutorialLayer::pcFocusCallback);
            break;
        case TUTORIAL_LOAN:
            // After the first part nothing happens here, as the visitors carry the lesson on.
            // After the second the phase test lets the spotlight start only once.
            if (m_LoanSecondPart && phase == PHASE_RUNNING) {
                phase = PHASE_SPOTLIGHT;
                spotlightOnSceneButton();
            }
            break;
        case TUTORIAL_TOWN:
            phase = PHASE_FINISHED;
            Save()->SetNextTutorial();
            break;
        case TUTORIAL_COLLECTED:
            spotlightOnSceneButton();
            Save()->SetNextTutorial();
            break;
        case TUTORIAL_GANG_1:
            Save()->SetNextTutorial();
            setHudButtons(true);
            phase = PHASE_SPOTLIGHT;
            spotlightOnPc(&TutorialLayer::pcFocusCallbackGang);
            break;
        default:
            phase = PHASE_FINISHED;
            break;
    }
}

// ---------------------------------------------------------------------------
// The spotlight and the hints
// ---------------------------------------------------------------------------

void TutorialLayer::openSpotlight() {
    if (!stencil) return;
    // A move still under way would otherwise go on scaling the hole and then run its callback,
    // bringing back a hint that no longer applies.
    stencil->stopAllActions();
    stencil->setScale(coverScale());
    stencil->setPosition(Vec2(0, 0));
    m_SpotShown = false;
    m_SpotSize = Director::shared().getVisibleSize();
    m_SpotCentre = Vec2(0, 0);
}

void TutorialLayer::moveSpotlight(Size size, Vec2 centre, float scaleSeconds, float moveSeconds,
                                  void (TutorialLayer::*then)()) {
    // The target is stored before the animation starts, so these fields describe where the hole is
    // going and not where it is at the moment.
    m_SpotSize = size;
    m_SpotCentre = centre;
    m_SpotShown = true;
    if (!stencil) {
        (this->*then)();
        // Without a stencil there is no animation to wait for, so the callback has already run by
        // the time this returns.
        return;
    }
    stencil->stopAllActions();
    const Size image = stencil->getContentSize();
    // Turns a size in points into a scale per axis: an image 500 wide needs 350 / 500 = 0.7 for
    // the PC's hole. An image without a size gets 1 instead of a division by zero.
    const float sx = image.width > 0 ? size.width / image.width : 1.0f;
    const float sy = image.height > 0 ? size.height / image.height : 1.0f;
    // The steps run one after another. For the PC the hole shrinks for 0.65 s and moves for 0.2 s,
    // so the callback comes after 0.85 s; for the scene button it comes after 0.8 s.
    stencil->runAction(Sequence::create(ScaleTo::create(scaleSeconds, sx, sy), MoveTo::create(moveSeconds, centre),
                                        CallFunc::create([this, then] { (this->*then)(); })));
}

void TutorialLayer::spotlightOnPc(void (TutorialLayer::*then)()) {
    moveSpotlight(kPcSpotSize, kPcSpotCentre, kPcSpotScaleSeconds, kPcSpotMoveSeconds, then);
}

// The hole goes where the HUD draws its scene button on this screen: the HUD's
// footer moves up on squarer screens, and the button with it.
void TutorialLayer::spotlightOnSceneButton() {
    moveSpotlight(kButtonSpotSize, sceneButtonCentre(), kButtonSpotScaleSeconds, kButtonSpotMoveSeconds,
                  &TutorialLayer::backButtonFucusCallback);
}

Vec2 TutorialLayer::sceneButtonCentre() {
    // Without a HUD or its button, a fixed place below the centre is used, scaled by the screen's
    // aspect ratio.
    if (!hud || !hud->GetSceneSwitchButton()) return Vec2(0, -350 * ScreenAspectRatio());
    Node* button = hud->GetSceneSwitchButton();
    const Size s = button->getContentSize();
    // The button and the overlay have different parents, so its middle is taken through world
    // space into the overlay's own coordinates.
    return convertToNodeSpace(button->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f)));
}

void TutorialLayer::onVisibleSizeChanged(Size oldSize, Size newSize) {
    CustomLayer::onVisibleSizeChanged(oldSize, newSize);
    // The cover and a hole over the HUD's button follow the screen once the
    // HUD has been laid out again too: before the next frame is drawn.
    scheduleOnce([this](float) { fitSpotlightToScreen(); }, 0, "fitSpotlight");
}

void TutorialLayer::fitSpotlightToScreen() {
    // A spotlight on its way ends where it was sent.
    if (!stencil || stencil->getNumberOfRunningActions() > 0) return;
    // An open hole is scaled to cover the new screen. A hole of the scene button's size is centred
    // on the button again, and the PC's hole stays at its fixed place. The size is what tells the
    // two apart, so the two spot sizes must remain different.
    if (!m_SpotShown) {
        stencil->setScale(coverScale());
        m_SpotSize = Director::shared().getVisibleSize();
    } else if (m_SpotSize.width == kButtonSpotSize.width && m_SpotSize.height == kButtonSpotSize.height) {
        m_SpotCentre = sceneButtonCentre();
        stencil->setPosition(m_SpotCentre);
    }
}

// Clearing the pointers makes a second call harmless and lets the hint code see that nothing is
// shown.
void TutorialLayer::removeHints() {
    if (hintLabel) {
        hintLabel->removeFromParent();
        hintLabel = nullptr;
    }
    if (textWindow) {
        textWindow->removeFromParent();
        textWindow = nullptr;
    }
}

// Replaces a label that is still shown, so hints do not pile up on each other.
void TutorialLayer::showHintLabel(const char* text, Vec2 pos) {
    if (hintLabel) hintLabel->removeFromParent();
    hintLabel = Label::createWithTTF(text, kFontBlack, kHintFontSize);
    hintLabel->setTextColor(kWhite);
    hintLabel->setPosition(pos);
    addChild(hintLabel, kZHint);
}

// Runs once the hole has reached the PC. Touches are let through again while the HUD's buttons are
// switched off, so the tap asked for is not spent on the HUD.
void TutorialLayer::pcFocusCallback() {
    blocking = false;
    setHudButtons(false);
    showHintLabel("画面をタップ！", kTapScreenHintPos);
    if (textWindow) textWindow->removeFromParent();
    textWindow = TextWindow::create(kScript[kPcHintLine], kHintTypingSeconds);
    // The whole frame stays above the footer banner on squarer screens.
    const float bottom = -Director::shared().getVisibleSize().height * 0.5f;
    // The lowest origin that keeps the frame clear of the banner, 65 above the banner's space and
    // margin. If those came to 100, a height of 960 would give -480 + 165 = -315, which replaces
    // -380; a height of 1136 would give -403, and -380 stays.
    const float lowest = bottom + kFooterBannerSpace + kFooterBannerMargin + kHintFrameHalfHeight - kHintFrameY;
    textWindow->setPosition(Vec2(0, std::max(kHintWindowY, lowest)));
    addChild(textWindow, kZHint);
}

void TutorialLayer::pcFocusCallbackGang() {
    blocking = false;
    setHudButtons(false);
    showHintLabel("画面をタップ！", kTapScreenHintPos);
}

// Unlike the PC callbacks this leaves the HUD's buttons alone: lastLineRead has switched them on,
// and the tap asked for here is on one of them.
void TutorialLayer::backButtonFucusCallback() {
    blocking = false;
    showHintLabel("タップして移動", kMoveHintPos);
}
