// OfficeEvents.cpp - the secretary's scenes in the office: the first entry
// after a new territory or the cleared game, the money milestones, and the
// report of the yakuza who took tribute while the player was away.
//
// These are members of OfficeScene that run in its modes 3 (absence report)
// and 4 (secretary event). Each starts from the idle office (or while it is
// built) and ends in the idle office once the secretary has left.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/clock.h"
#include "engine/store/store.h"
#include "lending/Gang.h"
#include "office/OfficeScene.h"
#include "office/Popup_ClearShare.h"
#include "platform/AdUtils.h"
#include "state/Common.h"
#include "state/MapData.h"
#include "state/Models.h"
#include "state/SaveData.h"
#include "ui/Secretary.h"
#include "ui/TextWindow.h"
#include "ui/UILayer.h"

namespace {

constexpr int kZSecretary = 5;
// The share pop-up, above the secretary.
constexpr int kZSharePopup = 10;
// Event index of the cleared game; 0 … 4 are the expansions to territories 1 … 5.
constexpr int kEventCleared = 5;
constexpr int kMaxEventLines = 3;
// Money milestones, tested from the highest down.
constexpr int kMilestoneCount = 5;
constexpr long long kMilestones[kMilestoneCount] = {500000000, 100000000, 50000000, 10000000, 5000000};
// One yakuza visit per full day away, at most three.
constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMaxAbsenceVisits = 3;
// New money is rounded to the nearest multiple of 10 x 4.
constexpr int kNewMoneyRounding = 4;
constexpr long long kInt32Max = 2147483647LL;

const char* kFirstBootPrefix = "OFFICE_FIRST_BOOT_";
const char* kMoneyEventPrefix = "MONEY_EVENT_";
const char* kAbsenceGreeting = "お休みの間に、ヤクザの方が来られましたので\nお支払いをしておきました。";

// The lines of one event; unused entries are null.
struct EventLines {
    const char* lines[kMaxEventLines];
};

const EventLines kExpansionLines[kEventCleared] = {
    // expansion 0 (territory 1, 池袋)
    {"シマ拡大おめでとうございますっ！",
     "池袋、適度にだらしない方々がいらっしゃって、いい街ですね〜♪\n私は行かないですけどね！",
     "さぁ！張り切って貸し出しましょう〜！"},
    // expansion 1 (territory 2, 渋谷)
    {"シマ拡大おめでとうございますっ！", "やっとちゃんとしたオフィスになりましたねっ♪",
     "実は私...前のオンボロ事務所はずっと大っ嫌いだったんです...。"},
    // expansion 2 (territory 3, 新宿)
    {"シマ拡大おめでとうございますっ！", "夜の新宿は大人の雰囲気のお店が多くてとても賑わってますね♪",
     "今まで以上に軍資金を増やすチャンスです！"},
    // expansion 3 (territory 4, 銀座)
    {"我が社もとうとうここまできました！", "銀座はお洒落なお店が多くて、どこに行ってもお金が動いている様子が伺えます♪",
     "事務所が綺麗になると、仕事も更に頑張る気になりますね！私もサポート頑張ります！"},
    // expansion 4 (territory 5, 六本木)
    {"シマ拡大おめでとうございますっ！", "これ以上にないぐらい軍資金を増やすには絶好の街ですねっ♪",
     "この街で目標金額を達成しましょう！"},
};

// In the order of kMilestones.
const EventLines kMilestoneLines[kMilestoneCount] = {
    // money 500,000,000
    {"軍資金¥500,000,000達成おめでとうございます！", "後もう少しで目標の金額です！そう、復讐の時までもう少し・・・。"},
    // money 100,000,000
    {"軍資金¥100,000,000達成おめでとうございます！", "これからも目標金額を目指してコツコツ増やしていきましょう♪"},
    // money 50,000,000
    {"軍資金¥50,000,000達成おめでとうございます！", "着実に増えてきています！この勢いで頑張りましょう♪"},
    // money 10,000,000
    {"軍資金¥10,000,000達成おめでとうございます！", "だいぶコツが掴めてきましたね！この調子でいきましょう♪"},
    // money 5,000,000
    {"軍資金¥5,000,000達成おめでとうございます！", "まだまだこれからですが、私がしっかりサポートしますね♪"},
};

const EventLines kClearedLines = {"軍資金¥1,000,000,000達成おめでとうございます！",
                                  "ついにあの男に復讐を果たすことができましたね・・・。本当にお疲れ様でした・・・。それ"
                                  "と、ありがとう・・・お兄様・・・。"};

bf::Store& Store() { return bf::Store::shared(); }

// The lines of an event index: an expansion, the cleared game or a milestone amount.
const EventLines* LinesOf(long long event) {
    if (event >= 0 && event < kEventCleared) return &kExpansionLines[event];
    if (event == kEventCleared) return &kClearedLines;
    for (int i = 0; i < kMilestoneCount; ++i)
        if (kMilestones[i] == event) return &kMilestoneLines[i];
    return nullptr;
}

int LineCount(const EventLines* e) {
    int n = 0;
    while (n < kMaxEventLines && e->lines[n]) ++n;
    return n;
}

}  // namespace

long long OfficeScene::AbsenceMoneyAfter(long long funds, int visits, float rate) {
    if (funds <= kInt32Max) {
        int m = int(funds);
        for (int i = 0; i < visits; ++i) m = int(float(m) * (1.0f - rate));
        return m;
    }
    long long m = funds;
    for (int i = 0; i < visits; ++i) m = (long long)(double(m) * (1.0 - double(rate)));
    return m;
}

