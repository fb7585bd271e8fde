// UILayer.cpp - the HUD of the office and the town: header with funds, target
// and territory, footer buttons, the repayment count-up, scene switches and
// the free SNS advertising burst.
#include "ui/UILayer.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/design_size.h"
#include "engine/render/renderer.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "platform/AdUtils.h"
#include "platform/Analytics.h"
#include "platform/PlatformSettings.h"
#include "platform/ShareUtils.h"
#include "state/Common.h"
#include "state/DebtorData.h"
#include "state/GameLook.h"
#include "state/MapData.h"
#include "state/Models.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "ui/GameScenes.h"
#include "ui/LabelFit.h"
#include "ui/MovieAdEventLayer.h"
#include "ui/ScreenAspect.h"

using namespace bf;

namespace {

const Color3B kMoneyColor(51, 51, 51);
const Color3B kReturnMoneyColor(213, 42, 107);
const Color4B kCaptionGrey(224, 224, 224, 255);
const Color3B kTintGrey(192, 192, 192);

// Target amount ("目標金額") for current territory 0..5.
const long long kTargetMoney[kMapAreaCount] = {1500000, 5000000, 15000000, 50000000, 100000000, 1000000000};

// Lower edge of the footer panel, from the centre: 100 points above the
// screen's lower edge, the room of the footer banner ad.
constexpr float kFooterBottom = -468.0f;
// The face of the go-town disc (196 points across, ring included) that its
// caption stays inside.
constexpr float kTownCaptionWidth = 164.0f;
// Centre of the header panel's picture.
constexpr float kHeaderPanelY = 510.0f;
// Upper edge of the header bar ("head_bg.png", 116 high at y 510).
constexpr float kHeaderTop = bf::kDesignHeight * 0.5f;
// On screens taller than the design the bar and the panel reach on to the
// screen's edges in the colours of their outer edges (head_bg.png's top row,
// footer_bg.png's bottom row), so no empty band shows above the header or
// between the footer and the banner. Half the design height covers every
// aspect up to 2.75 : 1.
const Color4B kHeaderEdgeColor(0x22, 0x2c, 0x48, 255);
const Color4B kFooterEdgeColor(0x0b, 0x0f, 0x1a, 255);
constexpr float kEdgeFillHeight = bf::kDesignHeight * 0.5f;
// The fills touch the bar and the panel without covering them: drawn first,
// they leave the HUD's pictures one run of the same texture.
constexpr int kZEdgeFill = -1;

// A fill of `color` the width of the design, from `y` up (upwards) or down.
LayerColor* EdgeFill(Color4B color, float y, bool upwards) {
    LayerColor* fill = LayerColor::create(color, kDesignWidth, kEdgeFillHeight);
    fill->setPosition(Vec2(-kDesignWidth * 0.5f, upwards ? y : y - kEdgeFillHeight));
    return fill;
}

// Link posted after the Twitter advertising text.
const char* kAdvertiseVideoUrl = "https://www.example.com/brassfern/movie/";
const char* kAdvertiseImage = "zor_twitter_app.jpg";
const char* kAdvertiseTail =
    "：弱い奴らに金を貸して成り上がれ！ブラスファーン体験シミュレーションゲーム「ブラスファーン〜brassfern〜」#"
    "brassfern";
const char* kAdvertiseTailTwitter =
    "：弱い奴らに金を貸して成り上がれ！ブラスファーン体験シミュレーションゲーム「ブラスファーン〜brassfern〜」 "
    "#brassfern";

// A failed or cancelled advertising post changes nothing.
void AdvertisePostFailed(const int&) {}
void AdvertisePostCancelled(const int&) {}

long long ClampMoney(long long v) { return std::max(0LL, std::min(v, UILayer::kMoneyMax)); }

// Label in the HUD's font.
Label* MakeLabel(const std::string& text, float size, TextHAlignment align = TextHAlignment::Center) {
    return Label::createWithTTF(text, kFontBlack, size, Size(0, 0), align, TextVAlignment::Center);
}

}  // namespace

UILayer* UILayer::_mine = nullptr;
int UILayer::ms_SceneChangeCount = 0;
int UILayer::ms_AdvertisedVisitors = 0;

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

