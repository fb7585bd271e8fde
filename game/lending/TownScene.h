// TownScene.h - the streets of the current territory: one walking debtor
// (TownHuman) for every occupied ledger slot over the territory's background,
// with the town HUD on top. The office pushes it; the HUD's back button pops it.
#pragma once

#include <map>
#include <vector>

#include "engine/core/design_size.h"
#include "state/DebtorData.h"
#include "ui/CustomLayer.h"

namespace bf {
class Scene;
class Sprite;
class SpriteBatchNode;
}  // namespace bf
class TownHuman;
class TutorialLayer;
class UILayer;

class TownScene : public CustomLayer {
public:
    // Capacity hint of the character batch.
    static constexpr int kBatchCapacity = 29;
    // During the town lesson every loan falls due this many seconds after entering.
    static constexpr float kTutorialDueDelay = 3.0f;
    // Distance of each side mask's centre from the stage's: half the stage's
    // width plus half a mask, which is half the stage wide.
    static constexpr float kSideMaskX = bf::kDesignWidth * 0.75f;

    // Set by whoever has just made every loan due at once (a reward video,
    // the town lesson); walkers reload their loan time while it is set.
    // Cleared when a town is built and by the two-frame handshake in update().
    static bool ShareFlag;

    // A new scene holding a new town (clears ShareFlag first).
    static bf::Scene* createScene();
    static TownScene* create();
    const char* typeName() const override { return "TownScene"; }
    bool init() override;

    // Creates and places the walker of one ledger slot.
    TownHuman* TownHumanCreate(DebtorData::BORROWD_PERSON_DATA* data, int slot);

    // The repayment of a loan of `money` to `type`: loan x 1.7 rounded up.
    static int CalcRepayment(int money, int type);
    // Image key and analytics name of the town for a current territory 0..5.
    static const char* BackgroundKey(int area);
    static const char* AnalyticsName(int area);
    // Starts the town music of the current territory.
    static void PlayTownBGM();

    void update(float dt) override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

    UILayer* GetHud() const { return m_Hud; }
    bf::SpriteBatchNode* GetCharacterBatch() const { return m_Batch; }

protected:
    TownScene() = default;

private:
    // Adds the town-lesson overlay (TutorialLayer, state 3) at z 10.
    void openTutorial();
    // Removes the overlay once it reports finished (phase 3).
    void pollTutorial();
    // Draws the walkers in order of depth (lower on the screen in front, and
    // first to take a tap) and keeps a gold mark on the ground under every
    // due debtor. Positions are left alone.
    void arrangeWalkers();

    UILayer* m_Hud = nullptr;
    bf::SpriteBatchNode* m_Batch = nullptr;
    TutorialLayer* m_Tutorial = nullptr;  // the town-lesson overlay, when present
    bool m_ShareFlagSeen = false;
    float m_Seconds = 0;  // time on stage, for the due marks' breathing
    // The ground mark under a due walker, and the arrangement that last saw it due.
    struct DueMark {
        bf::Sprite* sprite = nullptr;
        unsigned stamp = 0;
    };
    std::vector<int> m_DepthOrder;      // walker slots, farthest first, as last arranged
    std::map<int, DueMark> m_DueMarks;  // slot -> its mark
    unsigned m_MarkStamp = 0;           // counts the arrangements
    std::vector<TownHuman*> m_Walkers;  // scratch: this frame's walkers, farthest first
    std::vector<int> m_Order;           // scratch: their slots
};
