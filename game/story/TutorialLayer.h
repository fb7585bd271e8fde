// TutorialLayer.h - the guided first game: a dark veil with a spotlight hole
// over the screen that takes part in the tutorial, the secretary explaining it
// line by line, and the hint that tells the player what to touch next.
//
// Each screen that takes part reads the stored tutorial state and adds an
// overlay of the matching type; the overlay plays its script, advances the
// stored state where the script says so and reaches PHASE_FINISHED when it is
// done, so that its owner removes it. While the secretary talks every touch
// outside her window is blocked; while a hint shows touches pass everywhere
// (the hole only shows where to touch).
//
// The loan lesson's three scripted visitors are opened by the office: the
// overlay raises the customer type it wants next (TakeVisitorRequest) and is
// handed each closed visitor's outcome (VisitorClosed), which it applies.
#pragma once

#include "state/TutorialType.h"
#include "ui/CustomLayer.h"

namespace bf {
class ClippingNode;
class EventListenerTouchOneByOne;
class Label;
class Sprite;
}  // namespace bf
class Secretary;
class TextWindow;
class UILayer;

class TutorialLayer : public CustomLayer {
public:
    using TUTORIAL_TYPE = ::TUTORIAL_TYPE;

    // Phases of one overlay.
    enum PHASE : int {
        PHASE_ENTERING = 0,   // the veil fades in
        PHASE_RUNNING = 1,    // the script plays
        PHASE_SPOTLIGHT = 2,  // types 2 and 8: the spotlight shows after the secretary left
        PHASE_FINISHED = 3,   // the owner removes the overlay
    };

    // Script lines; indices 32 to 34 are used by no script.
    static constexpr int kScriptLineCount = 37;
    // The loan lesson's visitors, in order, whatever the player answers.
    static constexpr int kScriptedVisitorCount = 3;
    static constexpr int kScriptedVisitors[kScriptedVisitorCount] = {2, 0, 20};
    // The veil's opacity once faded in.
    static constexpr uint8_t kVeilOpacity = 200;
    // Seconds: veil fade-in, the secretary's delays.
    static constexpr float kVeilSeconds = 1.0f;
    static constexpr float kSecretaryDelay = 2.0f;
    static constexpr float kLoanSecretaryDelay = 3.0f;
    static constexpr float kAlbumSecretaryDelay = 0.5f;
    // Typing speed of the PC lesson's hint window, seconds per character.
    static constexpr float kHintTypingSeconds = 0.1f;

    // The overlay of `type`; `hud` may be null (types 11 and 12 may have none).
    static TutorialLayer* create(TUTORIAL_TYPE type, UILayer* hud);
    const char* typeName() const override { return "TutorialLayer"; }
    ~TutorialLayer() override = default;

    // Switches a running overlay to another script (the office, with 2).
    void SetType(TUTORIAL_TYPE type);
    // End of the veil's fade-in.
    void InFinishCallback();
    // Ends of the spotlight moves: each shows its hint and lets touches through.
    void pcFocusCallback();
    void pcFocusCallbackGang();
    void backButtonFucusCallback();

    // --- the loan lesson's visitors (owner: the office) ---
    // The customer type of the visitor to open now, once; -1 when none is wanted.
    int TakeVisitorRequest();
    // A scripted visitor has closed: `amount` granted (0 when refused) to `customerType`.
    void VisitorClosed(int amount, int customerType);

    void update(float dt) override;

    // The script line of `index` (empty for unused indices).
    static const char* ScriptLine(int index);

    // --- read by owners and tests ---
    int phase = PHASE_ENTERING;
    TUTORIAL_TYPE type = TUTORIAL_NEW_GAME;
    UILayer* hud = nullptr;
    Secretary* secretary = nullptr;
    TextWindow* textWindow = nullptr;
    bf::Label* hintLabel = nullptr;
    bf::Sprite* veil = nullptr;
    bf::Sprite* stencil = nullptr;
    bf::Sprite* touchBlocker = nullptr;
    bf::ClippingNode* clipper = nullptr;
    // Touches outside the secretary's window are swallowed while set.
    bool blocking = true;
    // Position in the current script's lines, -1 before the first.
    int step = -1;
    // Scripted visitors that have closed (loan lesson).
    int visitorsClosed = 0;

    // The spotlight hole: size and centre in this layer's points (they are
    // where the stencil is headed, also while it still moves).
    bf::Size GetSpotlightSize() const { return m_SpotSize; }
    bf::Vec2 GetSpotlightCentre() const { return m_SpotCentre; }
    bool isSpotlightShown() const { return m_SpotShown; }

protected:
    TutorialLayer() = default;
    bool initWithType(TUTORIAL_TYPE type, UILayer* hud);

private:
    // The lines of the script now playing.
    const int* scriptLines(int* count) const;
    // Adds the secretary at `z` now.
    void bringSecretary(int z);
    // Runs the script's end action after its last line was read.
    void lastLineRead();
    // Runs the script's closing action once the secretary has gone.
    void secretaryGone();
    // Moves the hole to `size` at `centre` (scaling in `scaleSeconds`, then
    // moving in `moveSeconds`) and then runs `then`.
    void moveSpotlight(bf::Size size, bf::Vec2 centre, float scaleSeconds, float moveSeconds,
                       void (TutorialLayer::*then)());
    // The hole over the whole screen: nothing darkened.
    void openSpotlight();
    void spotlightOnPc(void (TutorialLayer::*then)());
    void spotlightOnSceneButton();
    // Where the HUD draws its scene button, in this layer's points.
    bf::Vec2 sceneButtonCentre();
    void onVisibleSizeChanged(bf::Size oldSize, bf::Size newSize) override;
    // The full cover, or a hole over the HUD's scene button, for the screen's new size.
    void fitSpotlightToScreen();
    // Removes the hint label and the hint window.
    void removeHints();
    void showHintLabel(const char* text, bf::Vec2 pos);
    void setHudButtons(bool on);
    // Scale of the full-screen sprites so they cover the visible area.
    float coverScale() const;

    bool m_LoanSecondPart = false;
    int m_VisitorRequest = -1;
    bf::Size m_SpotSize;
    bf::Vec2 m_SpotCentre;
    bool m_SpotShown = false;
};
