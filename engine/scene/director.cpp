// director.cpp - scene stack, transitions, view fitting and the frame loop.
#include "engine/scene/director.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/action.h"
#include "engine/scene/events.h"
#include "engine/scene/occlusion.h"
#include "engine/scene/scheduler.h"

namespace bf {

// Scene changes here are requests: the stack calls edit stack_ at once and leave the scene to show
// in next_, and setNextScene() performs the switch and its hooks from inside mainLoop(). A
// transition is itself a scene; it holds the outgoing and incoming scenes, counts time through a
// schedule and hands its slot to the incoming one through finishTransition(). References are
// counted by hand: stack_, running_ and next_ each keep their own on the scenes they hold.
// setFrameSize() derives the visible size and viewport that drawing, touch mapping and relayout
// share. drawScene() draws the running scene, then the overlay above it.
Director& Director::shared() {
    static Director d;
    return d;
}

Scheduler& Director::getScheduler() { return SharedScheduler(); }
ActionManager& Director::getActionManager() { return SharedActionManager(); }

// ---------------------------------------------------------------------------
// View
// ---------------------------------------------------------------------------

void Director::setFrameSize(int w, int h) {
    // An empty size, such as a minimised window may report, keeps the previous view. It also keeps
    // the divisions here and in windowToWorld() away from zero.
    if (w <= 0 || h <= 0) return;
    frame_ = Size(float(w), float(h));
    float visibleHeight = kDesignWidth * float(h) / float(w);
    float vpWidth = float(w);
    if (visibleHeight < kMinVisibleHeight) {
        // Wider than 3:4: keep the 3:4 view and centre it between side bars.
        visibleHeight = kMinVisibleHeight;
        // For a 1000 x 1000 window the height is capped, so the view takes 1000 * 3 / 4 = 750
        // pixels of width and the viewport starts at x = 125, leaving equal bars on both sides.
        vpWidth = float(h) * kDesignWidth / kMinVisibleHeight;
    }
    const Size old = visible_;
    visible_ = Size(kDesignWidth, visibleHeight);
    viewport_ = Rect((float(w) - vpWidth) * 0.5f, 0, vpWidth, float(h));
    // Runs last, so nodes that read the getters while relaying out see the new values. Growing the
    // window at the same aspect, say 600 x 900 to 1200 x 1800, changes only the viewport and needs
    // no relayout.
    if (old.width != visible_.width || old.height != visible_.height) notifyVisibleSizeChanged(old);
}

namespace {

// Tells `node`'s subtree, children first, and a transition's two scenes
// (which are not its children). `roots` holds the scenes told so far: a
// scene may be both on the stack and in a transition.
void TellVisibleSizeChanged(Node* node, Size oldSize, Size newSize, std::vector<Node*>* roots) {
    // Callers pass running_, next_, the overlay and a transition's outgoing scene unchecked; any
    // of them may be null.
    if (!node) return;
    if (dynamic_cast<Scene*>(node)) {
        if (std::find(roots->begin(), roots->end(), node) != roots->end()) return;
        // Recorded before descending, so a scene reached again by another path is skipped. Only
        // scenes are checked; ordinary nodes are reached through their parent.
        roots->push_back(node);
    }
    if (auto* transition = dynamic_cast<TransitionScene*>(node)) {
        TellVisibleSizeChanged(transition->getOutScene(), oldSize, newSize, roots);
        TellVisibleSizeChanged(transition->getInScene(), oldSize, newSize, roots);
    }
    // A copy: a relayout may add children (it never removes one).
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children) TellVisibleSizeChanged(child, oldSize, newSize, roots);
    node->onVisibleSizeChanged(oldSize, newSize);
}

}  // namespace

// One `roots` list serves all four walks, so a scene that is on the stack and also running or next
// is told once. running_ needs its own walk: after popScene() it is off the stack yet still shown
// until the switch.
void Director::notifyVisibleSizeChanged(Size oldSize) {
    std::vector<Node*> roots;
    for (Scene* s : stack_) TellVisibleSizeChanged(s, oldSize, visible_, &roots);
    TellVisibleSizeChanged(running_, oldSize, visible_, &roots);
    TellVisibleSizeChanged(next_, oldSize, visible_, &roots);
    TellVisibleSizeChanged(overlay_.get(), oldSize, visible_, &roots);
}

