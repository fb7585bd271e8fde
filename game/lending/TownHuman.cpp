// TownHuman.cpp - a walking debtor: its sprite in the town's batch, the
// repayment clock, the endless walk, the tap that collects or opens the
// collection dialog, the coin burst and the end of the dialog.
#include "lending/TownHuman.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/design_size.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "lending/EscapeCity.h"
#include "lending/ThreatenEvent.h"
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
#include "ui/UILayer.h"

using namespace bf;

namespace {

const char* kClockFill = "progress_pink.png";
const char* kClockFace = "progress_black.png";
const char* kDueIcon = "money.png";
const char* kCoinFace = "money_00.png";
const char* kCoinEdge = "money_01.png";

// Points of the endless walk, and the area they are drawn from (share of the
// stage's half-width / half-height).
constexpr int kWalkPoints = 8;
constexpr float kWalkAreaX = 0.85f;
constexpr float kWalkAreaY = 0.4f;
// Seconds of one leg: 3 + (0..5).
constexpr long kLegBase = 3;
constexpr long kLegSpread = 6;

// The flying repayment label.
const Vec2 kAmountOffset(0, 75);
constexpr float kAmountRise = 200.0f;
constexpr float kAmountSeconds = 1.2f;
constexpr int kZAmount = 4;

// The coin burst.
constexpr float kCoinScale = 0.7f;
constexpr float kCoinSpread = 80.0f;
const Vec2 kCoinTarget(100, 630);

// A due debtor hops (the picture only: the walker's own position, its path
// and its tap area stay where they are) and its coin breathes.
constexpr float kDueHopHeight = 10.0f;
constexpr float kDueHopsPerSecond = 1.6f;
constexpr float kDueCoinScale = 1.12f;
constexpr float kDueCoinSwell = 0.14f;

// Z-orders: the collection dialog on the HUD, the escape notice, the lesson overlay.
constexpr int kZDialog = 5;
constexpr int kZEscape = 2;
constexpr int kZTutorialCollected = 1;

// A picture of the clock. The face, the fill and the due icon share one
// packed texture, so the clocks of every walker draw in one call; should the
// packing fail, the picture is loaded on its own.
Sprite* ClockPicture(const char* file) {
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    if (!frames.hasSpriteFrame(kClockFace)) frames.addImagesAsOneTexture({kClockFace, kClockFill, kDueIcon});
    return frames.hasSpriteFrame(file) ? SpriteWithFrameName(file) : Sprite::create(file);
}

}  // namespace

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

TownHuman* TownHuman::create(const std::string& key, int slot, float delay, SpriteBatchNode* batch) {
    auto* human = new TownHuman();
    if (!human->initWithKey(key, slot, delay, batch)) {
        delete human;
        return nullptr;
    }
    human->autorelease();
    return human;
}

TownHuman::~TownHuman() = default;

bool TownHuman::initWithKey(const std::string& key, int slot, float delay, SpriteBatchNode* batch) {
    if (!Node::init() || !batch) return false;
    m_Key = key;

    // 1. The character, drawn through the batch.
    m_Sprite = SpriteWithFrameName("deformed_" + key + "_left.png");
    setContentSize(m_Sprite->getContentSize());
    batch->addChild(m_Sprite);

    // 2. Slot, start delay, the default repayment; centred anchor.
    m_Slot = slot;
    m_Delay = delay;
    m_IsWalking = false;
    m_ReturnMoney = kDefaultRepayment;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);

    // 3. The clock over the top-right corner of the character.
    const Size frame = getContentSize();
    m_ClockBg = ClockPicture(kClockFace);
    m_ClockBg->setPosition(Vec2(frame.width, frame.height));
    addChild(m_ClockBg, 0);
    m_Clock = ProgressTimer::create(ClockPicture(kClockFill));
    m_Clock->setType(ProgressTimer::Type::Radial);
    m_Clock->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_Clock->setPosition(Vec2(frame.width, frame.height));
    m_Clock->setPercentage(0);
    addChild(m_Clock, 1, slot);

    // 4. The touch listener is registered while the walker is on stage
    //    (onEnter / onExit).

    // 5. No collection dialog yet; per-frame update.
    m_Dialog = nullptr;
    scheduleUpdate();
    return true;
}

