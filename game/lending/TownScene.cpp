// TownScene.cpp - the town: HUD, character batch, one walker per ledger slot,
// background and side masks, the town lesson's due-now timer, the music and
// the ShareFlag handshake.
#include "lending/TownScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame.h"
#include "lending/TownHuman.h"
#include "platform/AdUtils.h"
#include "platform/Analytics.h"
#include "state/Common.h"
#include "state/MapData.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "story/TutorialLayer.h"
#include "territory/MapListLayer.h"
#include "ui/UILayer.h"

using namespace bf;

bool TownScene::ShareFlag = false;

namespace {

const char* kSheetPlist = "deformed_character.plist";
const char* kSheetImage = "deformed_character.png";
// Seconds each walk frame shows.
constexpr float kWalkFrameSeconds = 0.5f;
// Repayment factor of a willing debtor.
constexpr float kRepaymentRate = 1.7f;
// Walkers start within this share of the stage's half-width / half-height.
constexpr float kStartAreaX = 0.7f;
constexpr float kStartAreaY = 0.5f;
const Size kSideMaskSize(kDesignWidth / 2, kDesignHeight);

// Z-orders in the town.
constexpr int kZBackground = 0;
constexpr int kZDueMark = 1;  // on the street, under every walker
constexpr int kZBatch = 2;
constexpr int kZWalker = 3;
constexpr int kZHud = 4;
constexpr int kZSideMask = 5;
constexpr int kZTutorial = 10;

const char* const kBackgroundKeys[] = {"akihabara", "ikebukuro", "shibuya", "sinzyuku", "ginza", "roppongi"};
const char* const kAnalyticsNames[] = {"Akihabara", "Ikebukuro", "Shibuya", "Shinjuku", "Ginza", "Roppongi"};
constexpr int kAreaCount = 6;

// The ground mark of a due debtor, centred this far below the walker's centre
// (the feet of a 124-point-high walker), breathing between two opacities.
const char* kDueMarkImage = "due_mark.png";
constexpr float kDueMarkDrop = 54.0f;
constexpr float kDueMarkLow = 150.0f;
constexpr float kDueMarkHigh = 255.0f;
constexpr float kDueMarkBreathsPerSecond = 1.2f;

int ClampArea(int area) { return area < 0 ? 0 : (area >= kAreaCount ? kAreaCount - 1 : area); }

}  // namespace

// ---------------------------------------------------------------------------
// Shared rules
// ---------------------------------------------------------------------------

int TownScene::CalcRepayment(int money, int type) {
    const DebtorData::DEBTOR_PERSONAL_DATA& d = Singleton<DebtorData>::GetInstance()->personalData[type];
    const int due = int(float(money) * kRepaymentRate);
    return Singleton<Common>::GetInstance()->RoundingUp(due, DebtorData::AmountRoundingDigits(d.loanBase));
}

const char* TownScene::BackgroundKey(int area) { return kBackgroundKeys[ClampArea(area)]; }
const char* TownScene::AnalyticsName(int area) { return kAnalyticsNames[ClampArea(area)]; }