bool Director::windowToWorld(Vec2 px, Vec2* world) const {
    // Pixels per design point. The viewport spans the full window height, so only x has an offset
    // to remove, while y is flipped from top-down to bottom-up. With a 1000 x 1000 window and the
    // viewport at x = 125, pixel (125, 1000) becomes world (0, 0).
    const float scale = viewport_.size.width / kDesignWidth;
    const float x = (px.x - viewport_.origin.x) / scale;
    const float y = (frame_.height - px.y) / scale;
    // Written even when the result is false, so a caller can still use a point that lies on a side
    // bar.
    if (world) *world = Vec2(x, y);
    return x >= 0 && x <= visible_.width && y >= 0 && y <= visible_.height;
}

// ---------------------------------------------------------------------------
// Scene stack
// ---------------------------------------------------------------------------

static void Hold(Scene*& slot, Scene* s) {
    // Retain comes before release, so assigning the scene a slot already holds cannot destroy it
    // on the way.
    if (s) s->retain();
    if (slot) slot->release();
    slot = s;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_ || !stack_.empty()) {
        replaceScene(scene);
        return;
    }
    // The stack and next_ take separate references. No hook runs here; the scene enters at the
    // next setNextScene().
    scene->retain();
    stack_.push_back(scene);
    Hold(next_, scene);
    nextAlreadyEntered_ = false;
    sendCleanup_ = false;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    // Retained before the old top is released, which keeps the scene alive when it replaces
    // itself. The old scene goes on running under running_'s reference until the switch.
    scene->retain();
    stack_.back()->release();
    stack_.back() = scene;
    Hold(next_, scene);
    nextAlreadyEntered_ = false;
    // The replaced scene is leaving for good, so its exit is followed by cleanup().
    // TransitionScene::finish() reads the same flag when a transition does the switching.
    sendCleanup_ = true;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    stack_.push_back(scene);
    Hold(next_, scene);
    nextAlreadyEntered_ = false;
    // The scene underneath will come back, so it exits without cleanup() and keeps its actions and
    // schedules.
    sendCleanup_ = false;
}

void Director::popScene() { popScene(nullptr); }

void Director::popScene(const std::function<Scene*(Scene*)>& makeTransition) {
    if (stack_.empty()) return;
    // Gives up only the stack's reference; running_ still holds the popped scene until its exit
    // hooks have run.
    stack_.back()->release();
    stack_.pop_back();
    if (stack_.empty()) {
        // Popping the last scene leaves nothing to show, so the main loop is asked to stop and
        // next_ stays as it was.
        end();
        return;
    }
    Scene* under = stack_.back();
    Scene* next = under;
    if (makeTransition) {
        if (Scene* t = makeTransition(under)) {
            next = t;
            // The transition takes over the stack slot of the scene it wraps. That scene survives
            // the release below because initWithDuration() retained it. A null result from
            // makeTransition falls back to a plain pop.
            t->retain();
            stack_.back() = t;
            under->release();
        }
    }
    Hold(next_, next);
    nextAlreadyEntered_ = false;
    sendCleanup_ = true;
}

void Director::finishTransition(TransitionScene* transition, Scene* inScene) {
    // The transition's slot in the stack now belongs to the incoming scene,
    // which has already entered.
    for (Scene*& s : stack_) {
        if (s == transition) {
            inScene->retain();
            s->release();
            s = inScene;
        }
    }
    // The incoming scene goes through next_ although it has entered already; the flag makes
    // setNextScene() send it only onEnterTransitionDidFinish().
    Hold(next_, inScene);
    nextAlreadyEntered_ = true;
}

