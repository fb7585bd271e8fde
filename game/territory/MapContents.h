// MapContents.h - one row of the territory list: the panel of territory 0 … 5,
// or the empty ending slot (index 6).
//
// An owned territory shows its name and level, its daily return, an invest
// button and a collect button; one not owned shows a locked placeholder. The
// panel owns two rules: what a territory pays and when it can be collected
// again (UpdateTimer), and what raising its level costs. Both write the store
// at once through the HUD; the panel then raises a flag (returnCollected,
// invested) that the list polls to count its money label.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/node.h"
#include "state/MapData.h"

namespace bf {
class Label;
class Menu;
class MenuItemImage;
}  // namespace bf
class Popup_MapBuy;
class UILayer;

class MapContents : public bf::Layer {
public:
    // Highest level; from here the panel reads "Lv.MAX" and has no invest button.
    static constexpr int kMaxLevel = 10;
    // The return of a collection comes back at this hour when collected before it.
    static constexpr int kSecondReturnHour = 17;
    // Daily return in yen by territory and level 0 … 10 (level 0 pays nothing).
    static constexpr int kReturn[kMapAreaCount][kMaxLevel + 1] = {
        {0, 5000, 80000, 140000, 200000, 260000, 320000, 380000, 440000, 500000, 560000},
        {0, 10000, 120000, 200000, 280000, 360000, 440000, 520000, 600000, 680000, 760000},
        {0, 20000, 200000, 320000, 440000, 560000, 680000, 800000, 920000, 1040000, 1160000},
        {0, 50000, 360000, 520000, 680000, 840000, 1000000, 1160000, 1320000, 1480000, 1640000},
        {0, 100000, 600000, 800000, 1000000, 1200000, 1400000, 1600000, 1800000, 2000000, 2200000},
        {0, 200000, 1040000, 1280000, 1520000, 1760000, 2000000, 2240000, 2480000, 2720000, 2960000},
    };

    // What raising territory `index` from `level` to level + 1 costs: half the next level's return.
    static int InvestCost(int index, int level);
    // Whether a return last collected at `last` can be collected at `now`
    // (epoch seconds, compared in local calendar time).
    static bool IsReturnAvailable(int64_t now, int64_t last);
    // The title for a level: "【????????】", "【秋葉原 Lv.3】" or "【秋葉原 Lv.MAX】".
    static std::string TitleFor(int index, int level);

    // The panel of `index` in the list `list`, reading the HUD's money.
    static MapContents* create(bf::Node* list, UILayer* hud, int index);
    const char* typeName() const override { return "MapContents"; }

    // The invest button: opens the investment pop-up on the list.
    void pushCallback();
    // The collect button: pays the daily return.
    void returnPushCallback();
    // Every 0.1 s on an owned panel: enables the collect button when the return is due.
    void UpdateTimer(float dt);
    void update(float dt) override;

    // One-shot signals to the list, which clears them.
    bool returnCollected = false;
    bool invested = false;

    int GetIndex() const { return m_Index; }
    Popup_MapBuy* GetPopup() const { return m_Popup; }
    bf::MenuItemImage* GetReturnButton() const { return m_ReturnButton; }
    bf::MenuItemImage* GetInvestButton() const { return m_InvestButton; }
    bf::Menu* GetInvestMenu() const { return m_InvestMenu; }
    bf::Label* GetTitleLabel() const { return m_TitleLabel; }
    bf::Label* GetReturnLabel() const { return m_ReturnLabel; }

protected:
    MapContents() = default;
    bool initWithList(bf::Node* list, UILayer* hud, int index);

private:
    void buildOwned(int level);
    void buildLocked();
    // Applies an accepted investment: charge, level + 1, texts, flag.
    void invest();
    void showReturnText(int level);

    bf::Node* m_List = nullptr;  // not owned
    UILayer* m_Hud = nullptr;    // not owned
    int m_Index = 0;
    bf::Menu* m_InvestMenu = nullptr;
    bf::MenuItemImage* m_InvestButton = nullptr;
    bf::MenuItemImage* m_ReturnButton = nullptr;
    bf::Label* m_TitleLabel = nullptr;
    bf::Label* m_ReturnLabel = nullptr;
    bf::Label* m_LockedText = nullptr;
    Popup_MapBuy* m_Popup = nullptr;
};
