// Gang.cpp - the yakuza visit: the gang table, the tribute, the demand line
// and the funds counting down once the tribute has flown off.
#include "lending/Gang.h"

#include <algorithm>

#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "platform/AdUtils.h"
#include "state/Common.h"
#include "state/GameLook.h"
#include "state/Models.h"
#include "state/SoundManager.h"
#include "ui/ModalBackdrop.h"
#include "ui/ScreenAspect.h"
#include "ui/TextWindow.h"
#include "ui/UILayer.h"

using namespace bf;

// ---------------------------------------------------------------------------
// The gang table
// ---------------------------------------------------------------------------

const GANG_DATA Gang::m_GangTable[Gang::kRankCount] = {
    {"鉄砲玉", "", "gang_01.png", 0.09f, 0.12f, 0.10f},
    {"若頭", "", "gang_02.png", 0.05f, 0.08f, 0.12f},
    {"組長", "", "gang_03.png", 0.02f, 0.03f, 0.15f},
};

// One row per rank, in the order of m_GangTable. Each demand holds a single ￥%s, where the amount
// is filled in; the yen sign must stay right before it, because the colouring looks for the amount
// after the yen. Some literals are split inside that mark and join again at compile time, so take
// care with the commas: a missing one would merge two demands.
const char* const Gang::m_GangText[Gang::kRankCount][Gang::kLinesPerRank] = {
    {
        "おう！儲かってるって聞いたぜ？わかってんだろ？このシマでは俺が絶対だ。￥%"
        "sだったか。ちゃんと渡すもん渡せよな。",
        "うぃ〜っす。また来ちゃったよ〜。ちょっと今日は二日酔いだからイライラしてんだわ・・・。いつも通り￥%"
        "sよこせよ。",
        "ったく、若頭はホント人使い荒いんだから・・・。おう、相変わらずおめぇんところ儲かってんだろ？噂はよく聞くぜ。￥"
        "%sよこせや。",
    },
    {
        "どうも。このシマで事業をするってことは・・・まあ分かってるよね？君ぐらいの規模だったら￥%"
        "sぐらいは納めてもらわないとね。",
        "やれやれ、まだ性懲りもなくやってんねえ。俺だったらすぐ辞めちゃうけどね。ハハッ。まあ、とりあえず今日は￥%"
        "sぐらいかな。",
        "どうもっす〜。てかさ君のオフィスの近くにさ、キャバクラできたじゃん？やばいんだ、クオリティが。めちゃくちゃ高く"
        "て。俺こう見えて結構モテるんだぜ？まあいいや。今日も￥%sよろしく〜。",
    },
    {
        "おう、やってっか？ほう・・・よくもまあこんなでかいオフィスなんか構えちゃって。立派なもんだ。だが悪いが、￥%"
        "sぐらいは納めてもらうぞ。自分の命だと思えば。",
        "おう、おめぇももうこの世界でだいぶ長くやってるみてぇだしよ、払わなかったらどうなるかわかってんだろ？￥%"
        "s納めてもらうぜ。",
        "おう、おめぇウチのシマで結構稼いでるみてぇじゃねぇか。自由にやらせてやってんだから、￥%s納めてもらうぞ。",
    },
};

namespace {
constexpr uint8_t kDimmerOpacity = 200;
constexpr float kTypingSeconds = 0.05f;
// Count-down speed: progress per second.
constexpr float kCountDownSpeed = 1.5f;
// The close button's row on the design and the text window above it; both
// rise together on squarer screens (ButtonRowY).
constexpr float kButtonRowY = -340;
constexpr float kButtonRowHalfHeight = 48;  // the 96-point 閉じる button
constexpr float kTextWindowY = -200;
}  // namespace

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

int Gang::RankForArea(int area) {
    // The result indexes both m_GangTable and m_GangText, so it must stay below kRankCount. Areas
    // up to 1 give 0, areas 2 and 3 give 1, and 4 or more give 2.
    if (area >= 4) return 2;
    if (area >= 2) return 1;
    return 0;
}