void Director::setNextScene() {
    Scene* next = next_;
    // A local reference carries the scene while next_ is emptied. Emptying it before any hook runs
    // means that a scene change requested from inside a hook stays pending instead of being
    // overwritten here.
    next->retain();
    Hold(next_, nullptr);
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(running_) != nullptr;
    EventDispatcher::shared().cancelTouch();
    if (running_) {
        if (runningIsTransition) {
            // The transition already ran the outgoing scene's exit hooks.
            running_->onExit();
            // Done whatever sendCleanup_ says, since a transition is used once. Its own cleanup()
            // decides whether the two scenes are cleaned too.
            running_->cleanup();
        } else if (!nextIsTransition) {
            running_->onExitTransitionDidStart();
            running_->onExit();
            // False after a push, when the old scene stays on the stack to be resumed later.
            if (sendCleanup_) running_->cleanup();
        }
        // With a transition coming, the transition drives the old scene's exit.
    }
    // Drops the director's hold on the old scene, so this must follow its exit hooks.
    Hold(running_, next);
    next->release();
    if (nextAlreadyEntered_) {
        running_->onEnterTransitionDidFinish();
    } else {
        running_->onEnter();
        // A transition gets no such call for itself; the incoming scene receives it once the
        // effect is over.
        if (!nextIsTransition) running_->onEnterTransitionDidFinish();
    }
    nextAlreadyEntered_ = false;
    EventDispatcher::shared().setEnabled(!nextIsTransition);
}

void Director::reset() {
    EventDispatcher::shared().cancelTouch();
    if (running_) {
        // A transition sent this hook to its outgoing scene on entering, and its onExit() takes
        // care of both scenes.
        if (!dynamic_cast<TransitionScene*>(running_)) running_->onExitTransitionDidStart();
        running_->onExit();
        running_->cleanup();
    }
    Hold(running_, nullptr);
    Hold(next_, nullptr);
    for (Scene* s : stack_) {
        s->cleanup();
        s->release();
    }
    stack_.clear();
    if (overlay_) {
        overlay_->onExit();
        overlay_->cleanup();
        overlay_.reset();
    }
    EventDispatcher::shared().setEnabled(true);
    DrainAutoreleasePool();
    EventDispatcher::shared().stopHoldingTouches();
    endRequested_ = false;
    animating_ = true;
    setDepthTest(false);  // as a new process starts, whatever the dropped scenes left on
}

// Setting the node already shown does nothing, so it is not made to exit and enter again. The old
// overlay exits before its reference is dropped, and null removes the overlay.
void Director::setOverlay(Node* overlay) {
    if (overlay_ == overlay) return;
    if (overlay_) overlay_->onExit();
    overlay_ = overlay;
    if (overlay_) overlay_->onEnter();
}

void Director::setDepthTest(bool on) {
    depthTest_ = on;
    Renderer::shared().setDepthTest(on);
}

// ---------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    dt_ = dt;
    EventDispatcher::shared().advanceTime(dt);
    // Takes up changes requested since the last frame's switch, so a new scene has entered before
    // this frame's actions and schedules run.
    if (next_) setNextScene();
    SharedActionManager().update(dt);
    SharedScheduler().update(dt);
    TextureCache::shared().pollAsync();
    // Catches changes requested by the actions, schedules and load completions just run, so this
    // frame draws the new scene. A transition that finishes in its schedule hands over here.
    if (next_) setNextScene();
    if (drawing_) drawScene();
    ++frames_;
    // Drained last, so autoreleased objects made during the frame live until it has been drawn.
    DrainAutoreleasePool();
}

void Director::drawScene() {
    Renderer& r = Renderer::shared();
    // A veil over the whole view is taken into the frame, not filled.
    Node* const roots[] = {running_, overlay_.get()};
    Dimmer* veil =
        takeInDimmers_ ? Dimmer::findScreenDimmer(roots, 2, Rect(0, 0, visible_.width, visible_.height)) : nullptr;
    // Set for this frame's visits only and cleared after endFrame(); its opacity goes to
    // beginFrame() instead.
    Dimmer::setTakenIn(veil);
    r.beginFrame(int(frame_.width), int(frame_.height), viewport_, visible_, Color4F(0, 0, 0, 1),
                 veil ? veil->getDisplayedOpacity() : 0);
    // What opaque pictures drawn later will cover is left out.
    if (skipOccluded_) AddFrameOccluders(roots, 2, Rect(0, 0, visible_.width, visible_.height), r);
    if (running_) running_->visit(r, Affine::identity());
    // The scene's global-z nodes are drawn before the overlay is visited, so even the highest of
    // them stays below it. The second call serves the overlay's own.
    DrawGlobalZNodes(r);
    if (overlay_) overlay_->visit(r, Affine::identity());
    DrawGlobalZNodes(r);
    r.endFrame();
    Dimmer::setTakenIn(nullptr);
}

