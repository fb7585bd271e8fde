// DesktopActivity.cpp - the stand-in activity's core: the overlay above
// every scene, the bookkeeping of open dialogs, the state the automation
// reads, and the review page (opened by the engine in the system's browser).
#include "platform/DesktopActivity.h"

#include <algorithm>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/platform/web_page.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "platform/DialogLook.h"

namespace {

// The overlay root: gives the activity its per-frame tick.
class PlatformOverlay : public bf::Node {
public:
    // The node comes back autoreleased, so the caller has to keep a reference of its own;
    // overlay() does that with overlay_.
    static PlatformOverlay* create() {
        auto* o = new PlatformOverlay();
        o->init();
        o->autorelease();
        return o;
    }
    const char* typeName() const override { return "PlatformOverlay"; }
    void onEnter() override {
        Node::onEnter();
        scheduleUpdate();
    }
    // Asks for the shared activity each frame rather than holding a pointer, so frames reach
    // tick() only while this node is running in the scene graph.
    void update(float dt) override { DesktopActivity::shared().tick(dt); }
};

}  // namespace

// The texts are read outside this class, in the state JSON, so renaming one changes what scripts
// see. The switch has no default; a value outside the enum falls through to "?".
const char* DialogKindName(DesktopActivity::DialogKind kind) {
    switch (kind) {
        case DesktopActivity::DialogKind::Alert:
            return "alert";
        case DesktopActivity::DialogKind::AlertOkCancel:
            return "alert-ok-cancel";
        case DesktopActivity::DialogKind::QuitConfirm:
            return "quit";
        case DesktopActivity::DialogKind::ServiceChooser:
            return "service-chooser";
        case DesktopActivity::DialogKind::Post:
            return "post";
        case DesktopActivity::DialogKind::Movie:
            return "movie";
        case DesktopActivity::DialogKind::FullScreenAd:
            return "full-screen-ad";
    }
    return "?";
}

// ---------------------------------------------------------------------------
// Basics
// ---------------------------------------------------------------------------

DesktopActivity& DesktopActivity::shared() {
    static DesktopActivity activity;
    return activity;
}

DesktopActivity::DesktopActivity() = default;

// Called for its side effect: overlay() creates the node and hands it to the director when there
// is none yet.
void DesktopActivity::Install() { shared().overlay(); }

void DesktopActivity::Reset() {
    DesktopActivity& a = shared();
    // Must come before overlay_ is cleared: dropViews() compares overlay_ with the director's
    // overlay to tell whether the views are still in the scene graph.
    a.dropViews();
    // The overlay is the director's, which is about to drop it: no node of
    // ours may outlive the scene graph.
    a.overlay_ = nullptr;
    a.sharePageOpen_ = false;
}

void DesktopActivity::ResetProcessState() {
    DesktopActivity& a = shared();
    a.headerShown_ = false;
    a.sharePageOpen_ = false;
    a.nextBannerHint_ = 0;
}

// Takes everything down without answering: no finish function runs, so the game gets no result for
// a dialog dropped here. Unlike hideFooterBanner(), it leaves nextBannerHint_ alone.
void DesktopActivity::dropViews() {
    syncWithDirector();
    // Removes the nodes directly because closeDialog() erases from dialogs_, which would
    // invalidate this loop.
    for (Dialog& d : dialogs_) d.node->removeFromParent();
    dialogs_.clear();
    if (banner_) banner_->removeFromParent();
    banner_ = nullptr;
    nextZ_ = kFirstDialogZ;
}

// Leaves overlay_ and headless_ as they are, so the next dialog can reuse the overlay and the
// launch's choice of mode holds.
void DesktopActivity::clearAll() {
    dropViews();
    callLog_.clear();
    notifications_.cancelAll();
    movieReady_ = true;
    headerShown_ = false;
    pushReceiver_ = true;
    adCards_ = false;
    sharePageOpen_ = false;
    nextBannerHint_ = 0;
}

void DesktopActivity::tick(float dt) { advanceMovie(dt); }

// ---------------------------------------------------------------------------
// Review page
// ---------------------------------------------------------------------------

void DesktopActivity::showMarketReview(const std::string& url) {
    if (headless_) {
        bf::logInfo("review page (not opened without a desktop): %s", url.c_str());
        return;
    }
    if (!bf::OpenWebPage(url)) bf::logWarn("review page: '%s' was not opened", url.c_str());
}

// ---------------------------------------------------------------------------
// Overlay and dialog bookkeeping
// ---------------------------------------------------------------------------

void DesktopActivity::syncWithDirector() {
    // Without an overlay there is nothing to compare, so this does nothing. On a mismatch the
    // references are only released, not removed from a parent, since their tree is no longer the
    // director's.
    if (overlay_ && bf::Director::shared().getOverlay() != overlay_.get()) {
        // The director was reset (a relaunch): everything we showed is gone.
        dialogs_.clear();
        banner_ = nullptr;
        overlay_ = nullptr;
    }
}

