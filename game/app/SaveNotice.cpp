// SaveNotice.cpp - the texts and the panel of the launch notice about the save.
#include "app/SaveNotice.h"

#include <cstdio>

#include "engine/core/clock.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "state/GameLook.h"
#include "ui/CaptionedButton.h"
#include "ui/ModalBackdrop.h"

using namespace bf;

namespace {
constexpr int kTextSize = 28;
constexpr float kTextWidth = 560.0f;
constexpr uint8_t kDimmerOpacity = 220;
// The card (620 x 600, centred) holds, from the top: the icon, the message
// (up to six lines) and the button; all of it inside the 853-point height of
// a 4:3 screen.
const char* kCardImage = "notice_card.png";
constexpr float kIconY = 205;
constexpr float kMessageY = 40;
constexpr float kButtonY = -205;
constexpr float kButtonTextSize = 32;
const Color4B kMessageColor(40, 30, 26, 255);
const Color4B kButtonTextColor(255, 236, 200, 255);
const Color4B kButtonOutline(60, 10, 30, 255);
// Each text breaks its lines itself, where a reader would: a line holds at
// most 20 full-width letters of kTextSize in kTextWidth.
const char* kKeptAside = "\n\n壊れたデータは別の名前で残してあります。";
const char* kNotSaved = "\n\nこのまま遊ぶと、進行は保存されません。";
const char* kContinue = "続ける";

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

const char* SaveNotice::IconFor(const Store::OpenReport& report) {
    using S = Store::OpenStatus;
    switch (report.status) {
        case S::Restored:
        case S::MissingRestored:
            return kIconRestored;
        case S::ReadOnly:
        case S::NotAFile:
        case S::NoFolder:
            return kIconUnsaved;
        case S::Locked:
            return kIconLocked;
        default:
            return kIconDamaged;
    }
}

SaveNotice* SaveNotice::create(const std::string& text, bool canContinue, const char* icon) {
    auto* n = new SaveNotice();
    if (!n->initWith(text, canContinue, icon)) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool SaveNotice::initWith(const std::string& text, bool canContinue, const char* icon) {
    if (!CustomLayer::init()) return false;
    // Its owner, the splash, already has its origin at the screen centre.
    setPosition(Vec2(0, 0));
    m_CanContinue = canContinue;
    Dimmer* dimmer = CreateModalBackdrop();
    dimmer->setOpacity(kDimmerOpacity);
    addChild(dimmer);

    addChild(Sprite::create(kCardImage));
    auto* mark = Sprite::create(icon ? icon : kIconDamaged);
    mark->setPosition(Vec2(0, kIconY));
    addChild(mark);
    auto* message = Label::createWithTTF(text, kFontBlack, kTextSize, Size(kTextWidth, 0), TextHAlignment::Center,
                                         TextVAlignment::Center);
    message->setTextColor(kMessageColor);
    message->setPosition(Vec2(0, kMessageY));
    addChild(message);
    if (canContinue) {
        Menu* next = MakeCaptionedButton("button_positive.png", "button_positive_tap.png",
                                         {kContinue, kButtonTextSize, kButtonTextColor, kButtonOutline},
                                         [this] { dismissed = true; });
        next->setPosition(Vec2(0, kButtonY));
        addChild(next, 1);
    }
    // A tap anywhere goes on as well; the button is what the card offers.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch*, Event*) {
        if (m_CanContinue) dismissed = true;
        return true;
    };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
