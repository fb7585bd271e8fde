// LoanSelect.cpp - the loan offer: choosing the visitor, the requested
// amount, the screen, and the lend / send-home / close buttons.
#include "lending/LoanSelect.h"

#include <algorithm>
#include <vector>

#include "album/CustomerProfileLayer.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "platform/AdUtils.h"
#include "platform/Analytics.h"
#include "platform/ShareUtils.h"
#include "state/Common.h"
#include "state/DebtorData.h"
#include "state/GameLook.h"
#include "state/MapData.h"
#include "state/Models.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "ui/CustomSprite.h"
#include "ui/DisabledLook.h"
#include "ui/LabelFit.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"
#include "ui/TextWindow.h"
#include "ui/UILayer.h"

using namespace bf;

int LoanSelect::ms_CloseCount = 0;

namespace {

const Color4B kRed(255, 0, 0, 255);

constexpr uint8_t kDimmerOpacity = 200;
constexpr float kTypingSeconds = 0.05f;
// Funds count-down: progress per second (about 0.67 s in all).
constexpr float kCountDownSpeed = 1.5f;

// Z-orders inside the screen.
constexpr int kZDimmer = 0;
constexpr int kZTopLayer = 1;
constexpr int kZPortrait = 0;
constexpr int kZTextWindow = 1;
constexpr int kZButtons = 2;
constexpr int kZCloseButton = 1;
constexpr int kZProfile = 5;

// Positions (from the screen centre).
const Vec2 kHiddenMenuPos(0, -650);
// The answer row on the design; on squarer screens it rises with the aspect
// (ButtonRowY) and the text window above it by as much.
constexpr float kButtonRowY = -340;
constexpr float kButtonRowHalfHeight = 55;  // the 110-point 貸す / 帰らせる buttons
constexpr float kTextWindowY = -200;
const Vec2 kPortraitStart(-350, 100);
const Vec2 kPortraitEnd(0, 100);
// The profile button (64 points at scale 1.5) and the gap the centred name
// plate keeps from it.
const Vec2 kDictionaryPos(240, 430);
constexpr float kDictionaryHalfWidth = 48;
constexpr float kNameGap = 12;

Label* MakeLabel(const std::string& text, float size) {
    return Label::createWithTTF(text, kFontBlack, size, Size(0, 0), TextHAlignment::Center, TextVAlignment::Center);
}

}  // namespace

// ---------------------------------------------------------------------------
// Choosing the visitor and the amount
// ---------------------------------------------------------------------------

int LoanSelect::SelectType() {
    const int area = MapData::GetCurrentArea();
    DebtorData* debtors = Debtors();
    std::vector<int> candidates, newcomers;
    for (int i = 0; i < DebtorData::kDebtorTypeCount; ++i) {
        const int a = debtors->personalData[i].area;
        if (a < 0) continue;
        if (a == area || a == area - 1 || a == DebtorData::kAreaEverywhere) candidates.push_back(i);
    }
    for (int i : candidates)
        if (!debtors->personalData[i].loanAppeared) newcomers.push_back(i);
    if (candidates.empty()) return 0;  // every territory has types of its own; never happens
    const int first = candidates[Utils()->getRandom(0, int(candidates.size()))];
    if (!newcomers.empty()) return newcomers[Utils()->getRandom(0, int(newcomers.size()))];
    return first;
}

