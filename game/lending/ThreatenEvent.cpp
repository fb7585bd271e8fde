// ThreatenEvent.cpp - the collection dialog: the "取立チャンス！" intro, the
// dialog with the debtor's excuse and pulse wave, the threaten / collect
// choice with its amounts and odds, the success banner, the collection
// screen and the way back to the city.
#include "lending/ThreatenEvent.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "lending/TownScene.h"
#include "platform/AdUtils.h"
#include "platform/Analytics.h"
#include "state/Common.h"
#include "state/DebtorData.h"
#include "state/GameLook.h"
#include "state/Models.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "story/TutorialLayer.h"
#include "ui/DisabledLook.h"
#include "ui/LabelFit.h"
#include "ui/ModalBackdrop.h"
#include "ui/PulseWave.h"
#include "ui/ScreenAspect.h"
#include "ui/TextWindow.h"
#include "ui/UILayer.h"

using namespace bf;

int ThreatenEvent::ms_FinishCount = 0;

namespace {

const Color4B kRaiseColour(255, 22, 195, 255);
const Color4B kCollectColour(227, 176, 80, 255);

constexpr int kChanceLetters = 7;
constexpr uint8_t kDimmerOpacity = 200;
constexpr uint8_t kCollectedDimmerOpacity = 128;
constexpr uint8_t kNamePlateOpacity = 192;
constexpr float kExcuseTyping = 0.1f;
// The text window's next mark, at the banner's lower right once the letters
// are in: the banner waits for a tap as a finished line does.
const char* kTapMarkImage = "message_next.png";
const Vec2 kTapMarkPos(270, -32);
constexpr float kTapMarkBlinkSeconds = 1.0f;
// The threaten button trembles by up to this many points, every frame.
constexpr float kTremble = 5.0f;
constexpr float kTrembleStep = 1.0f / 60.0f;
// Shakes: (amplitude, rate 30, seconds).
constexpr int kShakeRate = 30;
// The choice row on the design (the 150-point buttons plus their tremble) and
// the back-to-the-city button; on squarer screens they rise with the aspect
// (ButtonRowY), and the middle of the dialog (band, amount lent, excuse)
// rises with the choice row so the buttons never cover the excuse.
constexpr float kButtonRowY = -340;
constexpr float kChoiceHalfHeight = 75 + kTremble;
constexpr float kBackCityHalfHeight = 50;
// The portrait's centre on the design, and the part of the band's rise the
// portrait follows on squarer screens (a little less, for the name line).
constexpr float kPortraitY = 105;
constexpr float kPortraitRiseShare = 0.9f;
// The dark plate the two button pictures hold for the amount, in the item's
// points (x from its left edge), and the room kept inside it.
constexpr float kAmountPlateLeft = 14;
constexpr float kAmountPlateRight = 266;
constexpr float kAmountPlatePadding = 6;
// A successful threat: the threaten item and the amounts grow for a moment
// (the amounts to at most 1.5 times, the item to 1.3 times), staying this far
// inside the screen's edges.
constexpr float kThreatenItemPulse = 1.3f;
constexpr float kAmountPulse = 1.5f;
// The screen shakes by this much as they grow.
constexpr float kSuccessShake = 15;
constexpr float kPulseEdgeRoom = kSuccessShake + 4;

// The largest scale up to `wanted` at which `label` stays inside the screen
// while its parent item grows from its scale now to `parentPeak` about the
// item's centre.
float PulseScaleOnScreen(Label* label, Node* item, float parentPeak, float wanted) {
    const Size size = label->getContentSize();
    if (size.width <= 0) return wanted;
    const Vec2 centre = label->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
    const Size itemSize = item->getContentSize();
    const Vec2 itemCentre = item->convertToWorldSpace(Vec2(itemSize.width * 0.5f, itemSize.height * 0.5f));
    const float grow = parentPeak / std::max(item->getScale(), 0.01f);
    const float x = itemCentre.x + (centre.x - itemCentre.x) * grow;
    const float room = std::min(x, Director::shared().getVisibleSize().width - x) - kPulseEdgeRoom;
    const float widthPerScale = size.width * parentPeak;
    return std::max(0.0f, std::min(wanted, 2.0f * room / widthPerScale));
}

// The dialog's small pictures, packed into one texture.
const char* const kPackedPictures[] = {
    "threaten_event_name_bg.png",
    "loan_event_text_bg.png",
    "message_next.png",
    "message_next_tap.png",
    "money_bg.png",
    "collect.png",
    "collect_tap.png",
    "threaten.png",
    "threaten_tap.png",
};

// Z-orders in the dialog.
constexpr int kZDimmer = 0;
constexpr int kZTopPlate = -1;  // the funds panel, inside the top band
constexpr int kZEdgeLayers = 1;
constexpr int kZChoice = 1;
constexpr int kZBanner = 2;
constexpr int kZTutorial = 10;

void Shake(float amplitude, float seconds) {
    Utils()->ScreenVibration(Vec2(amplitude, amplitude), kShakeRate, seconds);
}

Label* MakeLabel(const std::string& text, const char* font, float size) {
    return Label::createWithTTF(text, font, size, Size(0, 0), TextHAlignment::Center, TextVAlignment::Center);
}

// A menu item of normal / pressed images, disabled = the normal one greyed.
MenuItemSprite* MakeItem(const std::string& normal, const std::string& pressed, MenuItem::Callback cb) {
    return MenuItemSprite::create(Sprite::create(normal), Sprite::create(pressed), CreateDisabledImage(normal),
                                  std::move(cb));
}

std::string Yen(long long v) { return "￥" + Utils()->toStringWithAddComma(v); }

}  // namespace