// ---------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------

TransitionScene::~TransitionScene() {
    // Either scene can be null here: create() deletes a transition whose init failed before any
    // scene was retained.
    if (in_) in_->release();
    if (out_) out_->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* in) {
    if (!Scene::init() || !in) return false;
    duration_ = std::max(0.0f, duration);
    in_ = in;
    in_->retain();
    // The outgoing scene is whichever one runs when the transition is created, not when it enters.
    out_ = Director::shared().getRunningScene();
    // A transition to the running scene itself has no outgoing side; otherwise one scene would be
    // exited and entered by the same effect.
    if (out_ == in_) out_ = nullptr;
    if (out_) out_->retain();
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    EventDispatcher::shared().setEnabled(false);
    if (out_) out_->onExitTransitionDidStart();
    // The incoming scene is live during the effect, while the outgoing one has only been told that
    // its exit began; its onExit() waits for finish().
    in_->onEnter();
    elapsed_ = 0;
    finished_ = false;
    schedule(
        [this](float dt) {
            elapsed_ += dt;
            // With a duration of 0.5 s and frames of 0.2 s, the elapsed time reads 0.2, 0.4, 0.6
            // and the third call finishes. A zero duration finishes on the first call, and
            // progress() is 1 throughout.
            if (elapsed_ >= duration_) finish();
        },
        0.0f, "transition");
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    unschedule("transition");
    if (out_) {
        out_->onExit();
        // After a push the outgoing scene remains on the stack and must keep its actions, so it is
        // cleaned only when the director says it leaves for good.
        if (Director::shared().isSendCleanupToScene()) out_->cleanup();
    }
    EventDispatcher::shared().setEnabled(true);
    Director::shared().finishTransition(this, in_);
}

void TransitionScene::onExit() {
    // Left before its end (the director reset, another scene change): the
    // transition owns its scenes, and takes them off the stage with it.
    if (!finished_) {
        finished_ = true;
        // Remembered for cleanup(), which the director calls after onExit() and which could not
        // otherwise tell this case from a normal finish.
        abandoned_ = true;
        unschedule("transition");
        if (out_) out_->onExit();
        in_->onExit();
        EventDispatcher::shared().setEnabled(true);
    }
    Scene::onExit();
}

void TransitionScene::cleanup() {
    // After a normal finish the incoming scene lives on and finish() has dealt with the outgoing
    // one, so neither may be touched here.
    if (abandoned_) {
        if (out_) out_->cleanup();
        in_->cleanup();
    }
    Scene::cleanup();
}

void TransitionScene::visit(Renderer& renderer, const Affine& parentTransform) {
    drawEffect(renderer, parentTransform);
}

// Fade through a colour.

TransitionFade* TransitionFade::create(float duration, Scene* scene, Color3B color) {
    auto* t = new TransitionFade();
    if (!t->initWithDuration(duration, scene)) {
        delete t;
        return nullptr;
    }
    t->color_ = color;
    t->autorelease();
    return t;
}

static void DrawFullScreenColor(Renderer& r, Color3B c, float alpha) {
    const Size s = Director::shared().getVisibleSize();
    Vertex v;
    // Colours are premultiplied to suit the blend function: alpha 0.5 gives a = 127, and a full
    // 255 channel becomes 127 as well.
    v.a = uint8_t(Clampf(alpha, 0, 1) * 255);
    v.r = uint8_t(c.r * v.a / 255);
    v.g = uint8_t(c.g * v.a / 255);
    v.b = uint8_t(c.b * v.a / 255);
    Quad q;
    q.bl = q.br = q.tl = q.tr = v;
    q.bl.x = 0, q.bl.y = 0;
    q.br.x = s.width, q.br.y = 0;
    q.tl.x = 0, q.tl.y = s.height;
    q.tr.x = s.width, q.tr.y = s.height;
    r.drawQuads(nullptr, &q, 1, BlendFunc::premultiplied());
}

