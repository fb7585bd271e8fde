// EventScene.cpp - the opening event: the secretary's lines, the starting
// funds and the territory list in tutorial mode.
#include "office/EventScene.h"

#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "state/MapData.h"
#include "state/SoundManager.h"
#include "territory/MapListLayer.h"
#include "ui/Secretary.h"
#include "ui/TextWindow.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {
constexpr int kZBackground = 0;
constexpr int kZHud = 1;
// The secretary stays below the HUD, so the territory list opened on the HUD covers her.
constexpr int kZSecretary = 0;
// The line at which the funds count in, and the index after the last line.
constexpr int kFundsLine = 2;
}  // namespace

const char* const EventScene::kLines[kLineCount] = {
    "初めまして。私が秘書です。事務所拡大を最大限サポートしますので、一緒に成り上がっていきましょう。",
    "軍資金として100万円を用意してあります。",
    "それでは事務所を構えましょう",
};

Scene* EventScene::createScene() {
    Scene* scene = Scene::create();
    if (EventScene* layer = EventScene::create()) scene->addChild(layer);
    return scene;
}

EventScene* EventScene::create() {
    auto* layer = new EventScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool EventScene::init() {
    if (!CustomLayer::init()) return false;
    MapData* map = Singleton<MapData>::GetInstance();
    for (int i = 0; i < kMapAreaCount; ++i) map->SetMapLevel(i, 0);

    addChild(Sprite::create("bg_office_0.png"), kZBackground);
    m_Hud = UILayer::create(UI_TYPE_HEADER, this);
    if (!m_Hud) return false;
    addChild(m_Hud, kZHud);
    m_Hud->MakeMoneyLabel(0);

    // Touches pass through to the secretary's window.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) {};
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, this);

    Singleton<SoundManager>::GetInstance()->PlayBGM(BGM_OFFICE_000, true);
    return true;
}

void EventScene::onEnterTransitionDidFinish() {
    CustomLayer::onEnterTransitionDidFinish();
    if (m_Started) return;
    m_Started = true;
    m_LineIndex = -1;
    m_Secretary = Secretary::create();
    if (m_Secretary) addChild(m_Secretary, kZSecretary);
    scheduleUpdate();
}

void EventScene::update(float) {
    if (!m_Secretary || m_Secretary->state != Secretary::STATE_IN || !m_Secretary->window) return;
    TextWindow* window = m_Secretary->window;
    if (m_LineIndex == -1) {
        m_LineIndex = 0;
        window->SetNextText(kLines[0]);
        return;
    }
    if (!window->isRead || m_MapList) return;
    ++m_LineIndex;
    if (m_LineIndex < kLineCount) {
        window->SetNextText(kLines[m_LineIndex]);
        if (m_LineIndex == kFundsLine) m_Hud->SetReturnMoney(kStartingFunds);
    } else {
        m_Hud->SetReturnMoney(0);
        m_MapList = MapListLayer::create(m_Hud, m_Hud);
        if (m_MapList) m_MapList->SetTutorialMode();
    }
}