// ---------------------------------------------------------------------------
// Amounts
// ---------------------------------------------------------------------------

float ThreatenEvent::calcUpRate(float r) const {
    if (m_ThreatCount <= 1) return r;
    float v = 1.0f;
    for (int i = 0; i < m_ThreatCount; ++i) v *= r;
    return v;
}

float ThreatenEvent::calcReturnRate(float r) const {
    if (m_ThreatCount == 1) return kWillingRate;
    if (m_ThreatCount <= 2) return r;
    float v = 1.0f;
    for (int i = 0; i < m_ThreatCount - 1; ++i) v *= r;
    return v;
}

int ThreatenEvent::amountFor(float rate) const {
    const DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[m_CustomerType];
    const float product = float(m_LoanMoney) * rate;
    // Long runs of threats would overflow a 32-bit amount: hold it at the cap.
    const long long raw = product >= float(kMaxAmount) ? kMaxAmount : (long long)product;
    return Utils()->RoundingUp(int(raw), DebtorData::AmountRoundingDigits(d.loanBase));
}

int ThreatenEvent::GetRaiseMoney() const {
    return amountFor(calcUpRate(Debtors()->personalData[m_CustomerType].returnRate));
}

int ThreatenEvent::GetCollectMoney() const {
    return amountFor(calcReturnRate(Debtors()->personalData[m_CustomerType].returnRate));
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

ThreatenEvent* ThreatenEvent::create(int loanMoney, int customerType, UILayer* hud) {
    auto* layer = new ThreatenEvent();
    if (!layer->initWithLoan(loanMoney, customerType, hud)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ThreatenEvent::initWithLoan(int loanMoney, int customerType, UILayer* hud) {
    if (!Layer::init() || !hud) return false;
    if (customerType < 0 || customerType >= DebtorData::kDebtorTypeCount) return false;
    // 1. The loan, the debtor and the HUD it reports to.
    m_LoanMoney = loanMoney;
    m_CustomerType = customerType;
    m_Hud = hud;
    m_Phase = PHASE_INTRO;

    // 2. The banner behind the letters.
    auto* banner = Sprite::create("refuse_bg.png");
    banner->setPosition(Vec2(-kDesignWidth, 0));
    banner->runAction(MoveTo::create(0.2f, Vec2(0, 0)));
    addChild(banner);

    // 3. "取立チャンス！" letter by letter; the last one lets the player go on.
    for (int i = 0; i < kChanceLetters; ++i) {
        auto* letter = Sprite::create("text_chance" + std::to_string(i) + ".png");
        letter->setPosition(Vec2(42.0f * i - 120.0f, 0));
        letter->setScale(0);
        letter->runAction(Sequence::create(DelayTime::create(0.1f * i + 0.2f), ScaleTo::create(0.1f, 1.5f),
                                           ScaleTo::create(0.2f, 1.0f), CallFunc::create([this] {
                                               Shake(20, 0.1f);
                                               m_Phase = PHASE_WAIT_TAP;
                                           })));
        addChild(letter);
    }
    m_TapMark = Sprite::create(kTapMarkImage);
    m_TapMark->setPosition(kTapMarkPos);
    m_TapMark->setVisible(false);
    // Shown when the last letter has landed (its delay, then 0.3 s of scaling).
    const float lastLetterIn = 0.1f * (kChanceLetters - 1) + 0.2f + 0.3f;
    Sprite* mark = m_TapMark;
    m_TapMark->runAction(Sequence::create(DelayTime::create(lastLetterIn), CallFunc::create([mark] {
                                              mark->setVisible(true);
                                              mark->runAction(
                                                  RepeatForever::create(Blink::create(kTapMarkBlinkSeconds, 1)));
                                          })));
    addChild(m_TapMark);

    // 4. Every touch stops here; the first one after the letters opens the dialog.
    auto* barrier = EventListenerTouchOneByOne::create();
    barrier->setSwallowTouches(true);
    barrier->setModalBarrier(true);
    barrier->onTouchBegan = [this](Touch*, Event*) {
        if (m_Phase == PHASE_WAIT_TAP) buildDialog();
        return true;
    };
    barrier->onTouchEnded = [](Touch*, Event*) {};
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(barrier, this);

    // 5. Nothing decided yet; the threat music, a shake, no threats made.
    finished = false;
    fled = false;
    Singleton<SoundManager>::GetInstance()->PlayBGM(BGM_THREAT, true);
    Shake(20, 0.3f);
    m_ThreatCount = 0;
    PlaySE(SE_THREAT_APPER);
    scheduleUpdate();
    return true;
}

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

void ThreatenEvent::buildDialog() {
    const DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[m_CustomerType];
    Common* common = Utils();

    // 0. The dialog's pictures share one texture, so those drawn one after
    // another take one draw call (loaded on their own should packing fail).
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    if (!frames.packedFrame(kPackedPictures[0]))
        frames.addImagesAsOneTexture(std::vector<std::string>(std::begin(kPackedPictures), std::end(kPackedPictures)));

    // 1. The intro goes; the edge layers, without the header banner.
    removeAllChildren();
    m_TapMark = nullptr;
    AdUtils::HideHeaderAd();
    m_TopLayer = Layer::create();
    addChild(m_TopLayer, kZEdgeLayers);
    m_BottomLayer = Layer::create();
    addChild(m_BottomLayer, kZEdgeLayers);

    // 2. Dimmer.
    m_Dimmer = CreateModalBackdrop();
    m_Dimmer->runAction(FadeTo::create(0.3f, kDimmerOpacity));
    addChild(m_Dimmer, kZDimmer);
    // The choice row lies over the town's footer: its buttons stay hidden.
    m_FooterCover = UILayer::CreateFooterCover(kDimmerOpacity);
    m_FooterCover->setOpacity(0);
    m_FooterCover->runAction(FadeTo::create(0.3f, 255));
    addChild(m_FooterCover, kZDimmer);

    // 3. The frightened debtor. On squarer screens the portrait shrinks with
    // the aspect and rises almost as far as the band below it, so the face
    // stays between the band and the name line at the top.
    const float raise = ButtonRowRaise(kButtonRowY, kChoiceHalfHeight);
    const float portraitY = kPortraitY + raise * kPortraitRiseShare;
    m_Portrait = Sprite::create("real_" + d.key + "_fear.png");
    m_Portrait->setScale(ScreenAspectRatio());
    m_Portrait->setPosition(Vec2(400, portraitY));
    m_Portrait->setOpacity(0);
    m_Portrait->runAction(Spawn::create(FadeTo::create(0.6f, 255), MoveTo::create(0.6f, Vec2(0, portraitY))));
    m_Portrait->setRelayout([](Node* self) {
        self->setScale(ScreenAspectRatio());
        self->setPositionY(kPortraitY + ButtonRowRaise(kButtonRowY, kChoiceHalfHeight) * kPortraitRiseShare);
    });
    addChild(m_Portrait);

    // 4-5. Name plate band with the pulse wave on it.
    m_NamePlate = Sprite::create("threaten_event_name_bg.png");
    KeepRaisedWithButtonRow(m_NamePlate, 30, kButtonRowY, kChoiceHalfHeight);
    m_NamePlate->setOpacity(0);
    m_NamePlate->runAction(FadeTo::create(0.5f, kNamePlateOpacity));
    addChild(m_NamePlate);
    m_PulseWave = PulseWave::create();
    if (m_PulseWave) {
        KeepRaisedWithButtonRow(m_PulseWave, 10, kButtonRowY, kChoiceHalfHeight);
        addChild(m_PulseWave);
    }

    // 6. The excuse.
    m_TextWindow = TextWindow::create(d.excuseText, kExcuseTyping);
    KeepRaisedWithButtonRow(m_TextWindow, -190, kButtonRowY, kChoiceHalfHeight);
    addChild(m_TextWindow);

    // 7. "<name>\nがしぶっていやがる･･･!"
    for (const auto& [text, y] : {std::pair<std::string, float>(common->EraseNewLineCharacter(d.name), 450.0f),
                                  std::pair<std::string, float>("\nがしぶっていやがる･･･!", 440.0f)}) {
        auto* label = MakeLabel(text, kFontBlack, 30);
        label->setLineHeight(0);
        label->setTextColor(kWhite);
        label->enableOutline(kBlack, 2);
        label->setPosition(Vec2(0, y));
        label->setOpacity(0);
        label->runAction(FadeIn::create(1.0f));
        m_TopLayer->addChild(label);
    }

    // 8. The amount lent.
    auto* lent = MakeLabel(Yen(m_LoanMoney) + "貸出中", kFontBlack, 36);
    lent->setTextColor(kWhite);
    lent->enableOutline(kBlack, 2);
    KeepRaisedWithButtonRow(lent, -15, kButtonRowY, kChoiceHalfHeight);
    lent->setOpacity(0);
    lent->runAction(FadeIn::create(1.0f));
    addChild(lent);

    // 9. Funds panel.
    auto* moneyBg = Sprite::create("money_bg.png");
    moneyBg->setPosition(Vec2(0, 530));
    moneyBg->setOpacity(0);
    moneyBg->runAction(FadeTo::create(0.3f, 255));
    // Under every text of the top band (it overlaps none but its own), so
    // those texts follow one another and share one draw call.
    m_TopLayer->addChild(moneyBg, kZTopPlate);
    m_MoneyLabel = MakeLabel(Yen(m_Hud->GetFunds()), kFontBlack, 34);
    m_MoneyLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_MoneyLabel->setTextColor(kBlack);
    m_MoneyLabel->setPosition(Vec2(100, 530));
    m_MoneyLabel->setOpacity(0);
    m_MoneyLabel->runAction(FadeIn::create(1.0f));
    m_TopLayer->addChild(m_MoneyLabel);
    auto* caption = MakeLabel("軍資金", kFontBlack, 34);
    caption->setTextColor(kBlack);
    caption->setPosition(Vec2(-240, 530));
    caption->setOpacity(0);
    caption->runAction(FadeIn::create(1.0f));
    m_TopLayer->addChild(caption);

    // 10. Edge layers follow the screen's aspect.
    PlaceEdgeLayers(m_TopLayer, m_BottomLayer);

    // 11-12. The threaten lesson before the first collection; the dialog is up.
    if (!TutorialOver()) openTutorial(TUTORIAL_THREATEN_1);
    m_Phase = PHASE_DIALOG;
}

void ThreatenEvent::showChoice() {
    m_Phase = PHASE_CHOICE;

    // 1. The two buttons; collecting waits during the lesson.
    m_CollectItem = MakeItem("collect.png", "collect_tap.png", [this](Ref* s) { buttonYesCallback(s); });
    m_CollectItem->setPosition(Vec2(155, 0));
    m_CollectItem->setEnabled(TutorialOver());
    m_ThreatenItem = MakeItem("threaten.png", "threaten_tap.png", [this](Ref* s) { buttonNoCallback(s); });
    const Vec2 home(-155, -2);
    m_ThreatenItem->setPosition(home);
    m_ChoiceMenu = Menu::create({m_CollectItem, m_ThreatenItem});
    m_ChoiceMenu->setPosition(Vec2(0, -650));
    addChild(m_ChoiceMenu, kZChoice);

    // 2. The buttons rise from below.
    RiseAboveFooterBanner(
        m_ChoiceMenu, kChoiceHalfHeight,
        Ease::create(EaseKind::In, MoveTo::create(0.3f, Vec2(0, ButtonRowY(kButtonRowY, kChoiceHalfHeight))), 0.3f));
    KeepButtonRowPlace(m_ChoiceMenu, kButtonRowY, kChoiceHalfHeight);

    // 3. Showing the choice counts as one more threat.
    m_ThreatCount += 1;

    // 4. The amounts written on the buttons.
    m_ThreatenLabel = MakeLabel("", kFontBold, 30);
    m_ThreatenLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_ThreatenLabel->setTextColor(kRaiseColour);
    m_ThreatenLabel->setRotation(4);
    m_ThreatenLabel->setPosition(Vec2(m_ThreatenItem->getContentSize().width * 0.5f - 15, 80));
    m_ThreatenItem->addChild(m_ThreatenLabel);
    m_CollectLabel = MakeLabel("", kFontBold, 30);
    m_CollectLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_CollectLabel->setTextColor(kCollectColour);
    m_CollectLabel->setRotation(-4);
    m_CollectLabel->setPosition(Vec2(m_CollectItem->getContentSize().width * 0.5f + 15, 70));
    m_CollectItem->addChild(m_CollectLabel);
    refreshAmountLabels();

    // 5. The threaten button trembles for ever.
    MenuItemSprite* item = m_ThreatenItem;
    m_ThreatenItem->runAction(RepeatForever::create(
        Sequence::create(CallFunc::create([item, home] {
                             Common* random = Utils();
                             const float dx = random->getRandom(-kTremble, kTremble);
                             const float dy = random->getRandom(-kTremble, kTremble);
                             item->setPosition(home + Vec2(dx, dy));
                         }),
                         DelayTime::create(kTrembleStep), Place::create(home), DelayTime::create(kTrembleStep))));
}

void ThreatenEvent::refreshAmountLabels() {
    m_ThreatenLabel->setString(Yen(GetRaiseMoney()) + "に増加");
    m_CollectLabel->setString(Yen(GetCollectMoney()) + "GET");
    // Long amounts shrink to stay on their plate.
    for (Label* label : {m_ThreatenLabel, m_CollectLabel}) {
        label->stopAllActions();
        const float x = label->getPositionX();
        const float room = 2 * std::min(x - kAmountPlateLeft, kAmountPlateRight - x) - 2 * kAmountPlatePadding;
        FitLabelWidth(label, room);
    }
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void ThreatenEvent::update(float) {
    pollTutorial();

    if (m_Phase == PHASE_DIALOG && !m_ChoiceMenu && m_TextWindow && m_TextWindow->isShown) showChoice();
}

// ---------------------------------------------------------------------------
// Threaten
// ---------------------------------------------------------------------------

void ThreatenEvent::buttonNoCallback(Ref*) {
    if (m_Phase != PHASE_CHOICE || finished) return;
    const DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[m_CustomerType];

    // 1-2. The odds fall with every threat.
    float p = kLateThreatSuccessRate;
    if (m_ThreatCount <= DebtorData::kThreatenCount) {
        p = d.threatenSuccessRate[std::min(std::max(m_ThreatCount - 1, 0), DebtorData::kThreatenCount - 1)];
    }
    const float x = Utils()->getRandom(0.0f, 1.0f);
    const bool success = x <= p || !TutorialOver();

    // 3. Failure: the debtor flees with the loan.
    if (!success) {
        fled = true;
        finished = true;
        recordOutcome(0);
        Analytics::SendEvent("Town", "Threaten", "Failed", m_ThreatCount);
        Analytics::SendEvent("Town", "Collect", "Failed", 0);
        return;
    }

    // 4. Success.
    m_Phase = PHASE_SUCCESS;
    Shake(kSuccessShake, 0.2f);
    m_ThreatenItem->runAction(Sequence::create(ScaleTo::create(0.2f, kThreatenItemPulse), ScaleTo::create(0.4f, 1.0f)));

    m_ThreatCount += 1;
    refreshAmountLabels();
    // The amounts grow, but never past the screen's edges.
    for (Label* label : {m_ThreatenLabel, m_CollectLabel}) {
        const float fit = label->getScale();
        Node* item = label->getParent();
        const float itemPeak = item == m_ThreatenItem ? kThreatenItemPulse : item->getScale();
        const float peak = PulseScaleOnScreen(label, item, itemPeak, kAmountPulse * fit);
        label->runAction(Sequence::create(ScaleTo::create(0.2f, peak), ScaleTo::create(0.5f, fit)));
    }

    m_Portrait->setTexture("real_" + d.key + "_sad.png");
    const float scale = ScreenAspectRatio();
    m_Portrait->runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f * scale), ScaleTo::create(0.5f, scale)));
    m_TextWindow->SetNextText(d.threatenedText);

    if (m_PulseWave && m_PulseWave->GetMode() < WAVE_MODE_PANIC) {
        m_PulseWave->SetMode(WAVE_MODE(m_PulseWave->GetMode() + 1));
    }

    m_ChoiceMenu->setEnabled(false);

    m_SuccessBanner = Sprite::create("refuse_bg.png");
    m_SuccessBanner->setPosition(Vec2(-kDesignWidth, 300));
    auto* text = MakeLabel("脅し成功！", kFontBlack, 52);
    const Size bannerSize = m_SuccessBanner->getContentSize();
    text->setPosition(Vec2(bannerSize.width * 0.5f, bannerSize.height * 0.5f));
    m_SuccessBanner->addChild(text);
    addChild(m_SuccessBanner, kZBanner);
    m_SuccessBanner->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(0, 300)), DelayTime::create(0.5f),
                                                MoveTo::create(0.2f, Vec2(kDesignWidth, 300)),
                                                CallFunc::create([this] { successAnimeFinishCallback(); })));

    Analytics::SendEvent("Town", "Threaten", "Success", m_ThreatCount - 1);
    PlaySE(SE_BUTTON_THREAT);

    // The lesson: after the second success only collecting is left.
    if (!TutorialOver()) {
        if (m_ThreatCount == 2) {
            openTutorial(TUTORIAL_THREATEN_2);
        } else if (m_ThreatCount == 3) {
            openTutorial(TUTORIAL_THREATEN_3);
            m_ThreatenItem->setEnabled(false);
            m_CollectItem->setEnabled(true);
        }
    }
}