UILayer* UILayer::create(UI_TYPE type, Node* sceneNode) {
    auto* layer = new UILayer();
    if (!layer->initWithType(type, sceneNode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

UILayer::~UILayer() {
    if (_mine == this) _mine = nullptr;
}

long long UILayer::GetTargetMoney(int area) { return kTargetMoney[std::max(0, std::min(area, kMapAreaCount - 1))]; }

bool UILayer::initWithType(UI_TYPE type, Node* sceneNode) {
    if (!Layer::init()) return false;
    _mine = this;
    m_UIType = type;
    m_SceneNode = sceneNode;
    m_IsButtonEnable = true;
    m_IsReturnMoneyStop = false;
    m_CurrentArea = MapData::GetCurrentArea();

    m_TopLayer = Layer::create();
    addChild(m_TopLayer, 1);
    m_BottomLayer = Layer::create();
    addChild(m_BottomLayer, 0);

    buildHeader();
    if (type == UI_TYPE_OFFICE) buildOfficeFooter();
    if (type == UI_TYPE_TOWN) buildTownFooter();
    adjustForAspect();

    scheduleUpdate();
    schedule([this](float dt) { UpdateMoney(dt); }, 0.1f, "UpdateMoney");
    return true;
}

void UILayer::onEnter() {
    Layer::onEnter();
    // The HUD of the scene being shown is the one the platform's answers reach.
    _mine = this;
}

// The town's HUD pictures, drawn one after another, share one texture (one
// draw call); should packing fail, each is loaded on its own.
static void PackTownHudPictures() {
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    if (frames.packedFrame("head_bg.png")) return;
    frames.addImagesAsOneTexture({"head_bg.png", "footer_bg.png", "town_ui_bg.png", "back_office.png",
                                  "back_office_tap.png", "town_list2.png", "town_list2_tap.png", "boost.png",
                                  "boost_tap.png", "badge.png"});
}

void UILayer::buildHeader() {
    if (m_UIType == UI_TYPE_TOWN) PackTownHudPictures();
    auto* head = Sprite::create("head_bg.png");
    head->setPosition(Vec2(0, kHeaderPanelY));
    m_TopLayer->addChild(head);
    m_TopLayer->addChild(EdgeFill(kHeaderEdgeColor, kHeaderTop, true), kZEdgeFill);

    auto* areaBg = Sprite::create("town_ui_bg.png");
    areaBg->setPosition(Vec2(-235, 510));
    areaBg->runAction(RepeatForever::create(
        Sequence::create(TintTo::create(2.5f, kTintGrey), TintTo::create(2.5f, Color3B::white()))));
    m_TopLayer->addChild(areaBg);

    auto* areaCaption = MakeLabel("現在のシマ", 21);
    areaCaption->setPosition(Vec2(-231, 535));
    areaCaption->setRotation(-2.5f);
    m_TopLayer->addChild(areaCaption);

    const bool ownsFirst = Singleton<MapData>::GetInstance()->GetMapLevel(0) != 0;
    m_AreaLabel = MakeLabel(ownsFirst ? MAP_AREA_TABLE[m_CurrentArea].name : "ーーー", 36, TextHAlignment::Left);
    m_AreaLabel->setPosition(Vec2(-230, 500));
    m_AreaLabel->setRotation(-6.0f);
    m_TopLayer->addChild(m_AreaLabel);

    auto* fundsCaption = MakeLabel("軍資金", 28);
    fundsCaption->setTextColor(Color4B(255, 255, 255, 255));
    fundsCaption->setPosition(Vec2(-85, 488));
    m_TopLayer->addChild(fundsCaption);

    auto* targetCaption = MakeLabel("目標金額", 22);
    targetCaption->setTextColor(kCaptionGrey);
    targetCaption->setPosition(Vec2(-85, 537));
    m_TopLayer->addChild(targetCaption);

    m_MoneyLabel = MakeLabel("", 28, TextHAlignment::Right);
    m_MoneyLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    m_MoneyLabel->setTextColor(Color4B(kMoneyColor));
    m_MoneyLabel->setPosition(Vec2(290, 486));
    m_TopLayer->addChild(m_MoneyLabel);

    m_TargetLabel = MakeLabel("", 22, TextHAlignment::Right);
    m_TargetLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    m_TargetLabel->setTextColor(kCaptionGrey);
    m_TargetLabel->setPosition(Vec2(290, 536));
    m_TopLayer->addChild(m_TargetLabel);

    MakeMoneyLabel(Save()->GetMoney());
    MakeLoanLabel(Save()->GetLoan());
}

MenuItemImage* UILayer::addFooterButton(const std::string& normal, const std::string& pressed, Vec2 pos, int z,
                                        void (UILayer::*handler)(Ref*), Menu** menuOut) {
    auto* item = MenuItemImage::create(normal, pressed, [this, handler](Ref* sender) { (this->*handler)(sender); });
    auto* menu = Menu::create({item});
    menu->setPosition(pos);
    m_BottomLayer->addChild(menu, z);
    if (menuOut) *menuOut = menu;
    return item;
}

Node* UILayer::CreateFooterCover(uint8_t dimmerOpacity) {
    Node* cover = Node::create();
    cover->setCascadeOpacityEnabled(true);
    auto* panel = Sprite::create("footer_bg.png");
    panel->setAnchorPoint(Vec2(0.5f, 0.0f));
    panel->setPosition(Vec2(0, kFooterBottom));
    // The share of the panel's colour the dimmer lets through.
    const uint8_t through = uint8_t(255 - dimmerOpacity);
    panel->setColor(Color3B(through, through, through));
    cover->addChild(panel);
    PlaceEdgeLayers(nullptr, cover);
    return cover;
}

Node* UILayer::CreateHeaderCover(uint8_t dimmerOpacity) {
    Node* cover = Node::create();
    cover->setCascadeOpacityEnabled(true);
    const uint8_t through = uint8_t(255 - dimmerOpacity);
    const Color3B dimmed(through, through, through);
    auto* panel = Sprite::create("head_bg.png");
    panel->setPosition(Vec2(0, kHeaderPanelY));
    panel->setColor(dimmed);
    cover->addChild(panel);
    const Color4B edge(uint8_t(kHeaderEdgeColor.r * through / 255), uint8_t(kHeaderEdgeColor.g * through / 255),
                       uint8_t(kHeaderEdgeColor.b * through / 255), 255);
    cover->addChild(EdgeFill(edge, kHeaderTop, true), kZEdgeFill);
    PlaceEdgeLayers(cover, nullptr);
    return cover;
}

void UILayer::buildOfficeFooter() {
    auto* footer = Sprite::create("footer_bg.png");
    footer->setAnchorPoint(Vec2(0.5f, 0.0f));
    footer->setPosition(Vec2(0, kFooterBottom));
    m_BottomLayer->addChild(footer);
    m_BottomLayer->addChild(EdgeFill(kFooterEdgeColor, kFooterBottom, false), kZEdgeFill);

    MenuItemImage* town =
        addFooterButton("go_town.png", "go_town_tap.png", Vec2(0, -370), 1, &UILayer::GoTownPushCallback);
    m_SceneSwitchButton = town;
    for (Node* image : {town->getNormalImage(), town->getSelectedImage()})
        if (auto* s = dynamic_cast<Sprite*>(image))
            if (s->getTexture()) s->getTexture()->setLinearFilter(false);
    town->runAction(RepeatForever::create(
        Sequence::create(TintTo::create(1.0f, kTintGrey), TintTo::create(0.5f, Color3B::white()))));
    auto* townCaption = MakeLabel(std::string(MAP_AREA_TABLE[m_CurrentArea].name) + "へ", 50);
    townCaption->setTextColor(Color4B(234, 232, 236, 255));
    townCaption->setPosition(Vec2(2, -345));
    // Four-letter names ("秋葉原へ") are wider than the disc's face at size
    // 50: they shrink to stay inside its ring.
    FitLabelWidth(townCaption, kTownCaptionWidth);
    m_BottomLayer->addChild(townCaption, 2);

    addFooterButton("charactor_list.png", "charactor_list_tap.png", Vec2(-170, -320), 0,
                    &UILayer::GoCustomerListPushCallback);

    MenuItemImage* list =
        addFooterButton("town_list.png", "town_list_tap.png", Vec2(-170, -406), 0, &UILayer::GoTownListPushCallback);
    m_TownListBadge = Sprite::create("badge.png");
    m_TownListBadge->setPosition(Vec2(30, 75));
    m_TownListBadge->setScale(0.5f);
    m_TownListBadge->setVisible(false);
    list->addChild(m_TownListBadge);

    MenuItemImage* publicity = addFooterButton("publicity.png", "publicity_tap.png", Vec2(170, -320), 0,
                                               &UILayer::GoPublicityListPushCallback);
    m_PublicityBadge = Sprite::create("badge.png");
    m_PublicityBadge->setPosition(Vec2(105, 82));
    m_PublicityBadge->setScale(0.5f);
    m_PublicityBadge->setVisible(false);
    publicity->addChild(m_PublicityBadge);

    addFooterButton("setting.png", "setting_tap.png", Vec2(170, -406), 0, &UILayer::SettingPushCallback);
    refreshTownListBadge();
}

void UILayer::buildTownFooter() {
    auto* footer = Sprite::create("footer_bg.png");
    footer->setAnchorPoint(Vec2(0.5f, 0.0f));
    footer->setPosition(Vec2(0, kFooterBottom));
    m_BottomLayer->addChild(footer);
    m_BottomLayer->addChild(EdgeFill(kFooterEdgeColor, kFooterBottom, false), kZEdgeFill);

    m_SceneSwitchButton =
        addFooterButton("back_office.png", "back_office_tap.png", Vec2(0, -390), 1, &UILayer::BackOfficePushCallback);

    MenuItemImage* list =
        addFooterButton("town_list2.png", "town_list2_tap.png", Vec2(-215, -390), 1, &UILayer::GoTownListPushCallback);
    m_TownListBadge = Sprite::create("badge.png");
    m_TownListBadge->setPosition(Vec2(25, 110));
    m_TownListBadge->setScale(0.5f);
    m_TownListBadge->setVisible(false);
    list->addChild(m_TownListBadge);

    addFooterButton("boost.png", "boost_tap.png", Vec2(215, -390), 1, &UILayer::BoostTimePushCallback, &m_BoostMenu);
    refreshTownListBadge();
}

void UILayer::adjustForAspect() { PlaceEdgeLayers(m_TopLayer, m_BottomLayer); }

// ---------------------------------------------------------------------------
// Money and loans
// ---------------------------------------------------------------------------

void UILayer::MakeMoneyLabel(long long money) {
    m_Money = ClampMoney(money);
    m_ReturnMoney = int(std::min<long long>(m_ReturnMoney, m_Money));
    refreshMoneyText();
    Save()->SetMoney(m_Money);
    refreshTownListBadge();
    SaveData* save = Save();
    if (!save->getReviewFinished() && !save->getReviewPopupMake() && m_Money >= kReviewMoney)
        save->setReviewPopupMake(true);
}

// The counter shows the money minus the part of a repayment still counting up.
void UILayer::refreshMoneyText() {
    m_MoneyLabel->setString(Singleton<Common>::GetInstance()->toStringWithAddComma(m_Money - m_ReturnMoney) + "円");
}

void UILayer::refreshTownListBadge() {
    if (!m_TownListBadge) return;
    m_TownListBadge->setVisible(m_CurrentArea <= 4 && m_Money >= GetTargetMoney(m_CurrentArea));
}

void UILayer::MakeLoanLabel(long long loan) {
    m_Loan = ClampMoney(loan);
    if (Save()->GetCleard())
        m_TargetLabel->setString("ーーー円");
    else
        m_TargetLabel->setString(Singleton<Common>::GetInstance()->toStringWithAddComma(GetTargetMoney(m_CurrentArea)) +
                                 "円");
    Save()->SetLoan(m_Loan);
}

void UILayer::UpdateMoney(float) {
    MakeMoneyLabel(Save()->GetMoney());
    MakeLoanLabel(Save()->GetLoan());
}

// The repayment is money at once (stored in the caller's commit); only what
// the counter shows climbs over a second, so a kill or a quit during the
// count-up loses nothing.
void UILayer::SetReturnMoney(int money) {
    m_ReturnMoney = 0;  // an earlier count-up shows its end at once
    MakeMoneyLabel(m_Money + std::max(money, 0));
    m_ReturnMoney = m_ReturnRate = int(std::min<long long>(std::max(money, 0), m_Money));
    refreshMoneyText();

    m_MoneyLabel->setTextColor(Color4B(kReturnMoneyColor));
    m_MoneyLabel->stopAllActions();
    m_MoneyLabel->runAction(
        Repeat::create(Sequence::create(ScaleTo::create(0.25f, 0.95f, 1.3f), ScaleTo::create(0.25f, 1.05f, 0.7f)), 2));
    schedule([this](float dt) { UpdateReturnMoneyAnime(dt); }, 0, "UpdateReturnMoneyAnime");
    PlaySE(SE_MONEY);
}

void UILayer::UpdateReturnMoneyAnime(float dt) {
    if (m_IsReturnMoneyStop) return;
    const int step = int(float(m_ReturnRate) * dt);
    if (m_ReturnMoney > step) {
        m_ReturnMoney -= step;
        refreshMoneyText();
        return;
    }
    unschedule("UpdateReturnMoneyAnime");
    m_MoneyLabel->setTextColor(Color4B(kMoneyColor));
    m_ReturnMoney = m_ReturnRate = 0;
    m_MoneyLabel->stopAllActions();
    m_MoneyLabel->runAction(ScaleTo::create(0.25f, 1.0f));
    refreshMoneyText();
}

void UILayer::FinishReturnMoneyAnime() {
    unschedule("UpdateReturnMoneyAnime");
    m_MoneyLabel->setScale(1.0f);
    m_MoneyLabel->stopAllActions();
    m_MoneyLabel->setTextColor(Color4B(kMoneyColor));
    m_ReturnMoney = 0;
    m_ReturnRate = 0;
    refreshMoneyText();
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void UILayer::update(float) {
    if (m_UIType == UI_TYPE_OFFICE) {
        const int64_t since = clock::now() - Save()->GetSNSPulicityTime();
        m_PublicityBadge->setVisible(since > kPublicityInterval && Save()->GetTutorialType() == TUTORIAL_FINISHED);
        pollMovieAdOffer();
    } else if (m_UIType == UI_TYPE_TOWN) {
        bool anyLoan = false;
        DebtorData* debtors = Singleton<DebtorData>::GetInstance();
        for (const auto& slot : debtors->borrowdPersons)
            if (slot.type != DebtorData::kEmptySlotType) anyLoan = true;
        m_BoostMenu->setEnabled(anyLoan);
        for (Node* item : m_BoostMenu->getChildren())
            if (auto* mi = dynamic_cast<MenuItem*>(item)) mi->setEnabled(anyLoan);
        pollMovieAdOffer();
    }
}

// ---------------------------------------------------------------------------
// Scene switches
// ---------------------------------------------------------------------------

void UILayer::countSceneChange() {
    ++ms_SceneChangeCount;
    if (ms_SceneChangeCount % kSceneSwitchAdInterval == 0) AdUtils::ShowFullScreenAd(1);
}

void UILayer::GoTownPushCallback(Ref*) {
    if (!m_IsButtonEnable || m_TownRequested) return;
    if (Director::shared().getSceneStackSize() > 1) return;  // a scene already lies below
    Singleton<DebtorData>::GetInstance()->SaveBorrowdList();
    FinishReturnMoneyAnime();
    // The office pushes the town when it polls the request, this frame.
    m_TownRequested = true;
    countSceneChange();
    PlaySE(SE_BUTTON);
}

bool UILayer::TakeTownRequest() {
    const bool requested = m_TownRequested;
    m_TownRequested = false;
    return requested;
}

void UILayer::ResetProcessCounters() {
    ms_SceneChangeCount = 0;
    ms_AdvertisedVisitors = 0;
}

int UILayer::TakeAdvertisedVisitors() {
    const int visitors = ms_AdvertisedVisitors;
    ms_AdvertisedVisitors = 0;
    return visitors;
}

void UILayer::BackOfficePushCallback(Ref*) {
    if (!m_IsButtonEnable) return;
    // The town is always pushed over the office; with nothing below there is
    // no office to go back to.
    if (Director::shared().getSceneStackSize() < 2) return;
    Singleton<DebtorData>::GetInstance()->SaveBorrowdList();
    Store::shared().flush();
    FinishReturnMoneyAnime();
    Director::shared().popScene([](Scene* below) { return TransitionFlipX::create(kFlipSeconds, below); });
    m_IsButtonEnable = false;
    const int area = MapData::GetCurrentArea();
    Singleton<SoundManager>::GetInstance()->PlayBGM(area >= 4 ? BGM_OFFICE_001 : BGM_OFFICE_000, true);
    AdUtils::ShowFooterAd(0);
    countSceneChange();
    PlaySE(SE_BUTTON);
}

// ---------------------------------------------------------------------------
// Other buttons
// ---------------------------------------------------------------------------

bool UILayer::canUseMenuButton() const {
    return m_IsButtonEnable && Singleton<SaveData>::GetInstance()->GetTutorialType() == TUTORIAL_FINISHED;
}

void UILayer::GoTownListPushCallback(Ref*) {
    if (!canUseMenuButton() || m_TerritoryListRequested) return;
    m_TerritoryListRequested = true;
    PlaySE(SE_BUTTON);
}

void UILayer::GoCustomerListPushCallback(Ref*) {
    if (!canUseMenuButton()) return;
    openCustomerList();
    PlaySE(SE_BUTTON);
}

void UILayer::SettingPushCallback(Ref*) {
    if (!canUseMenuButton()) return;
    openSettings();
    PlaySE(SE_BUTTON);
}

void UILayer::BoostTimePushCallback(Ref*) {
    if (m_MovieAdLayer) return;
    PlaySE(SE_BUTTON);
    m_MovieAdLayer = openMovieAdOffer(1);
}

void UILayer::MovieAdPushCallback(Ref*) {
    if (!m_IsButtonEnable || m_MovieAdLayer) return;
    PlaySE(SE_BUTTON);
    m_MovieAdLayer = openMovieAdOffer(m_UIType == UI_TYPE_OFFICE ? 0 : 1);
}

void UILayer::GoPublicityListPushCallback(Ref*) {
    if (!canUseMenuButton()) return;
    if (m_Loan >= kMaxLoans) {
        ShareUtils::ShowAlert("もう貸せません！", "貸出人数が最大です！街へ回収に行きましょう。");
        return;
    }
    const int64_t now = clock::now();
    int64_t last = Save()->GetSNSPulicityTime();
    if (last > now) {
        // The clock went back past the last post: the wait counts from now,
        // so it never shows more than the cool-down itself.
        last = now;
        Save()->SetSNSPulicityTime(int(now));
    }
    if (now - last > kPublicityInterval - 1) {
        ShareUtils::ShowSelectServiceTypeDialog("SNSで友達に宣伝すると大量に債務者が訪れます！", 5,
                                                &UILayer::SelectShareServiceTypeAdvertise);
        PlaySE(SE_BUTTON);
        return;
    }
    const int64_t remaining = last + kPublicityInterval - now;
    const int64_t minutes = remaining > 60 ? remaining / 60 : 0;
    const int64_t seconds = remaining - 60 * minutes;
    if (minutes > 0)
        ShareUtils::ShowAlert(
            "秘書",
            "「残り" + std::to_string(minutes) + "分" + std::to_string(seconds) + "秒" + "でもう一度できます。」");
    else if (seconds > 0)
        ShareUtils::ShowAlert("秘書", "「残り" + std::to_string(seconds) + "秒" + "でもう一度できます。」");
}

bool UILayer::TakeTerritoryListRequest() {
    const bool requested = m_TerritoryListRequested;
    m_TerritoryListRequested = false;
    return requested;
}

void UILayer::setMovieAdButton() {
    if (m_MovieAdMenu || !m_BottomLayer) return;
    auto* item = MenuItemImage::create("button_ad_movie.png", "button_ad_movie_tap.png",
                                       [this](Ref* sender) { MovieAdPushCallback(sender); });
    item->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(5.0f), ScaleTo::create(0.2f, 0.8f, 1.2f), ScaleTo::create(0.2f, 1.2f, 0.8f),
        ScaleTo::create(0.2f, 0.8f, 1.2f), ScaleTo::create(0.2f, 1.2f, 0.8f), ScaleTo::create(0.1f, 1.0f))));
    m_MovieAdMenu = Menu::create({item});
    m_MovieAdMenu->setPosition(Vec2(230, -200));
    m_BottomLayer->addChild(m_MovieAdMenu, 3);
}

// ---------------------------------------------------------------------------
// SNS advertising
// ---------------------------------------------------------------------------

void UILayer::SelectShareServiceTypeAdvertise(const int& service) {
    const std::string total = Singleton<Common>::GetInstance()->toStringWithAddComma(Save()->GetTotalReturnMoney());
    std::string text = "今までに回収した額は¥" + total;
    std::string image = kAdvertiseImage;
    if (service == ShareUtils::kServiceTwitter) {
        text += std::string(kAdvertiseTailTwitter) + " " + kAdvertiseVideoUrl;
        image.clear();
    } else {
        text += kAdvertiseTail;
    }
    ShareUtils::PostWithDialog(service, text, PlatformSettings::kMakerWebPageUrl, image, &UILayer::SuccessPostAdvertise,
                               &AdvertisePostFailed, &AdvertisePostCancelled);
}

void UILayer::SuccessPostAdvertise(const int& service) {
    ShareUtils::ShowAlert("宣伝完了！", "お客様がやってきました！");
    // The office adds them to its burst when it next polls.
    ms_AdvertisedVisitors += kPublicityVisitors;
    Save()->SetSNSPulicityTime(clock::now());
    const char* label = service == ShareUtils::kServiceTwitter ? "twitter"
        : service == ShareUtils::kServiceFacebook              ? "facebook"
        : service == ShareUtils::kServiceLine                  ? "line"
                                                               : nullptr;
    if (label) Analytics::SendEvent("Office", "share", label, 1);
}

// ---------------------------------------------------------------------------
// Hooks for screens other issues build
// ---------------------------------------------------------------------------

// The office opens the album on its next frame (the HUD includes no screen).
void UILayer::openCustomerList() { m_CustomerListRequested = true; }

bool UILayer::TakeCustomerListRequest() {
    const bool requested = m_CustomerListRequested;
    m_CustomerListRequested = false;
    return requested;
}

// Opens the settings sheet over this HUD; it removes itself when closed.
void UILayer::openSettings() { OpenSettingSheet(this); }

// Opens the reward-video offer of `kind` at z 10 and returns it.
MovieAdEventLayer* UILayer::openMovieAdOffer(int kind) {
    MovieAdEventLayer* offer = MovieAdEventLayer::create(kind);
    if (offer) addChild(offer, kMovieAdOfferZ);
    return offer;
}

// A finished offer is paid out and removed. The office pays a positive reward
// through the count-up and drops the movie-ad button; the town, on the
// collect-from-everyone result, makes every loan due at once and raises the
// flag its town polls.
void UILayer::pollMovieAdOffer() {
    if (!m_MovieAdLayer || !m_MovieAdLayer->finished) return;
    const int reward = m_MovieAdLayer->reward;
    if (m_UIType == UI_TYPE_OFFICE) {
        if (reward > 0) SetReturnMoney(reward);
        if (m_MovieAdMenu) {
            m_MovieAdMenu->removeFromParent();
            m_MovieAdMenu = nullptr;
        }
    } else if (reward == MovieAdEventLayer::kRewardCollectAll) {
        Singleton<DebtorData>::GetInstance()->SharedAfterBorrowdData();
        Save()->SetTownShareTime(int(clock::now()));
        m_LoansMadeDue = true;
    }
    m_MovieAdLayer->removeFromParent();
    m_MovieAdLayer = nullptr;
    AdUtils::ShowHeaderAd(m_UIType == UI_TYPE_OFFICE ? 0 : 1);
}

bool UILayer::TakeLoansMadeDue() {
    const bool due = m_LoansMadeDue;
    m_LoansMadeDue = false;
    return due;
}