void TransitionFade::drawEffect(Renderer& r, const Affine& t) {
    // The colour's alpha climbs to 1 at the midpoint and falls again: progress 0.25 and 0.75 both
    // give 0.5. The scenes are swapped while the colour hides everything.
    const float p = progress();
    if (p < 0.5f) {
        if (out_) out_->visit(r, t);
        DrawFullScreenColor(r, color_, p * 2);
    } else {
        in_->visit(r, t);
        DrawFullScreenColor(r, color_, (1 - p) * 2);
    }
}

// Cross-fade: the outgoing scene is rendered into a texture and laid over the
// incoming one with falling opacity.

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    auto* t = new TransitionCrossFade();
    if (!t->initWithDuration(duration, scene)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

TransitionCrossFade::~TransitionCrossFade() {
    if (target_) target_->release();
}

void TransitionCrossFade::drawEffect(Renderer& r, const Affine& t) {
    const float p = progress();
    in_->visit(r, t);
    // With nothing to fade from, or no GL to render a texture with, the incoming scene alone is
    // shown.
    if (!out_ || !r.hasGL()) return;
    const Size s = Director::shared().getVisibleSize();
    const Rect vp = Director::shared().getViewport();
    // Made on the first frame that needs it, at the viewport's pixel size, then kept until the
    // transition is destroyed.
    if (!target_) {
        target_ = Texture2D::createRenderTarget(int(vp.size.width), int(vp.size.height));
        if (!target_) return;
        target_->retain();
    }
    r.beginRenderTarget(target_, Color4F(0, 0, 0, 0), s);
    out_->visit(r, t);
    DrawGlobalZNodes(r);
    r.endRenderTarget();
    // All four channels carry the same value, which fades a premultiplied picture evenly: at
    // progress 0.25 it is 191.
    const uint8_t a = uint8_t((1 - p) * 255);
    Vertex v;
    v.r = v.g = v.b = v.a = a;
    Quad q;
    q.bl = q.br = q.tl = q.tr = v;
    // Render targets are stored bottom row first.
    q.bl.x = 0, q.bl.y = 0, q.bl.u = 0, q.bl.v = 0;
    q.br.x = s.width, q.br.y = 0, q.br.u = 1, q.br.v = 0;
    q.tl.x = 0, q.tl.y = s.height, q.tl.u = 0, q.tl.v = 1;
    q.tr.x = s.width, q.tr.y = s.height, q.tr.u = 1, q.tr.v = 1;
    r.drawQuads(target_, &q, 1, BlendFunc::premultiplied());
}

// Horizontal flip: the old scene narrows to a line at the centre, then the new
// one widens from it.

TransitionFlipX* TransitionFlipX::create(float duration, Scene* scene) {
    auto* t = new TransitionFlipX();
    if (!t->initWithDuration(duration, scene)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

void TransitionFlipX::drawEffect(Renderer& r, const Affine& t) {
    const float p = progress();
    const float cx = Director::shared().getVisibleSize().width * 0.5f;
    // cos gives the foreshortening of a card turning about its vertical axis.
    const float sx = std::fabs(std::cos(p * kPi));
    // Scales about the centre line: moves it to x = 0, squeezes, moves it back. At sx = 0.5 the
    // left edge lands a quarter of the way in. The floor of 0.001 keeps the matrix invertible when
    // the card is edge-on.
    const Affine squeeze =
        Affine::translation(cx, 0) * Affine::scaling(std::max(sx, 0.001f), 1) * Affine::translation(-cx, 0);
    // The swap falls where the width is smallest. fabs() keeps the incoming scene from being
    // mirrored, as the cosine is negative in the second half.
    Scene* shown = p < 0.5f ? out_ : in_;
    if (shown) shown->visit(r, t * squeeze);
}

}  // namespace bf