void TownScene::PlayTownBGM() {
    const int area = MapData::GetCurrentArea();
    BGM_ID id = BGM_TOWN_000;
    if (area >= 4) {
        id = BGM_TOWN_002;
    } else if (area >= 2) {
        id = BGM_TOWN_001;
    }
    Singleton<SoundManager>::GetInstance()->PlayBGM(id, true);
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

Scene* TownScene::createScene() {
    ShareFlag = false;
    Scene* scene = Scene::create();
    TownScene* town = TownScene::create();
    if (town) scene->addChild(town);
    return scene;
}

TownScene* TownScene::create() {
    auto* town = new TownScene();
    if (!town->init()) {
        delete town;
        return nullptr;
    }
    town->autorelease();
    return town;
}

bool TownScene::init() {
    if (!CustomLayer::init()) return false;
    ShareFlag = false;
    m_ShareFlagSeen = false;

    // 1. HUD.
    m_Hud = UILayer::create(UI_TYPE_TOWN, this);
    if (!m_Hud) return false;
    addChild(m_Hud, kZHud);

    // 2. Character batch and the walker frames.
    m_Batch = SpriteBatchNode::create(kSheetImage, kBatchCapacity);
    if (!m_Batch) return false;
    addChild(m_Batch, kZBatch);
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    if (!frames.isSheetLoaded(kSheetPlist)) frames.addSpriteFramesWithFile(kSheetPlist, kSheetImage);

    // 3. One walker per occupied slot, in slot order.
    DebtorData* debtors = Singleton<DebtorData>::GetInstance();
    for (int slot = 0; slot < DebtorData::kBorrowdSlotCount; ++slot) {
        DebtorData::BORROWD_PERSON_DATA* data = &debtors->borrowdPersons[slot];
        if (data->type != DebtorData::kEmptySlotType) TownHumanCreate(data, slot);
    }

    // 4. Background of the current territory.
    auto* background = Sprite::create(std::string(BackgroundKey(m_Hud->GetCurrentArea())) + "_bg.png");
    background->setPosition(Vec2(0, 0));
    addChild(background, kZBackground);

    // 5. Black masks left and right of the design-width stage.
    for (float x : {-kSideMaskX, kSideMaskX}) {
        auto* mask = Sprite::create();
        mask->setTextureRect(Rect(0, 0, kSideMaskSize.width, kSideMaskSize.height));
        mask->setColor(Color3B::black());
        mask->setOpacity(255);
        mask->setPosition(Vec2(x, 0));
        addChild(mask, kZSideMask);
    }

    // 6. The town lesson: every loan falls due 3 s after entering.
    const TUTORIAL_TYPE tutorial = Singleton<SaveData>::GetInstance()->GetTutorialType();
    if (tutorial == TUTORIAL_TOWN) {
        openTutorial();
        runAction(Sequence::create(DelayTime::create(kTutorialDueDelay), CallFunc::create([] {
                                       Singleton<DebtorData>::GetInstance()->SharedAfterBorrowdData();
                                       TownScene::ShareFlag = true;
                                   })));
    } else {
        AdUtils::ShowFooterAd(1);
    }

    // 7-9. Town music, the entry event, per-frame update.
    PlayTownBGM();
    Analytics::SendEvent("Town", "Enter", AnalyticsName(m_Hud->GetCurrentArea()), 1);
    scheduleUpdate();
    return true;
}

TownHuman* TownScene::TownHumanCreate(DebtorData::BORROWD_PERSON_DATA* data, int slot) {
    if (!data || data->type < 0 || data->type >= DebtorData::kDebtorTypeCount) return nullptr;
    const DebtorData::DEBTOR_PERSONAL_DATA& d = Singleton<DebtorData>::GetInstance()->personalData[data->type];

    // Walk cycle: left foot, right foot, back to the first frame.
    SpriteFrameCache& cache = SpriteFrameCache::shared();
    std::vector<SpriteFrame*> walk;
    for (const char* side : {"_left.png", "_right.png"}) {
        if (SpriteFrame* f = cache.getSpriteFrameByName("deformed_" + d.key + side)) walk.push_back(f);
    }

    TownHuman* human = TownHuman::create(d.key, slot, 0.0f, m_Batch);
    if (!human) return nullptr;
    human->SetRepayment(CalcRepayment(data->money, data->type));

    // A random spot in the central part of the stage.
    const Size size = getContentSize();
    const float w = size.width * 0.5f * kStartAreaX;
    const float h = size.height * 0.5f * kStartAreaY;
    const long spanX = long(2 * w), spanY = long(2 * h);
    const float x = float(lrand48() % spanX - long(w));
    const float y = float(lrand48() % spanY - long(h));
    human->setPosition(Vec2(x, y));

    human->SetCustomerType(data->type);
    human->SetReturnTime(float(d.returnTime));
    // The loan's own time, as stored: a clock set back shows the repayment
    // clock empty until it catches up, and never moves the loan's time.
    human->SetLoanTime(data->time);
    human->SetHud(m_Hud);

    if (walk.size() == 2 && human->GetSprite()) {
        Animation* animation = Animation::createWithSpriteFrames(walk, kWalkFrameSeconds);
        animation->setRestoreOriginalFrame(true);
        human->GetSprite()->runAction(RepeatForever::create(Animate::create(animation)));
    }
    addChild(human, kZWalker);
    return human;
}

// ---------------------------------------------------------------------------
// Per frame and transitions
// ---------------------------------------------------------------------------

void TownScene::update(float dt) {
    m_Seconds += dt;
    // A watched reward video in the HUD has made every loan due at once.
    if (m_Hud && m_Hud->TakeLoansMadeDue()) {
        ShareFlag = true;
        m_ShareFlagSeen = false;
    }
    // Keep the flag up for one whole frame after this scene first sees it.
    if (ShareFlag) {
        if (m_ShareFlagSeen) {
            ShareFlag = false;
            m_ShareFlagSeen = false;
        } else {
            m_ShareFlagSeen = true;
        }
    }
    pollTutorial();
    arrangeWalkers();
    if (m_Hud && m_Hud->TakeTerritoryListRequest()) MapListLayer::create(m_Hud, m_Hud);
}

void TownScene::arrangeWalkers() {
    // The scratch lists keep their room from frame to frame: a steady town
    // allocates nothing here.
    m_Walkers.clear();
    for (Node* child : getChildren()) {
        auto* human = dynamic_cast<TownHuman*>(child);
        if (human && human->GetSprite()) m_Walkers.push_back(human);
    }
    // Farthest (highest on the screen) first; the slot breaks ties so that the
    // order does not flicker between two walkers on one line.
    std::sort(m_Walkers.begin(), m_Walkers.end(), [](const TownHuman* a, const TownHuman* b) {
        const float ya = a->getPosition().y, yb = b->getPosition().y;
        if (ya != yb) return ya > yb;
        return a->GetSlot() < b->GetSlot();
    });
    m_Order.clear();
    for (const TownHuman* human : m_Walkers) m_Order.push_back(human->GetSlot());
    if (m_Order != m_DepthOrder) {
        // Re-adding each at its own z in this order makes the nearest the
        // last to arrive: drawn last, over the others, and asked first on a tap.
        int rank = 0;
        for (TownHuman* human : m_Walkers) {
            reorderChild(human, kZWalker);
            human->GetSprite()->setLocalZOrder(rank++);
        }
        m_DepthOrder.swap(m_Order);
    }

    const float breath = 0.5f + 0.5f * std::sin(m_Seconds * kDueMarkBreathsPerSecond * 6.2831853f);
    ++m_MarkStamp;
    for (const TownHuman* human : m_Walkers) {
        if (!human->isDue() || human->GetDialog()) continue;
        DueMark& mark = m_DueMarks[human->GetSlot()];
        if (!mark.sprite) {
            mark.sprite = Sprite::create(kDueMarkImage);
            if (!mark.sprite) {
                m_DueMarks.erase(human->GetSlot());
                continue;
            }
            addChild(mark.sprite, kZDueMark);
        }
        mark.stamp = m_MarkStamp;
        mark.sprite->setPosition(human->getPosition() - Vec2(0, kDueMarkDrop));
        mark.sprite->setOpacity(uint8_t(kDueMarkLow + (kDueMarkHigh - kDueMarkLow) * breath));
    }
    // Marks of walkers that were collected, fled or are in the dialog.
    for (auto it = m_DueMarks.begin(); it != m_DueMarks.end();) {
        if (it->second.stamp == m_MarkStamp) {
            ++it;
            continue;
        }
        it->second.sprite->removeFromParent();
        it = m_DueMarks.erase(it);
    }
}

void TownScene::onEnterTransitionDidFinish() {
    CustomLayer::onEnterTransitionDidFinish();
    if (Singleton<SaveData>::GetInstance()->GetTutorialType() == TUTORIAL_FINISHED) AdUtils::ShowHeaderAd(1);
}

void TownScene::onExitTransitionDidStart() {
    CustomLayer::onExitTransitionDidStart();
    AdUtils::HideHeaderAd();
}

void TownScene::openTutorial() {
    m_Tutorial = TutorialLayer::create(TUTORIAL_TOWN, m_Hud);
    if (m_Tutorial) addChild(m_Tutorial, kZTutorial);
}

void TownScene::pollTutorial() {
    if (!m_Tutorial || m_Tutorial->phase != TutorialLayer::PHASE_FINISHED) return;
    m_Tutorial->removeFromParent();
    m_Tutorial = nullptr;
}
