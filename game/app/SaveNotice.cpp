// SaveNotice.cpp - the texts and the panel of the launch notice about the save.
#include "app/SaveNotice.h"

#include <cstdio>

#include "engine/core/clock.h"
#include "engine/scene/events.h"
#include "engine/text/label.h"
#include "state/GameLook.h"
#include "ui/ModalBackdrop.h"

using namespace bf;

namespace {
constexpr int kTextSize = 28;
constexpr float kTextWidth = 560.0f;
constexpr uint8_t kDimmerOpacity = 220;
// Where the message and the tap hint sit, from the centre: the hint clear of the
// splash's dimmed title lines.
constexpr float kMessageY = 60;
constexpr float kHintY = -280;
// Each text breaks its lines itself, where a reader would: a line holds at
// most 20 full-width letters of kTextSize in kTextWidth.
const char* kKeptAside = "\n\n壊れたデータは別の名前で残してあります。";
const char* kNotSaved = "\n\nこのまま遊ぶと、進行は保存されません。";
const char* kTapToContinue = "画面をタップして続ける";

std::string LocalTimeText(int64_t epoch) {
    const std::tm t = clock::local(epoch);
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%d年%d月%d日 %d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
             t.tm_min);
    return buffer;
}
}  // namespace

std::string SaveNotice::TextFor(const Store::OpenReport& report) {
    std::string text = StatusText(report);
    if (report.droppedKeys.empty()) return text;
    // Entries the game could never have written, set back at launch.
    const std::string dropped =
        std::string("セーブデータの一部に\nありえない値があったため、\nその値を初期値に戻しました。") +
        (text.empty() ? kKeptAside : "");
    return text.empty() ? dropped : text + "\n\n" + dropped;
}

std::string SaveNotice::StatusText(const Store::OpenReport& report) {
    using S = Store::OpenStatus;
    // Which backup a restore took, "" when its time is unknown.
    const std::string fromBackup =
        report.restoredTime > 0 ? "\n（" + LocalTimeText(report.restoredTime) + "のバックアップ）" : std::string();
    switch (report.status) {
        case S::Restored:
            return "セーブデータが壊れていたため、\nバックアップから復元しました。" + fromBackup + kKeptAside;
        case S::MissingRestored:
            return "セーブデータが見つからなかったため、\nバックアップから復元しました。" + fromBackup;
        case S::DamagedFresh:
            return std::string("セーブデータが壊れていて、\n使えるバックアップもありませんでした。\n新しく始めます。") +
                kKeptAside;
        case S::WalDamaged:
            return std::string("セーブデータの一部が壊れていました。\n読み取れた最後の記録から続けます。") + kKeptAside;
        case S::WalMissing:
            if (report.checkpointTime <= 0)
                return "最近の進行の記録が\n見つかりませんでした。\n残っているセーブデータから続けます。";
            return LocalTimeText(report.checkpointTime) +
                "より後の\n進行の記録が見つかりませんでした。\nその時点のセーブデータから続けます。";
        case S::ReadOnly:
            return std::string("セーブデータに書き込めません\n（読み取り専用です）。") + kNotSaved;
        case S::NotAFile:
        case S::NoFolder:
            return std::string("セーブデータの場所に保存できません。") + kNotSaved;
        case S::Locked:
            return "このセーブデータは、\n別に起動しているゲームが使っています。\nそちらを終了してから、\n起動し直して"
                   "ください。";
        case S::Closed:
        case S::Opened:
        case S::Fresh:
            break;
    }
    return "";
}

bool SaveNotice::CanPlayAfter(const Store::OpenReport& report) { return report.status != Store::OpenStatus::Locked; }

SaveNotice* SaveNotice::create(const std::string& text, bool canContinue) {
    auto* n = new SaveNotice();
    if (!n->initWith(text, canContinue)) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool SaveNotice::initWith(const std::string& text, bool canContinue) {
    if (!CustomLayer::init()) return false;
    // Its owner, the splash, already has its origin at the screen centre.
    setPosition(Vec2(0, 0));
    m_CanContinue = canContinue;
    Dimmer* dimmer = CreateModalBackdrop();
    dimmer->setOpacity(kDimmerOpacity);
    addChild(dimmer);

    auto* message = Label::createWithTTF(text, kFontBlack, kTextSize, Size(kTextWidth, 0), TextHAlignment::Center,
                                         TextVAlignment::Center);
    message->setPosition(Vec2(0, kMessageY));
    addChild(message);
    if (canContinue) {
        auto* hint = Label::createWithTTF(kTapToContinue, kFontBlack, kTextSize, Size(0, 0), TextHAlignment::Center,
                                          TextVAlignment::Center);
        hint->setPosition(Vec2(0, kHintY));
        addChild(hint);
    }
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch*, Event*) {
        if (m_CanContinue) dismissed = true;
        return true;
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
