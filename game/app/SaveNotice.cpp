// SaveNotice.cpp - the texts and the panel of the launch notice about the save.
#include "app/SaveNotice.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/clock.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/text/label.h"
#include "state/GameLook.h"

using namespace bf;

namespace {
constexpr int kTextSize = 28;
constexpr float kTextWidth = 560.0f;
constexpr uint8_t kDimmerOpacity = 220;
const char* kKeptAside = "\n壊れたデータは別の名前で残してあります。";
const char* kNotSaved = "\nこのまま遊ぶと、進行は保存されません。";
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
    using S = Store::OpenStatus;
    switch (report.status) {
        case S::Restored:
            return "セーブデータが壊れていたため、" +
                (report.restoredTime > 0 ? LocalTimeText(report.restoredTime) + "の" : std::string()) +
                "バックアップから復元しました。" + kKeptAside;
        case S::DamagedFresh:
            return std::string("セーブデータが壊れていて、使えるバックアップもありませんでした。新しく始めます。") +
                kKeptAside;
        case S::WalDamaged:
            return std::string("セーブデータの一部が壊れていました。読み取れた最後の記録から続けます。") + kKeptAside;
        case S::WalMissing:
            if (report.checkpointTime <= 0)
                return "最後に進めた分の記録が見つかりませんでした。\n残っている最後のセーブデータから続けます。";
            return LocalTimeText(report.checkpointTime) + "より後に進めた分の記録が見つかりませんでした。\n" +
                LocalTimeText(report.checkpointTime) + "の時点のセーブデータから続けます。";
        case S::ReadOnly:
            return std::string("セーブデータに書き込めません（読み取り専用です）。") + kNotSaved;
        case S::NotAFile:
        case S::NoFolder:
            return std::string("セーブデータの場所に保存できません。") + kNotSaved;
        case S::Locked:
            return "このセーブデータは、別に起動しているゲームが使っています。\nそちらを終了してから、起動し直してくだ"
                   "さい。";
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
    m_CanContinue = canContinue;
    auto* dimmer = Sprite::create("none.png");
    const float h = dimmer->getContentSize().height;
    if (h > 0) dimmer->setScale(std::max(1.0f, Director::shared().getVisibleSize().height / h));
    dimmer->setColor(Color3B::black());
    dimmer->setOpacity(kDimmerOpacity);
    addChild(dimmer);

    auto* message = Label::createWithTTF(text, kFontBlack, kTextSize, Size(kTextWidth, 0), TextHAlignment::Center,
                                         TextVAlignment::Center);
    message->setPosition(Vec2(0, 60));
    addChild(message);
    if (canContinue) {
        auto* hint = Label::createWithTTF(kTapToContinue, kFontBlack, kTextSize, Size(0, 0), TextHAlignment::Center,
                                          TextVAlignment::Center);
        hint->setPosition(Vec2(0, -200));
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
