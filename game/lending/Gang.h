// Gang.h - the yakuza visit: a modal screen over the office where a gang
// member picked by the current territory demands a share of the player's
// funds. The tribute cannot be refused; the close button only raises
// `closed`, and the office deducts `tribute` when it sees the flag.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace bf {
class Label;
class Layer;
class Menu;
class Sprite;
}  // namespace bf
class TextWindow;
class UILayer;

// One row of the gang table, indexed by gang rank.
struct GANG_DATA {
    const char* name;   // shown above the visitor
    const char* text;   // empty in every row; not shown
    const char* image;  // the visitor's picture
    float minRate;      // lower bound of the share of funds demanded
    float maxRate;      // upper bound of the share
    float absenceRate;  // share taken per visit while the player is away
};

class Gang : public bf::Layer {
public:
    // Gang ranks: 0 teppoudama, 1 wakagashira, 2 kumichou.
    static constexpr int kRankCount = 3;
    // Demand lines per rank.
    static constexpr int kLinesPerRank = 3;
    // The tribute is rounded to this and never below it.
    static constexpr int kTributeUnit = 10000;

    static const GANG_DATA m_GangTable[kRankCount];
    // Demand lines, each with one "%s" for the comma-formatted tribute.
    static const char* const m_GangText[kRankCount][kLinesPerRank];

    // Builds the visit over the office whose HUD is `hud`.
    static Gang* create(UILayer* hud);
    const char* typeName() const override { return "Gang"; }

    // Gang rank for a current territory: 0-1 -> 0, 2-3 -> 1, 4-5 -> 2.
    static int RankForArea(int area);
    // The tribute for `funds` at share `rate`: the share rounded to the
    // nearest 10,000, never below 10,000.
    static int TributeFor(long long funds, float rate);

    // The close button: sets `closed`.
    void buttonCallback(bf::Ref* sender);
    // Runs the funds count-down.
    void update(float dt) override;

    bool isClosed() const { return closed; }
    int getTribute() const { return tribute; }
    int getRank() const { return rank; }
    // The covers over the HUD's footer and header (tests look at them).
    bf::Node* GetFooterCover() const { return m_FooterCover; }
    bf::Node* GetHeaderCover() const { return m_HeaderCover; }

    // Results read by the office.
    bool closed = false;
    int tribute = 0;

protected:
    bool initWithHud(UILayer* hud);

private:
    // Shows "￥" + the funds counted down by the progress so far.
    void showCountDown();

    UILayer* m_Hud = nullptr;
    bf::Layer* m_TopLayer = nullptr;
    bf::Layer* m_BottomLayer = nullptr;
    bf::Dimmer* m_Dimmer = nullptr;
    bf::Node* m_FooterCover = nullptr;
    bf::Node* m_HeaderCover = nullptr;
    bf::Menu* m_CloseMenu = nullptr;
    bf::Sprite* m_Portrait = nullptr;
    TextWindow* m_TextWindow = nullptr;
    bf::Sprite* m_MoneyBg = nullptr;
    bf::Label* m_MoneyLabel = nullptr;
    bf::Label* m_TributeLabel = nullptr;
    int rank = 0;
    bool m_CountDown = false;
    float m_Progress = 0;
};