void ThreatenEvent::successAnimeFinishCallback() {
    m_Phase = PHASE_CHOICE;
    if (m_ChoiceMenu) m_ChoiceMenu->setEnabled(true);
    if (m_SuccessBanner) {
        m_SuccessBanner->removeFromParent();
        m_SuccessBanner = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Collect and back to the city
// ---------------------------------------------------------------------------

void ThreatenEvent::buttonYesCallback(Ref*) {
    if (m_Phase != PHASE_CHOICE || m_Collected || finished) return;
    const int amount = GetCollectMoney();

    // 1. (One draw is made and not used; it keeps the random sequence.)
    Utils()->getRandom(0.0f, 1.0f);
    m_Collected = true;
    removeAllChildren();
    m_Dimmer = nullptr;
    m_Portrait = m_NamePlate = m_SuccessBanner = nullptr;
    m_FooterCover = nullptr;
    m_PulseWave = nullptr;
    m_TextWindow = nullptr;
    m_ChoiceMenu = nullptr;
    m_ThreatenItem = m_CollectItem = nullptr;
    m_ThreatenLabel = m_CollectLabel = m_MoneyLabel = nullptr;
    m_TopLayer = m_BottomLayer = nullptr;
    m_Tutorial = nullptr;

    // 2. Dimmer.
    auto* dimmer = CreateModalBackdrop();
    dimmer->setOpacity(kCollectedDimmerOpacity);
    addChild(dimmer, kZDimmer);
    addChild(UILayer::CreateFooterCover(kCollectedDimmerOpacity), kZDimmer);

    // 3. The button back to the streets.
    auto* back =
        MenuItemImage::create("back_city.png", "back_city_tap.png", [this](Ref* s) { buttonCloseCallback(s); });
    auto* menu = Menu::create({back});
    PlaceButtonRow(menu, kButtonRowY, kBackCityHalfHeight);
    addChild(menu, kZChoice);

    // 4. The gold plate and the title.
    auto* plate = Sprite::create("success_bg.png");
    plate->setPosition(Vec2(-kDesignWidth, 50));
    plate->runAction(MoveTo::create(0.2f, Vec2(0, 0)));
    addChild(plate);
    auto* title = Sprite::create("success_text.png");
    title->setPosition(Vec2(kDesignWidth, 100));
    title->runAction(Sequence::create(
        DelayTime::create(0.2f), MoveTo::create(0.2f, Vec2(0, 200)), DelayTime::create(0.2f), CallFunc::create([title] {
            title->runAction(
                RepeatForever::create(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.6f, 0.8f))));
        })));
    addChild(title);

    // 5. The amount and "取り立てました".
    auto* amountLabel = MakeLabel(Yen(amount), kFontBlack, 72);
    amountLabel->setTextColor(kCollectColour);
    amountLabel->setRotation(4);
    amountLabel->setPosition(Vec2(-15, 30));
    amountLabel->setScale(0);
    amountLabel->runAction(Sequence::create(DelayTime::create(0.4f), ScaleTo::create(0.2f, 1.0f)));
    addChild(amountLabel);
    auto* done = MakeLabel("取り立てました", kFontBlack, 52);
    done->setRotation(4);
    done->setPosition(Vec2(-15, -40));
    done->setScale(0);
    done->runAction(Sequence::create(DelayTime::create(0.4f), ScaleTo::create(0.2f, 1.0f),
                                     CallFunc::create([] { Shake(20, 0.3f); })));
    addChild(done);

    // 6. The statistics are stored with the money when the player goes back
    // to the city (recordOutcome), as one commit.

    // 7. The success sound and the collection events.
    PlaySE(SE_THREAT_SUCCESS);
    Analytics::SendEvent("Town", "Collect", TownScene::AnalyticsName(m_Hud->GetCurrentArea()), amount);
    Analytics::SendEvent("Town", "Collect", "Success", amount);
}