int LoanSelect::CalcRequestMoney(int type, int currentArea) {
    const DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[type];
    const int base = d.area == currentArea ? d.loanBase : d.loanBaseOther;
    const float r = Utils()->getRandom(-kRequestSpread, kRequestSpread);
    int amount = int(float(base) * (1.0f + r));
    if (!TutorialOver()) {
        while (amount > kTutorialRequestCap) amount = int(float(amount) * kTutorialRequestShrink);
    }
    return Utils()->RoundingUp(amount, DebtorData::AmountRoundingDigits(d.loanBase));
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

LoanSelect* LoanSelect::create(UILayer* hud) { return create(hud, -1); }

LoanSelect* LoanSelect::create(UILayer* hud, int type) {
    auto* layer = new LoanSelect();
    if (!layer->initWithHud(hud, type)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LoanSelect::initWithHud(UILayer* hud, int type) {
    if (!CustomLayer::init() || !hud) return false;
    if (type >= DebtorData::kDebtorTypeCount) return false;
    // The owners (office, tutorial overlay, HUD) already have their origin at
    // the screen centre.
    setPosition(Vec2(0, 0));
    m_Hud = hud;
    Common* common = Utils();

    // 1. Count-down off; top layer; no header banner while the visitor talks.
    m_CountDown = false;
    m_CountDownProgress = 0;
    m_TopLayer = Layer::create();
    addChild(m_TopLayer, kZTopLayer);
    AdUtils::HideHeaderAd();

    // 2. Dimmer (covers taller windows too).
    m_Dimmer = CreateModalBackdrop();
    m_Dimmer->runAction(FadeTo::create(0.3f, kDimmerOpacity));
    addChild(m_Dimmer, kZDimmer);
    // The button row lies over the office's footer: its buttons stay hidden.
    m_FooterCover = UILayer::CreateFooterCover(kDimmerOpacity);
    m_FooterCover->setOpacity(0);
    m_FooterCover->runAction(FadeTo::create(0.3f, 255));
    addChild(m_FooterCover, kZDimmer);
    // The funds strip lies over the HUD's header: only its own amount shows.
    m_HeaderCover = UILayer::CreateHeaderCover(kDimmerOpacity);
    m_HeaderCover->setOpacity(0);
    m_HeaderCover->runAction(FadeTo::create(0.3f, 255));
    addChild(m_HeaderCover, kZDimmer);

    // 3. Nothing under the screen receives touches.
    SwallowTouchesUnder(this);

    // 4. Lend / send home, below the screen until the request is typed.
    auto* yes = MenuItemImage::create("loan.png", "loan_tap.png", [this](Ref* s) { buttonYesCallback(s); });
    yes->setPosition(Vec2(-150, 0));
    auto* no = MenuItemSprite::create(Sprite::create("gohome.png"), Sprite::create("gohome_tap.png"),
                                      CreateDisabledImage("gohome.png"), [this](Ref* s) { buttonNoCallback(s); });
    no->setPosition(Vec2(150, 0));
    no->setEnabled(TutorialOver());
    m_ButtonMenu = Menu::create({yes, no});
    m_ButtonMenu->setPosition(kHiddenMenuPos);
    addChild(m_ButtonMenu, kZButtons);

    // 5. Who comes in.
    if (type < 0) type = SelectType();
    DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[type];

    // 6. Portrait sliding in from the left.
    m_Portrait = CustomSprite::create("real_" + d.key + "_normal.png", nullptr, kPortraitStart, 1.0f);
    if (m_Portrait) {
        addChild(m_Portrait, kZPortrait);
        m_Portrait->setOpacity(0);
        m_Portrait->runAction(Spawn::create(FadeTo::create(1.0f, 255), MoveTo::create(1.0f, kPortraitEnd)));
    }

    // 7. Profile button.
    auto* dictionary = MenuItemImage::create("button_dictionary.png", "button_dictionary_tap.png",
                                             [this](Ref*) { customerButtonPushCallback(); });
    dictionary->setScale(1.5f);
    m_DictionaryMenu = Menu::create({dictionary});
    m_DictionaryMenu->setPosition(kDictionaryPos);
    m_TopLayer->addChild(m_DictionaryMenu);

    // 8. First visit of this type: the newcomer badge, once.
    if (!d.loanAppeared) {
        auto* badge = Sprite::create("newcomer.png");
        badge->setPosition(Vec2(-220, 360));
        m_TopLayer->addChild(badge);
        d.loanAppeared = true;
        Debtors()->UpdateDebtorPersonalData(type);
    }

    // 9. The request: amount and line, the amount in blue.
    const int amount = CalcRequestMoney(type, hud->GetCurrentArea());
    const std::string amountText = common->toStringWithAddComma(amount);
    const std::string line =
        TextWindow::FillAmount(d.requestText[common->getRandom(0, DebtorData::kRequestTextCount)], amountText);
    m_RequestLine = line;
    m_TextWindow = TextWindow::create(line, kTypingSeconds);
    KeepRaisedWithButtonRow(m_TextWindow, kTextWindowY, kButtonRowY, kButtonRowHalfHeight);
    addChild(m_TextWindow, kZTextWindow);
    m_TextWindow->ColorAmountAfterYen(line, amountText.size(), kAmountColor);

    // 10. Funds panel.
    m_MoneyBg = CustomSprite::create("money_bg.png", m_TopLayer, Vec2(0, 530), 1.0f);
    if (m_MoneyBg) {
        m_MoneyBg->setOpacity(0);
        m_MoneyBg->runAction(FadeTo::create(0.3f, 255));
    }
    m_MoneyLabel = MakeLabel("￥" + common->toStringWithAddComma(hud->GetFunds()), 34);
    m_MoneyLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_MoneyLabel->setTextColor(kBlack);
    m_MoneyLabel->setPosition(Vec2(100, 530));
    m_MoneyLabel->setOpacity(0);
    m_MoneyLabel->runAction(FadeIn::create(1.0f));
    m_TopLayer->addChild(m_MoneyLabel);
    auto* caption = MakeLabel("軍資金", 34);
    caption->setTextColor(kBlack);
    caption->setPosition(Vec2(-240, 530));
    caption->setOpacity(0);
    caption->runAction(FadeIn::create(1.0f));
    m_TopLayer->addChild(caption);

    // 11. Name plate.
    auto* name = MakeLabel(common->EraseNewLineCharacter(d.name), 30);
    name->setTextColor(kWhite);
    name->enableOutline(kBlack, 2);
    name->setPosition(Vec2(0, 450));
    // Long names shrink so they keep clear of the profile button on the right.
    FitLabelWidth(name, 2 * (kDictionaryPos.x - kDictionaryHalfWidth - kNameGap));
    name->setOpacity(0);
    name->runAction(FadeIn::create(1.0f));
    m_TopLayer->addChild(name);

    // 12. Results so far.
    requestMoney = amount;
    customerType = type;
    closed = false;

    // 13. Header part follows the screen's aspect.
    PlaceEdgeLayers(m_TopLayer, nullptr);

    // 14. The count-down and the buttons run per frame.
    scheduleUpdate();
    return true;
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void LoanSelect::update(float dt) {
    // The answer buttons slide in once the request is fully typed.
    if (m_TextWindow && m_TextWindow->isShown && !m_ButtonsRevealed && !m_Decided) {
        const Vec2 shown(0, ButtonRowY(kButtonRowY, kButtonRowHalfHeight));
        RiseAboveFooterBanner(m_ButtonMenu, kButtonRowHalfHeight,
                              Ease::create(EaseKind::Out, MoveTo::create(0.6f, shown), 1.0f));
        KeepButtonRowPlace(m_ButtonMenu, kButtonRowY, kButtonRowHalfHeight);
        m_ButtonsRevealed = true;
    }
    if (m_CountDown) {
        const long long startFunds = m_Hud->GetFunds();
        const float start = float(startFunds);
        const float end = float(startFunds - requestMoney);
        const float t = std::min(m_CountDownProgress, 1.0f);
        const long long shown = (long long)((1.0f - t) * start + t * end);
        m_MoneyLabel->setString("￥" + Utils()->toStringWithAddComma(shown));
        if (m_CountDownProgress > 1.0f) {
            m_CountDown = false;
            m_CountDownProgress = 0;
        } else {
            m_CountDownProgress += dt * kCountDownSpeed;
        }
    }
}

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

void LoanSelect::setPortrait(const char* suffix) {
    if (!m_Portrait || customerType < 0) return;
    m_Portrait->setTexture("real_" + Debtors()->personalData[customerType].key + suffix);
}

void LoanSelect::sendHome() {
    const DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[customerType];
    m_TextWindow->SetNextText(d.refusedText);
    setPortrait("_sad.png");
    requestMoney = 0;
    customerType = -1;
}

void LoanSelect::showCloseButton() {
    if (m_ButtonMenu) {
        m_ButtonMenu->removeFromParent();
        m_ButtonMenu = nullptr;
    }
    auto* close = MenuItemImage::create("close.png", "close_tap.png", [this](Ref* s) { buttonCloseCallback(s); });
    close->setPosition(Vec2(0, 0));
    auto* menu = Menu::create({close});
    PlaceButtonRow(menu, kButtonRowY, kButtonRowHalfHeight);
    addChild(menu, kZCloseButton);
    m_DictionaryMenu->setVisible(false);
}

void LoanSelect::buttonYesCallback(Ref*) {
    if (m_Decided || customerType < 0) return;
    m_Decided = true;
    PlaySE(SE_BUTTON);
    Common* common = Utils();
    const long long funds = m_Hud->GetFunds();
    if (funds - requestMoney < 0) {
        // Too little money: the secretary says so and the visitor leaves.
        ShareUtils::ShowAlert("秘書", "「あの...お金がないので貸せませんよ」");
        sendHome();
        Analytics::SendEvent("Office", "Loan", "Cancel", 0);
        if (AdUtils::isMovieAdReady()) m_Hud->setMovieAdButton();
    } else {
        // Granted: the amount flies off the funds, then the funds count down.
        DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[customerType];
        const int amount = requestMoney;
        m_GrantLabel = MakeLabel("￥" + common->toStringWithAddComma(amount), 34);
        m_GrantLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_GrantLabel->setTextColor(kRed);
        m_GrantLabel->setPosition(Vec2(120, 515));
        m_GrantLabel->setOpacity(0);
        m_TopLayer->addChild(m_GrantLabel, 1);
        m_GrantLabel->runAction(FadeIn::create(1.0f));
        m_GrantLabel->runAction(Sequence::create(FadeTo::create(0.5f, 255), MoveTo::create(0.3f, Vec2(130, 500)),
                                                 ScaleTo::create(0.2f, 1.3f), ScaleTo::create(0.2f, 1.0f),
                                                 FadeTo::create(0.5f, 0), CallFunc::create([this] {
                                                     m_GrantLabel->removeFromParent();
                                                     m_GrantLabel = nullptr;
                                                     m_CountDown = true;
                                                     PlaySE(SE_MONEY);
                                                 })));

        m_TextWindow->SetNextText(d.thanksText);
        setPortrait("_happy.png");

        // The statistics, the totals, the money and the ledger slot are stored
        // by the office as one commit when this screen closes (OfficeScene::finishLoanSelect).
        Analytics::SendEvent("Office", "Loan", "OK", amount);
    }
    showCloseButton();
}

void LoanSelect::buttonNoCallback(Ref*) {
    if (m_Decided || customerType < 0) return;
    m_Decided = true;
    PlaySE(SE_BUTTON);
    if (m_Hud->GetFunds() < requestMoney && AdUtils::isMovieAdReady()) m_Hud->setMovieAdButton();
    sendHome();
    showCloseButton();
    Analytics::SendEvent("Office", "Loan", "Cancel", 0);
}

void LoanSelect::buttonCloseCallback(Ref*) {
    if (closed) return;
    closed = true;
    PlaySE(SE_BUTTON);
    ++ms_CloseCount;
    if (ms_CloseCount % kCloseAdInterval == 0) AdUtils::ShowFullScreenAd(kCloseAdSpot);
    unscheduleUpdate();
}

void LoanSelect::customerButtonPushCallback() {
    openCustomerProfile();
    PlaySE(SE_BUTTON);
}

// Opens the customer's profile, with no album behind it, over this screen.
void LoanSelect::openCustomerProfile() {
    if (CustomerProfileLayer* profile = CustomerProfileLayer::create(nullptr, customerType))
        addChild(profile, kZProfile);
}
