// EventScene.h - the scripted first-run scene after the opening story: in an
// empty office the secretary introduces herself, the starting funds of
// ¥1,000,000 count in, and the territory list opens in its tutorial mode,
// where the first territory has to be bought (which leads on to the story).
//
// Building the scene resets every territory to unowned and the money to 0,
// so the event always starts a player from nothing.
#pragma once

#include "ui/CustomLayer.h"

namespace bf {
class Scene;
}
class MapListLayer;
class Secretary;
class UILayer;

class EventScene : public CustomLayer {
public:
    // The secretary's three lines, in order.
    static constexpr int kLineCount = 3;
    static const char* const kLines[kLineCount];
    // The starting funds, counted in with the second line.
    static constexpr int kStartingFunds = 1000000;

    static bf::Scene* createScene();
    static EventScene* create();
    const char* typeName() const override { return "EventScene"; }

    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    int GetLineIndex() const { return m_LineIndex; }
    Secretary* GetSecretary() const { return m_Secretary; }
    UILayer* GetHud() const { return m_Hud; }
    MapListLayer* GetMapList() const { return m_MapList; }

protected:
    bool init() override;

private:
    Secretary* m_Secretary = nullptr;
    int m_LineIndex = -1;
    UILayer* m_Hud = nullptr;
    MapListLayer* m_MapList = nullptr;
    bool m_Started = false;
};
