// director.h - the director: the scene stack, scene transitions, the view
// (design resolution and how it maps onto the window) and one frame of the
// main loop (actions, schedules, async loads, drawing).
//
// The design resolution (design_size.h) has a fixed width: the window's width
// always maps to kDesignWidth points and the visible height follows its aspect. The
// view never gets squarer than 3:4 (853 points high): a wider window shows
// that view centred between dark side bars, and touches outside it do nothing.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/base.h"
#include "engine/core/design_size.h"
#include "engine/scene/node.h"

namespace bf {

class Scheduler;
class ActionManager;
class TransitionScene;

constexpr float kMinVisibleHeight = kDesignWidth * 4.0f / 3.0f;  // the squarest view: 3:4
constexpr float kFrameInterval = 1.0f / 60.0f;

class Director {
public:
    static Director& shared();

    // --- view ---------------------------------------------------------------
    // Tells the director the framebuffer size in pixels (at start and on
    // resize). When the visible size changes, every node of every scene held
    // (the running one, those under it, a transition's, the next one, the
    // overlay) hears of it through Node::onVisibleSizeChanged: the one place
    // where screens lay themselves out again.
    void setFrameSize(int widthPixels, int heightPixels);
    Size getFrameSize() const { return frame_; }
    // The visible area in design points (what the game calls the screen size).
    Size getVisibleSize() const { return visible_; }
    Size getWinSize() const { return visible_; }
    Vec2 getVisibleOrigin() const { return Vec2(0, 0); }
    // The framebuffer rectangle (pixels, origin bottom-left) that shows the view.
    Rect getViewport() const { return viewport_; }
    // Window pixel (origin top-left) to world design point; false when the
    // pixel lies outside the view (on a side bar).
    bool windowToWorld(Vec2 windowPixel, Vec2* world) const;
    // Design point with the origin at the screen centre (the coordinates of
    // scripts and dumps) to and from world points.
    Vec2 centredToWorld(Vec2 p) const { return Vec2(p.x + visible_.width * 0.5f, p.y + visible_.height * 0.5f); }
    Vec2 worldToCentred(Vec2 p) const { return Vec2(p.x - visible_.width * 0.5f, p.y - visible_.height * 0.5f); }

    // --- scenes -------------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    // Pops the running scene; `makeTransition` wraps the scene underneath in a
    // transition (e.g. [](Scene* s){ return TransitionFade::create(2.0f, s); }).
    void popScene(const std::function<Scene*(Scene*)>& makeTransition);
    Scene* getRunningScene() const { return running_; }
    size_t getSceneStackSize() const { return stack_.size(); }
    const std::vector<Scene*>& getSceneStack() const { return stack_; }
    bool isSendCleanupToScene() const { return sendCleanup_; }
    // Drops every scene without running exit hooks' side effects on a new
    // scene (used when the app restarts in the same process), and leaves the
    // depth test off, as a new process has it.
    void reset();

    // A node drawn above every scene (the platform's modal dialogs).
    void setOverlay(Node* overlay);
    Node* getOverlay() const { return overlay_.get(); }

    // --- main loop ----------------------------------------------------------
    // One frame: actions, schedules, async texture completions, the pending
    // scene change, then drawing (when the backend has GL).
    void mainLoop(float dt);
    void drawScene();
    // With drawing off, frames advance actions, schedules and scene changes
    // but draw nothing (a headless run that only plays: a bot, a long wait);
    // drawScene() still draws when called, for screenshots. On by default.
    void setDrawing(bool on) { drawing_ = on; }
    bool isDrawing() const { return drawing_; }
    // Whether a dimmer covering the whole view is taken into the frame
    // instead of filled (see Dimmer). On by default; off only to compare
    // pictures.
    void setTakeInDimmers(bool on) { takeInDimmers_ = on; }
    bool isTakingInDimmers() const { return takeInDimmers_; }
    // Whether what a frame would draw under opaque pictures drawn later in
    // it is left out (see occlusion.h). On by default; off only to compare
    // pictures.
    void setSkipOccluded(bool on) { skipOccluded_ = on; }
    bool isSkippingOccluded() const { return skipOccluded_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(float seconds) { interval_ = seconds; }
    float getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool) {}
    void setDepthTest(bool on);
    bool getDepthTest() const { return depthTest_; }
    // Seconds of the last frame.
    float getDeltaTime() const { return dt_; }
    unsigned getTotalFrames() const { return frames_; }
    // Asks the main loop to end after this frame.
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    void clearEndRequest() { endRequested_ = false; }

    Scheduler& getScheduler();
    ActionManager& getActionManager();

    // Called by a transition when its effect is over.
    void finishTransition(TransitionScene* transition, Scene* inScene);

private:
    Director() = default;
    void setNextScene();
    void notifyVisibleSizeChanged(Size oldSize);

    Size frame_{kDesignWidth, kDesignHeight};
    Size visible_{kDesignWidth, kDesignHeight};
    Rect viewport_{0, 0, kDesignWidth, kDesignHeight};
    std::vector<Scene*> stack_;  // retained
    Scene* running_ = nullptr;   // retained
    Scene* next_ = nullptr;      // retained
    bool nextAlreadyEntered_ = false;
    bool sendCleanup_ = false;
    RefPtr<Node> overlay_;
    bool animating_ = true;
    bool endRequested_ = false;
    bool depthTest_ = false;
    bool drawing_ = true;
    bool takeInDimmers_ = true;
    bool skipOccluded_ = true;
    float interval_ = kFrameInterval;
    float dt_ = kFrameInterval;
    unsigned frames_ = 0;
};

// ---------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------

// Base of scene transitions: shows the outgoing and incoming scenes with an
// effect for `duration` seconds, then hands over to the incoming one. The
// transition owns both scenes while it runs: one that is left before its end
// exits and cleans up both, so nothing it entered stays registered.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    const char* typeName() const override { return "TransitionScene"; }
    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const Affine& parentTransform) override;
    bool visitsLikeNode() const override { return false; }
    // Progress 0..1 of the effect.
    float progress() const { return duration_ > 0 ? Clampf(elapsed_ / duration_, 0, 1) : 1; }

protected:
    bool initWithDuration(float duration, Scene* in);
    // Draws both scenes for the current progress.
    virtual void drawEffect(Renderer& renderer, const Affine& parentTransform) = 0;
    void finish();

    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    float duration_ = 0;
    float elapsed_ = 0;
    bool finished_ = false;
    bool abandoned_ = false;  // left before its end: its scenes went with it
};

// Fades the outgoing scene to a colour (black by default), then the incoming
// scene in from it.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, Color3B color = Color3B::black());
    const char* typeName() const override { return "TransitionFade"; }

protected:
    void drawEffect(Renderer& renderer, const Affine& parentTransform) override;
    Color3B color_;
};

// Blends the outgoing scene into the incoming one.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);
    const char* typeName() const override { return "TransitionCrossFade"; }
    ~TransitionCrossFade() override;

protected:
    void drawEffect(Renderer& renderer, const Affine& parentTransform) override;
    class Texture2D* target_ = nullptr;
};

// Turns the outgoing scene away around the vertical axis, then the incoming
// one in (a horizontal flip).
class TransitionFlipX : public TransitionScene {
public:
    static TransitionFlipX* create(float duration, Scene* scene);
    const char* typeName() const override { return "TransitionFlipX"; }

protected:
    void drawEffect(Renderer& renderer, const Affine& parentTransform) override;
};

}  // namespace bf