// Takes the share of the funds, drops its fraction and rounds it to the nearest whole
// kTributeUnit, halves upward: a share of 2.4 units becomes 2, one of 2.5 units becomes 3. The
// smallest tribute is one unit, even with funds at zero or below, so it can be more than the
// player holds. The cap of 2,000,000,000 is applied while the value is still long long, because
// int ends at 2,147,483,647.
int Gang::TributeFor(long long funds, float rate) {
    const long long share = (long long)(float(funds) * rate);
    const long long units = (share + kTributeUnit / 2) / kTributeUnit;
    if (units < 1) return kTributeUnit;
    return int(std::min<long long>(units * kTributeUnit, 2000000000LL));
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

Gang* Gang::create(UILayer* hud) {
    auto* layer = new Gang();
    if (!layer->initWithHud(hud)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Gang::initWithHud(UILayer* hud) {
    if (!Layer::init() || !hud) return false;
    Common* common = Singleton<Common>::GetInstance();
    m_Hud = hud;
    m_CountDown = false;
    m_Progress = 0;
    m_TopLayer = Layer::create();
    addChild(m_TopLayer, 1);
    m_BottomLayer = Layer::create();
    addChild(m_BottomLayer, 1);
    AdUtils::HideHeaderAd();

    // Dimmer and the barrier that keeps the office from reacting.
    m_Dimmer = CreateModalBackdrop();
    m_Dimmer->runAction(FadeTo::create(0.3f, kDimmerOpacity));
    addChild(m_Dimmer);
    // The close button lies over the office's footer and the funds strip over
    // its header: the HUD's buttons and its own funds stay hidden under them.
    m_FooterCover = UILayer::CreateFooterCover(kDimmerOpacity);
    m_HeaderCover = UILayer::CreateHeaderCover(kDimmerOpacity);
    for (Node* cover : {m_FooterCover, m_HeaderCover}) {
        cover->setOpacity(0);
        cover->runAction(FadeTo::create(0.3f, 255));
        addChild(cover);
    }
    SwallowTouchesUnder(this);

    // Close button, rising from below the screen.
    auto* close = MenuItemImage::create("close.png", "close_tap.png", [this](Ref* s) { buttonCallback(s); });
    close->setPosition(Vec2(0, 0));
    // Its row follows the aspect like the loan offer's (ButtonRowY), so it is
    // placed on the screen itself rather than on the bottom layer.
    m_CloseMenu = Menu::create({close});
    m_CloseMenu->setPosition(Vec2(0, 0));
    RiseAboveFooterBanner(
        m_CloseMenu, kButtonRowHalfHeight,
        Ease::create(EaseKind::Out, MoveTo::create(0.8f, Vec2(0, ButtonRowY(kButtonRowY, kButtonRowHalfHeight))),
                     0.4f));
    KeepButtonRowPlace(m_CloseMenu, kButtonRowY, kButtonRowHalfHeight);
    addChild(m_CloseMenu, 1);

    // Who comes and what he takes.
    rank = RankForArea(hud->GetCurrentArea());
    const GANG_DATA& row = m_GangTable[rank];
    const long long funds = hud->GetFunds();
    tribute = TributeFor(funds, common->getRandom(row.minRate, row.maxRate));

    m_Portrait = Sprite::create(row.image);
    m_Portrait->setPosition(Vec2(-400, 225));
    m_Portrait->setOpacity(0);
    m_Portrait->runAction(Spawn::create(FadeTo::create(1.0f, 255), MoveTo::create(1.0f, Vec2(0, 100))));
    addChild(m_Portrait);

    // The demand, with the amount in blue.
    const std::string amount = common->toStringWithAddComma((long long)tribute);
    const std::string line = TextWindow::FillAmount(m_GangText[rank][common->getRandom(0, kLinesPerRank)], amount);
    m_TextWindow = TextWindow::create(line, kTypingSeconds);
    KeepRaisedWithButtonRow(m_TextWindow, kTextWindowY, kButtonRowY, kButtonRowHalfHeight);
    addChild(m_TextWindow, 1);
    m_TextWindow->ColorAmountAfterYen(line, amount.size(), kAmountColor);

    // Funds panel.
    m_MoneyBg = Sprite::create("money_bg.png");
    m_MoneyBg->setPosition(Vec2(0, 530));
    m_MoneyBg->setOpacity(0);
    m_MoneyBg->runAction(FadeTo::create(0.3f, 255));
    m_TopLayer->addChild(m_MoneyBg);

    m_MoneyLabel = Label::createWithTTF("￥" + common->toStringWithAddComma(funds), kFontBlack, 34, Size(0, 0),
                                        TextHAlignment::Center, TextVAlignment::Center);
    m_MoneyLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_MoneyLabel->setTextColor(Color4B(0, 0, 0, 255));
    m_MoneyLabel->setPosition(Vec2(100, 530));
    m_MoneyLabel->setOpacity(0);
    m_MoneyLabel->runAction(FadeIn::create(1.0f));
    m_TopLayer->addChild(m_MoneyLabel);

    auto* caption =
        Label::createWithTTF("軍資金", kFontBlack, 34, Size(0, 0), TextHAlignment::Center, TextVAlignment::Center);
    caption->setTextColor(Color4B(0, 0, 0, 255));
    caption->setPosition(Vec2(-240, 530));
    caption->setOpacity(0);
    caption->runAction(FadeIn::create(1.0f));
    m_TopLayer->addChild(caption);

    auto* name =
        Label::createWithTTF(row.name, kFontBlack, 34, Size(0, 0), TextHAlignment::Center, TextVAlignment::Center);
    name->setTextColor(Color4B(255, 255, 255, 255));
    name->enableOutline(Color4B(0, 0, 0, 255), 2);
    name->setPosition(Vec2(0, 450));
    name->setOpacity(0);
    name->runAction(FadeIn::create(1.0f));
    m_TopLayer->addChild(name);

    // Aspect adjustment of the two edge layers.
    PlaceEdgeLayers(m_TopLayer, m_BottomLayer);

    // The tribute flies off the funds, then the funds count down.
    m_TributeLabel =
        Label::createWithTTF("￥" + amount, kFontBlack, 34, Size(0, 0), TextHAlignment::Center, TextVAlignment::Center);
    m_TributeLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_TributeLabel->setTextColor(Color4B(255, 0, 0, 255));
    m_TributeLabel->setPosition(Vec2(120, 515));
    m_TributeLabel->setVisible(false);
    m_TributeLabel->runAction(Sequence::create(
        DelayTime::create(2.0f), Show::create(), FadeTo::create(0.5f, 255), MoveTo::create(0.3f, Vec2(130, 500)),
        ScaleTo::create(0.2f, 1.3f), ScaleTo::create(0.2f, 1.0f), FadeTo::create(0.5f, 0), CallFunc::create([this] {
            m_TributeLabel->removeFromParent();
            m_TributeLabel = nullptr;
            m_CountDown = true;
            Singleton<SoundManager>::GetInstance()->PlaySE(SE_MONEY);
        })));
    m_TopLayer->addChild(m_TributeLabel, 1);

    Singleton<SoundManager>::GetInstance()->PlaySE(SE_GANG_COME_001);
    scheduleUpdate();
    closed = false;
    return true;
}

// ---------------------------------------------------------------------------
// Per frame and the close button
// ---------------------------------------------------------------------------

void Gang::showCountDown() {
    // The starting value is read again on each frame, so the HUD's funds must still be the amount
    // before the tribute. If they were reduced while the count runs, the tribute would be taken
    // off the shown figure twice.
    const long long startFunds = m_Hud->GetFunds();
    const float start = float(startFunds);
    // Funds never show below zero, even when the tribute is more than they hold.
    const float end = float(std::max(0LL, startFunds - tribute));
    // Progress can step past 1, and without this limit the figure would fall below its end value.
    // With funds of 1,000,000 and a tribute of 100,000, a progress of 0.5 shows 950,000.
    const float t = std::min(m_Progress, 1.0f);
    const long long shown = (long long)((1.0f - t) * start + t * end);
    m_MoneyLabel->setString("￥" + Singleton<Common>::GetInstance()->toStringWithAddComma(shown));
}

// Draws first and advances afterwards, so the frame that finds progress above 1 has already shown
// the final figure before the count stops. At 60 frames a second each step adds 0.025, and the
// whole count takes about 0.7 seconds. Resetting the progress leaves the layer ready for another
// count from the beginning.
void Gang::update(float dt) {
    if (!m_CountDown) return;
    showCountDown();
    if (m_Progress > 1.0f) {
        m_CountDown = false;
        m_Progress = 0;
    } else {
        m_Progress += dt * kCountDownSpeed;
    }
}

// Only raises the flag: the layer is not removed and the funds are not changed here, so the code
// that opened the layer has to act on closed. The button does not wait for the count-down, so
// closed may be set while the figure is still falling or before it has begun.
void Gang::buttonCallback(Ref*) {
    Singleton<SoundManager>::GetInstance()->PlaySE(SE_BUTTON);
    closed = true;
}