void TownHuman::onEnter() {
    Node::onEnter();
    if (m_Listener) return;
    m_Listener = EventListenerTouchOneByOne::create();
    m_Listener->setSwallowTouches(true);
    m_Listener->onTouchBegan = [this](Touch* touch, Event*) {
        const Vec2 local = convertToNodeSpace(touch->getLocation());
        const Size s = getContentSize();
        if (!Rect(0, 0, s.width, s.height).containsPoint(local)) return false;
        TouchHuman();
        return true;
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(m_Listener, this);
}

void TownHuman::onExit() {
    // Leaving the stage drops the touch listener.
    if (m_Listener) {
        EventDispatcher::shared().removeEventListener(m_Listener);
        m_Listener = nullptr;
    }
    Node::onExit();
}

float TownHuman::GetClockPercent() const { return m_Clock ? m_Clock->getPercentage() : 100.0f; }

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void TownHuman::startWalking() {
    m_IsWalking = true;
    Node* stage = getParent();
    const Size size = stage ? stage->getContentSize() : Size(kDesignWidth, kDesignHeight);
    const float a = size.width * 0.5f * kWalkAreaX;
    const float b = size.height * 0.5f * kWalkAreaY;
    const long spanX = long(2 * a), spanY = long(2 * b);
    std::vector<FiniteTimeAction*> legs;
    for (int i = 0; i < kWalkPoints; ++i) {
        const float seconds = float(lrand48() % kLegSpread + kLegBase);
        const float x = float(lrand48() % spanX - long(a));
        const float y = float(lrand48() % spanY - long(b));
        legs.push_back(MoveTo::create(seconds, Vec2(x, y)));
    }
    runAction(RepeatForever::create(Sequence::create(legs)));
}

void TownHuman::update(float dt) {
    // A boost or the town lesson has just made every loan due.
    if (TownScene::ShareFlag) m_LoanTime = Debtors()->borrowdPersons[m_Slot].time;

    if (m_Delay > 0) {
        m_Delay -= dt;
    } else if (!m_IsWalking) {
        startWalking();
    }

    // The clock fills over the return time; full means due.
    if (m_Clock) {
        float f = m_ReturnTime > 0 ? float(double(clock::now() - m_LoanTime) / m_ReturnTime) : 1.0f;
        f = std::max(0.0f, std::min(f, 1.0f));
        if (f >= 1.0f) {
            if (!SetSpriteFrame(m_ClockBg, kDueIcon)) m_ClockBg->setTexture(kDueIcon);
            m_Clock->removeFromParent();
            m_Clock = nullptr;
        } else {
            m_Clock->setPercentage(f * 100.0f);
        }
    }

    if (!m_Dialog || !m_Dialog->finished) {
        Vec2 drawn = getPosition();
        if (!m_Clock && !m_Dialog) {
            m_DueSeconds += dt;
            const float phase = m_DueSeconds * kDueHopsPerSecond * 3.14159265f;
            drawn.y += kDueHopHeight * std::fabs(std::sin(phase));
            m_ClockBg->setScale(kDueCoinScale + kDueCoinSwell * std::fabs(std::sin(phase)));
        }
        if (m_Sprite) m_Sprite->setPosition(drawn);
        return;
    }
    finishDialog();
}

// ---------------------------------------------------------------------------
// The tap
// ---------------------------------------------------------------------------

void TownHuman::TouchHuman() {
    if (m_Clock || m_Dialog) return;  // not due yet, or the dialog is already open
    if (!m_Hud) return;
    stopAllActions();

    bool refuses = false;
    if (Save()->GetTutorialType() == TUTORIAL_FINISHED) {
        if (Save()->GetMoney() > kCalmMoney || Save()->GetLoan() > kCalmLoanCount) {
            const float r = Utils()->getRandom(0.0f, 1.0f);
            refuses = r <= Debtors()->personalData[m_CustomerType].excuseRate;
        }
    } else {
        // The lesson: the last debtor always refuses.
        refuses = m_Hud->GetLoan() <= 1;
    }

    if (refuses) {
        m_Dialog = ThreatenEvent::create(Debtors()->borrowdPersons[m_Slot].money, m_CustomerType, m_Hud);
        if (m_Dialog) m_Dialog->slot = m_Slot;
        if (m_Dialog) {
            m_Hud->addChild(m_Dialog, kZDialog);
            return;
        }
    }
    pay();
}

void TownHuman::pay() {
    RefPtr<TownHuman> keep(this);  // the walker removes itself at the end
    SetReleaseAction();

    {
        // The whole collection is one commit: statistics, totals, money, the
        // freed slot and the count (the counter only shows the money arrive).
        bf::Store::Transaction action;
        DebtorData::DEBTOR_PERSONAL_DATA& d = Debtors()->personalData[m_CustomerType];
        d.totalReturn = int(std::min<long long>((long long)d.totalReturn + m_ReturnMoney, DebtorData::kStatisticCap));
        d.returnNum = std::min(d.returnNum + 1, DebtorData::kStatisticCap);
        Debtors()->UpdateDebtorPersonalData(m_CustomerType);
        Save()->AddTotalReturnMoney((long long)m_ReturnMoney);
        Save()->AddTotalReturnNum(1);
        m_Hud->SetReturnMoney(m_ReturnMoney);
        Debtors()->RemoveBorrowdData(m_Slot);
        m_Hud->MakeLoanLabel(Debtors()->GetBorrowdCount());
    }

    // The amount flies up from the walker.
    if (Node* stage = getParent()) {
        auto* label = Label::createWithTTF("¥ " + Utils()->toStringWithAddComma(m_ReturnMoney), kFontBlack, 28,
                                           Size(0, 0), TextHAlignment::Center, TextVAlignment::Center);
        label->setTextColor(Color4B(0, 0, 0, 255));
        label->setPosition(getPosition() + kAmountOffset);
        stage->addChild(label, kZAmount);
        label->runAction(Sequence::create(
            Spawn::create(Ease::create(EaseKind::In, MoveBy::create(kAmountSeconds, Vec2(0, kAmountRise)), 2.0f),
                          FadeOut::create(kAmountSeconds), ScaleTo::create(kAmountSeconds, 0.9f)),
            RemoveSelf::create()));
    }

    removeSprite();
    Analytics::SendEvent("Town", "Collect", TownScene::AnalyticsName(m_Hud->GetCurrentArea()), m_ReturnMoney);
    removeFromParent();
}

// ---------------------------------------------------------------------------
// The coin burst
// ---------------------------------------------------------------------------

void TownHuman::SetReleaseAction() {
    Node* stage = getParent();
    if (!stage) return;
    Common* random = Utils();
    for (int i = 0; i < kCoinCount; ++i) {
        Sprite* coin = Sprite::create(kCoinFace);
        coin->setPosition(getPosition());
        coin->setScale(kCoinScale);
        stage->addChild(coin);

        // The coin spins: face and edge in turn.
        const float wait1 = random->getRandom(0.1f, 0.3f);
        const float wait2 = random->getRandom(0.1f, 0.3f);
        coin->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(wait1), CallFunc::create([coin] { coin->setTexture(kCoinEdge); }),
                             DelayTime::create(wait2), CallFunc::create([coin] { coin->setTexture(kCoinFace); }))));

        // Out in a random direction (the angle is used as radians), then up to the funds.
        const float angle = random->getRandom(0.0f, 360.0f);
        const float t1 = random->getRandom(0.6f, 0.8f);
        const float t2 = random->getRandom(0.2f, 0.4f);
        coin->runAction(Sequence::create(
            Ease::create(EaseKind::Out,
                         MoveBy::create(t1, Vec2(kCoinSpread * std::cos(angle), kCoinSpread * std::sin(angle))), 2.0f),
            Ease::create(EaseKind::In, MoveTo::create(t2, kCoinTarget), 2.0f)));
        coin->runAction(Sequence::create(DelayTime::create(t1), ScaleTo::create(t2, 0.1f)));
    }
}