void ThreatenEvent::buttonCloseCallback(Ref*) {
    if (finished) return;
    finished = true;
    // The money reaches the player only here.
    recordOutcome(GetCollectMoney());
    ++ms_FinishCount;
    if (ms_FinishCount % kCloseAdInterval == 0) AdUtils::ShowFullScreenAd(kCloseAdSpot);
}

// The end of the collection as one commit: the statistics, the totals and the
// money of a collection (`amount` > 0), the freed ledger slot and the count.
// A flight (`amount` 0) frees the slot only.
void ThreatenEvent::recordOutcome(int amount) {
    bf::Store::Transaction action;
    if (amount > 0) {
        DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[m_CustomerType];
        d.totalReturn = int(std::min<long long>((long long)d.totalReturn + amount, DebtorData::kStatisticCap));
        d.returnNum = std::min(d.returnNum + 1, DebtorData::kStatisticCap);
        Debtors()->UpdateDebtorPersonalData(m_CustomerType);
        Save()->AddTotalReturnMoney((long long)amount);
        Save()->AddTotalReturnNum(1);
        m_Hud->SetReturnMoney(amount);
    }
    if (slot >= 0 && Debtors()->borrowdPersons[slot].type != DebtorData::kEmptySlotType) {
        Debtors()->RemoveBorrowdData(slot);
        m_Hud->MakeLoanLabel(Debtors()->GetBorrowdCount());
    }
}

// ---------------------------------------------------------------------------
// Tutorial hooks
// ---------------------------------------------------------------------------

// The next lesson replaces one still on screen.
void ThreatenEvent::openTutorial(int state) {
    if (m_Tutorial) m_Tutorial->removeFromParent();
    m_Tutorial = TutorialLayer::create(TUTORIAL_TYPE(state), m_Hud);
    if (m_Tutorial) addChild(m_Tutorial, kZTutorial);
}

void ThreatenEvent::pollTutorial() {
    if (!m_Tutorial || m_Tutorial->phase != TutorialLayer::PHASE_FINISHED) return;
    m_Tutorial->removeFromParent();
    m_Tutorial = nullptr;
}