// ---------------------------------------------------------------------------
// First entry after an expansion or the cleared game
// ---------------------------------------------------------------------------

void OfficeScene::checkFirstEntryEvent() {
    const int area = MapData::GetCurrentArea();
    const bool cleared = Save()->GetCleard();
    m_EventIndex = -1;
    if (area <= 0 && !cleared) return;
    const int e = cleared ? kEventCleared : area - 1;
    const std::string key = kFirstBootPrefix + std::to_string(e);
    if (!Store().getBool(key, true)) return;
    if (e < kEventCleared) {
        // The share pop-up comes first; the secretary follows when it closes.
        m_SharePopup = Popup_ClearShare::create(area, m_Hud);
        if (m_SharePopup) addChild(m_SharePopup, kZSharePopup);
        if (AdUtils::isMovieAdReady()) m_Hud->setMovieAdButton();
    }
    if (!m_SharePopup) openEventSecretary();
    m_Mode = MODE_SECRETARY;
    m_EventIndex = e;
    m_EventLine = -1;
    Store().setBool(key, false);
    Store().flush();
}

// ---------------------------------------------------------------------------
// Money milestones
// ---------------------------------------------------------------------------

void OfficeScene::CheckMoneyEvent() {
    const long long funds = m_Hud->GetFunds();
    for (long long amount : kMilestones) {
        if (funds < amount) continue;
        const std::string key = kMoneyEventPrefix + std::to_string(amount);
        if (!Store().getBool(key, true)) continue;
        Store().setBool(key, false);
        m_EventIndex = amount;
        m_EventLine = -1;
        m_Mode = MODE_SECRETARY;
        openEventSecretary();
        Store().flush();
        return;
    }
}

void OfficeScene::openEventSecretary() {
    m_Secretary = Secretary::create();
    if (m_Secretary) addChild(m_Secretary, kZSecretary);
}

void OfficeScene::UpdateSecretaryEvent() {
    if (m_SharePopup) {
        // The share pop-up comes first; its closing brings the secretary.
        if (!m_SharePopup->finished) return;
        m_SharePopup->removeFromParent();
        m_SharePopup = nullptr;
        openEventSecretary();
        return;
    }
    if (!m_Secretary) {
        m_Mode = MODE_IDLE;
        m_EventIndex = -1;
        return;
    }
    if (m_Secretary->state == Secretary::STATE_IN) {
        const EventLines* event = LinesOf(m_EventIndex);
        if (!event) {
            m_Secretary->StartFinishAnimation();
        } else if (m_EventLine == -1) {
            m_EventLine = 0;
            m_Secretary->window->SetNextText(event->lines[0]);
        } else if (m_Secretary->window->isRead) {
            if (m_EventLine + 1 < LineCount(event)) {
                ++m_EventLine;
                m_Secretary->window->SetNextText(event->lines[m_EventLine]);
            } else {
                m_Secretary->StartFinishAnimation();
            }
        }
    } else if (m_Secretary->state == Secretary::STATE_GONE) {
        m_Secretary->removeFromParent();
        m_Secretary = nullptr;
        m_Mode = MODE_IDLE;
        m_EventIndex = -1;
        AdUtils::ShowHeaderAd(0);
    }
}

// ---------------------------------------------------------------------------
// The absence report
// ---------------------------------------------------------------------------

bool OfficeScene::CheckBackgroundGang() {
    if (!Save()->GetAppBack()) return false;
    m_AbsenceCount = 0;
    if (Save()->GetTutorialType() != TUTORIAL_FINISHED) return false;
    if (m_Secretary || m_VisitorOnTheWay) return false;
    const int64_t background = Save()->GetBackground();
    if (background == 0) return false;
    // A clock set back before the background time gives a negative absence: no report.
    const int64_t elapsed = bf::clock::now() - background;
    if (elapsed < kSecondsPerDay) return false;

    m_AbsenceCount = int(std::min<int64_t>(kMaxAbsenceVisits, elapsed / kSecondsPerDay));
    m_Mode = MODE_ABSENCE;
    Save()->SetBackground(0);
    openEventSecretary();
    if (m_Secretary) m_Secretary->window->SetNextText(kAbsenceGreeting);
    AdUtils::HideHeaderAd();
    return true;
}

void OfficeScene::updateAbsenceReport() {
    if (!m_Secretary) {
        reenableAfterVisit();
        return;
    }
    if (m_Secretary->state == Secretary::STATE_GONE) {
        m_Secretary->removeFromParent();
        m_Secretary = nullptr;
        reenableAfterVisit();
        return;
    }
    if (m_Secretary->state != Secretary::STATE_IN || !m_Secretary->window->isRead) return;
    if (m_AbsenceCount <= 0) {
        m_Secretary->StartFinishAnimation();
        return;
    }
    const int rank = Gang::RankForArea(m_Hud->GetCurrentArea());
    const float rate = Gang::m_GangTable[rank].absenceRate;
    m_Hud->FinishReturnMoneyAnime();
    const long long funds = m_Hud->GetFunds();
    Common* common = Utils();
    const long long newMoney = common->Rounding(AbsenceMoneyAfter(funds, m_AbsenceCount, rate), kNewMoneyRounding);
    // The report names what really leaves the funds (a round figure above it
    // would tell the player of money the HUD never loses).
    const long long tribute = funds - newMoney;
    m_Secretary->window->SetNextText("あなたがいない間に" + std::to_string(m_AbsenceCount) +
                                     "人のヤクザさんがいらっしゃって、￥" + common->toStringWithAddComma(tribute) +
                                     "の上納金を納めました。");
    m_AbsenceCount = 0;
    m_Hud->MakeMoneyLabel(newMoney);
}