// ---------------------------------------------------------------------------
// The end of the collection dialog
// ---------------------------------------------------------------------------

void TownHuman::finishDialog() {
    RefPtr<TownHuman> keep(this);
    if (m_Dialog->fled) {
        if (!openEscapeNotice()) {
            // Without the notice nobody would bring the town music back.
            TownScene::PlayTownBGM();
            AdUtils::ShowHeaderAd(1);
        }
    } else {
        if (Save()->GetTutorialType() != TUTORIAL_FINISHED) openTutorialCollected();
        TownScene::PlayTownBGM();
        AdUtils::ShowHeaderAd(1);
    }
    if (Debtors()->borrowdPersons[m_Slot].type != DebtorData::kEmptySlotType) {
        // A dialog that did not record its outcome (no slot given): free it here, as one commit.
        bf::Store::Transaction action;
        Debtors()->RemoveBorrowdData(m_Slot);
        m_Hud->MakeLoanLabel(Debtors()->GetBorrowdCount());
    }
    m_Dialog->removeFromParent();
    m_Dialog = nullptr;
    removeSprite();
    removeFromParent();
}

void TownHuman::removeSprite() {
    if (!m_Sprite) return;
    m_Sprite->removeFromParent();
    m_Sprite = nullptr;
}

// The escape notice with the fled debtor's picture, on the HUD at z 2.
bool TownHuman::openEscapeNotice() {
    if (!m_Hud) return false;
    EscapeCity* notice = EscapeCity::create();
    if (!notice) return false;
    notice->SetCharaName(m_Key);
    m_Hud->addChild(notice, kZEscape);
    return true;
}

// The overlay lives on the HUD, which outlasts this walker: it goes with the town.
void TownHuman::openTutorialCollected() {
    if (TutorialLayer* layer = TutorialLayer::create(TUTORIAL_COLLECTED, m_Hud))
        m_Hud->addChild(layer, kZTutorialCollected);
}