bf::Node* DesktopActivity::overlay() {
    // Syncing first turns a stale overlay into null, so the test below builds a new one instead of
    // adding views to a lost tree.
    syncWithDirector();
    if (!overlay_) {
        overlay_ = PlatformOverlay::create();
        bf::Director::shared().setOverlay(overlay_.get());
    }
    return overlay_.get();
}

// Searches from the back, where openDialog() appends. The pointer leads into dialogs_, so it must
// not be used after a dialog is opened or closed.
DesktopActivity::Dialog* DesktopActivity::newest(DialogKind kind) {
    syncWithDirector();
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        if (it->kind == kind) return &*it;
    }
    return nullptr;
}

DesktopActivity::Dialog* DesktopActivity::find(bf::Node* node) {
    for (Dialog& d : dialogs_) {
        if (d.node.get() == node) return &d;
    }
    return nullptr;
}

void DesktopActivity::openDialog(Dialog dialog) {
    // Taken before the dialog is moved into dialogs_ below; the node stays the same, only its
    // owner changes.
    bf::Node* node = dialog.node.get();
    // Each dialog gets the next z: three opened in a row get 10, 11 and 12, all above the banner
    // at 0.
    overlay()->addChild(node, nextZ_++);
    DialogLook::SwallowTouches(node);
    // The newest dialog is drawn on top and hears the back key first; it
    // keeps the key from everything under it, pressed and released.
    auto* keys = bf::EventListenerKeyboard::create();
    keys->onKeyPressed = [](bf::KeyCode key, bf::Event* event) {
        if (key == bf::KeyCode::Back) event->stopPropagation();
    };
    // The answer waits for the release. Given at the press, it could remove this listener with its
    // node, and the release would then reach whatever lies below.
    keys->onKeyReleased = [this, node](bf::KeyCode key, bf::Event* event) {
        if (key != bf::KeyCode::Back) return;
        event->stopPropagation();
        backOut(node);
    };
    bf::EventDispatcher::shared().addEventListenerWithSceneGraphPriority(keys, node);
    dialogs_.push_back(std::move(dialog));
}

void DesktopActivity::backOut(bf::Node* node) {
    // A node that has already been answered is no longer in dialogs_, so a late key does nothing.
    Dialog* d = find(node);
    if (!d) return;
    switch (d->kind) {
        case DialogKind::Alert:
        case DialogKind::AlertOkCancel:
        case DialogKind::QuitConfirm: {
            std::string ignored;
            // The second argument is true only for Alert, whose single button is OK; the other two
            // kinds are answered as cancelled.
            finishAlert(node, d->kind == DialogKind::Alert, &ignored);
            break;
        }
        case DialogKind::ServiceChooser:
            finishChooser(node, 0);
            break;
        case DialogKind::Post:
            finishPost(node, "cancel");
            break;
        case DialogKind::Movie:
            endMovie(node, false);
            break;
        case DialogKind::FullScreenAd:
            closeDialog(node);
            break;
    }
}

void DesktopActivity::closeDialog(bf::Node* node) {
    auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [&](const Dialog& d) { return d.node.get() == node; });
    // Closing the same node twice is harmless: the second call finds no entry.
    if (it == dialogs_.end()) return;
    bf::RefPtr<bf::Node> keep = it->node;  // alive until this function ends
    // The entry goes before the node leaves the tree, so anything that runs during the removal no
    // longer finds this dialog open.
    dialogs_.erase(it);
    keep->removeFromParent();
    // Restarts only when none is left. With dialogs at 10 and 11, closing the lower one keeps the
    // next at 12, still above the one that remains.
    if (dialogs_.empty()) nextZ_ = kFirstDialogZ;
}

bool DesktopActivity::isDialogOpen(DialogKind kind) { return newest(kind) != nullptr; }

size_t DesktopActivity::openDialogCount() {
    syncWithDirector();
    return dialogs_.size();
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

std::string DesktopActivity::stateJson() {
    syncWithDirector();
    std::string out = "{\"dialogs\":[";
    // Listed oldest first, so the last name is the dialog on top.
    for (size_t i = 0; i < dialogs_.size(); ++i) {
        if (i) out += ",";
        out += bf::JsonString(DialogKindName(dialogs_[i].kind));
    }
    out += "],\"movieReady\":" + std::string(movieReady_ ? "true" : "false");
    out += ",\"headerAd\":" + std::string(headerShown_ ? "true" : "false");
    out += ",\"footerBanner\":" + std::string(banner_ ? "true" : "false");
    out += ",\"pushReceiver\":" + std::string(pushReceiver_ ? "true" : "false");
    // Already a JSON value, so it goes in unquoted, unlike the hint text below.
    out += ",\"notifications\":" + pendingNotificationsJson();
    out += ",\"adCards\":" + std::string(adCards_ ? "true" : "false");
    out += ",\"footerHint\":" + bf::JsonString(footerBannerHint()) + "}";
    return out;
}

std::string CallLogJson() { return DesktopActivity::shared().callLogJson(); }

std::string PendingNotificationsJson() { return DesktopActivity::shared().pendingNotificationsJson(); }

// Unlike the two above, this one syncs with the director, so asking for the state can itself drop
// dialogs of a lost overlay.
std::string PlatformStateJson() { return DesktopActivity::shared().stateJson(); }
