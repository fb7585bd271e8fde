// DesktopActivity.cpp - the desktop stand-in activity: call log, dialogs drawn
// in the director's overlay, notifications, the stand-in video and ad views,
// the analytics log and the browser launch for the review page.
#include "platform/DesktopActivity.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/node.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "platform/NativeEntryPoints.h"
#include "platform/PlatformSettings.h"
#include "platform/ShareUtils.h"

extern char** environ;

using bf::Color4B;
using bf::Size;
using bf::Vec2;

namespace {

using bf::JsonString;

// --- look -----------------------------------------------------------------------

constexpr const char* kFont = "fonts/mplus-2p-bold.ttf";
const Color4B kNavy(18, 28, 58, 250);
const Color4B kNavyDeep(10, 16, 36, 255);
const Color4B kGold(214, 176, 64, 255);
const Color4B kGoldDark(150, 118, 34, 255);
const Color4B kWhite(255, 255, 255, 255);
const Color4B kGrey(110, 110, 120, 255);
const Color4B kGreyDark(70, 70, 80, 255);
const Color4B kDim(0, 0, 0, 150);

constexpr float kPanelWidth = 540;
constexpr float kTextWidth = 480;
constexpr float kFrame = 5;     // gold frame around panels
constexpr float kChamfer = 10;  // cut corners, for a rounded look
constexpr float kButtonHeight = 76;
constexpr float kGap = 24;
constexpr float kTitleSize = 30;
constexpr float kTextSize = 26;
constexpr float kButtonTextSize = 28;
constexpr int kBannerZ = 0;

// --- nodes ------------------------------------------------------------------------

// The overlay root: gives the activity its per-frame tick.
class PlatformOverlay : public bf::Node {
public:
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
    void update(float dt) override { DesktopActivity::shared().tick(dt); }
};

// A full-screen dialog of the activity; its own listener swallows every touch.
class PlatformDialog : public bf::Layer {
public:
    static PlatformDialog* create(const std::string& kindName) {
        auto* d = new PlatformDialog();
        d->init();
        d->setName(kindName);
        d->autorelease();
        return d;
    }
    const char* typeName() const override { return "PlatformDialog"; }
};

// Fills `size` at `origin` of `parent` with corners cut by `chamfer`.
void AddChamferedRect(bf::Node* parent, Vec2 origin, Size size, Color4B color, float chamfer) {
    chamfer = std::min(chamfer, std::min(size.width, size.height) / 2);
    auto* wide = bf::LayerColor::create(color, size.width, size.height - 2 * chamfer);
    wide->setPosition(origin.x, origin.y + chamfer);
    parent->addChild(wide);
    auto* tall = bf::LayerColor::create(color, size.width - 2 * chamfer, size.height);
    tall->setPosition(origin.x + chamfer, origin.y);
    parent->addChild(tall);
}

// A framed panel (gold edge, navy inside) centred at `centre`.
void AddPanel(bf::Node* parent, Vec2 centre, Size size, Color4B fill = kNavy) {
    const Vec2 origin(centre.x - size.width / 2, centre.y - size.height / 2);
    AddChamferedRect(parent, Vec2(origin.x - kFrame, origin.y - kFrame),
                     Size(size.width + 2 * kFrame, size.height + 2 * kFrame), kGold, kChamfer + kFrame);
    AddChamferedRect(parent, origin, size, fill, kChamfer);
}

bf::Label* MakeLabel(const std::string& text, float size, Color4B color, float width) {
    auto* label = bf::Label::createWithTTF(text, kFont, size, Size(width, 0), bf::TextHAlignment::Center);
    label->setTextColor(color);
    return label;
}

// The face of a button: a chamfered plate with a centred, outlined caption.
bf::Node* ButtonFace(const std::string& text, Size size, Color4B plate, Color4B edge) {
    auto* face = bf::Node::create();
    face->setContentSize(size);
    AddChamferedRect(face, Vec2(0, 0), size, edge, kChamfer);
    AddChamferedRect(face, Vec2(3, 3), Size(size.width - 6, size.height - 6), plate, kChamfer - 2);
    auto* label = MakeLabel(text, kButtonTextSize, kWhite, size.width - 12);
    label->enableOutline(Color4B(0, 0, 0, 255), 2);
    label->setPosition(size.width / 2, size.height / 2);
    face->addChild(label);
    return face;
}

// A menu button; `primary` buttons are gold-edged navy, the others grey.
bf::MenuItem* MakeButton(const std::string& text, float width, bool primary, bf::MenuItem::Callback cb) {
    const Size size(width, kButtonHeight);
    bf::Node* normal = primary ? ButtonFace(text, size, kNavyDeep, kGold) : ButtonFace(text, size, kGreyDark, kGrey);
    bf::Node* pressed = primary ? ButtonFace(text, size, kGoldDark, kGold) : ButtonFace(text, size, kGrey, kGrey);
    return bf::MenuItemSprite::create(normal, pressed, nullptr, std::move(cb));
}

// Dim backdrop and the swallowing listener of a dialog root.
void AddBackdrop(bf::Node* root, Color4B dim) { root->addChild(bf::LayerColor::create(dim), -1); }

void SwallowTouches(bf::Node* root) {
    auto* listener = bf::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](bf::Touch*, bf::Event*) { return true; };
    bf::EventDispatcher::shared().addEventListenerWithSceneGraphPriority(listener, root);
}

const char* KindName(DesktopActivity::DialogKind kind) {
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

const char* ServiceName(int service) {
    switch (service) {
        case ShareUtils::kServiceTwitter:
            return "Twitter";
        case ShareUtils::kServiceFacebook:
            return "Facebook";
        case ShareUtils::kServiceLine:
            return "LINE";
    }
    return "SNS";
}

// --- JSON ------------------------------------------------------------------------------

std::string JsonArg(const CallArg& arg) {
    if (const auto* s = std::get_if<std::string>(&arg)) return JsonString(*s);
    if (const auto* i = std::get_if<long long>(&arg)) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&arg)) return *b ? "true" : "false";
    // Shortest text that reads back as the same double (1.13f -> 1.1299999952316284).
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(arg));
    return buf;
}

std::string LocalTimeText(int64_t epoch) {
    const std::tm t = bf::clock::local(epoch);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

// True where no desktop can show a browser.
bool DetectHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

// Only plain web addresses go to the browser.
bool IsWebAddress(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

}  // namespace

// ---------------------------------------------------------------------------
// Basics
// ---------------------------------------------------------------------------

DesktopActivity& DesktopActivity::shared() {
    static DesktopActivity activity;
    return activity;
}

DesktopActivity::DesktopActivity() : headless_(DetectHeadless()) {}

void DesktopActivity::Install() { shared().overlay(); }

void DesktopActivity::Reset() { shared().dropViews(); }

void DesktopActivity::dropViews() {
    syncWithDirector();
    for (Dialog& d : dialogs_) d.node->removeFromParent();
    dialogs_.clear();
    if (banner_) banner_->removeFromParent();
    banner_ = nullptr;
    nextZ_ = 10;
}

void DesktopActivity::clearAll() {
    dropViews();
    calls_.clear();
    notifications_.clear();
    movieReady_ = true;
    headerShown_ = false;
    pushReceiver_ = true;
    reapChildren();
}

void DesktopActivity::record(const std::string& name, std::vector<CallArg> args,
                             std::map<std::string, std::string> extra) {
    calls_.push_back(PlatformCall{name, std::move(args), std::move(extra)});
}

std::string DesktopActivity::callLogJson() const {
    std::string out = "[";
    for (size_t i = 0; i < calls_.size(); ++i) {
        const PlatformCall& c = calls_[i];
        if (i) out += ",";
        out += "{\"name\":" + JsonString(c.name) + ",\"args\":[";
        for (size_t a = 0; a < c.args.size(); ++a) {
            if (a) out += ",";
            out += JsonArg(c.args[a]);
        }
        out += "]";
        for (const auto& [key, value] : c.extra) out += "," + JsonString(key) + ":" + JsonString(value);
        out += "}";
    }
    return out + "]";
}

// ---------------------------------------------------------------------------
// Notifications and analytics
// ---------------------------------------------------------------------------

std::string DesktopActivity::addNotification(const std::string& message, int year, int month, int day, int hour,
                                             int minute, int second) {
    PendingNotification n{message, year, month, day, hour, minute, second, 0, ""};
    n.fireEpoch = bf::clock::fromLocal(year, month, day, hour, minute, second);
    n.fire = LocalTimeText(n.fireEpoch);
    notifications_.push_back(n);
    return n.fire;
}

std::string DesktopActivity::pendingNotificationsJson() const {
    std::string out = "[";
    for (size_t i = 0; i < notifications_.size(); ++i) {
        const PendingNotification& n = notifications_[i];
        if (i) out += ",";
        out += "{\"message\":" + JsonString(n.message) + ",\"fire\":" + JsonString(n.fire) +
            ",\"epoch\":" + std::to_string(n.fireEpoch) + "}";
    }
    return out + "]";
}

std::string DesktopActivity::analyticsLogPath() const {
    return bf::files::dataDir() + "/" + PlatformSettings::kAnalyticsLogFile;
}

void DesktopActivity::appendAnalyticsLine(const std::string& line) {
    // One entry per line: line breaks inside the texts are written as "\n".
    std::string flat;
    for (char c : line) {
        if (c == '\n')
            flat += "\\n";
        else if (c != '\r')
            flat += c;
    }
    std::ofstream out(analyticsLogPath(), std::ios::app);
    if (!out) {
        bf::logWarn("analytics: cannot append to %s", analyticsLogPath().c_str());
        return;
    }
    out << LocalTimeText(bf::clock::now()) << "\t" << flat << "\n";
}

// ---------------------------------------------------------------------------
// Review page, header banner
// ---------------------------------------------------------------------------

void DesktopActivity::showMarketReview(const std::string& url) {
    reapChildren();
    if (headless_) {
        bf::logInfo("review page (not opened without a desktop): %s", url.c_str());
        return;
    }
    if (!IsWebAddress(url)) {
        bf::logWarn("review page: '%s' is not a web address; not opened", url.c_str());
        return;
    }
    // Started directly, without a shell, so the address is never parsed as a command.
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        bf::logWarn("review page: cannot start xdg-open: %s", std::strerror(rc));
        return;
    }
    children_.push_back(int(pid));
}

void DesktopActivity::reapChildren() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](int pid) {
                                       int status = 0;
                                       return waitpid(pid_t(pid), &status, WNOHANG) != 0;
                                   }),
                    children_.end());
}

void DesktopActivity::setHeaderAd(bool shown, int n) { headerShown_ = shown; }

// ---------------------------------------------------------------------------
// Overlay and dialog bookkeeping
// ---------------------------------------------------------------------------

void DesktopActivity::syncWithDirector() {
    if (overlay_ && bf::Director::shared().getOverlay() != overlay_.get()) {
        // The director was reset (a relaunch): everything we showed is gone.
        dialogs_.clear();
        banner_ = nullptr;
        overlay_ = nullptr;
    }
}

bf::Node* DesktopActivity::overlay() {
    syncWithDirector();
    if (!overlay_) {
        overlay_ = PlatformOverlay::create();
        bf::Director::shared().setOverlay(overlay_.get());
    }
    return overlay_.get();
}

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
    overlay()->addChild(dialog.node.get(), nextZ_++);
    SwallowTouches(dialog.node.get());
    dialogs_.push_back(std::move(dialog));
}

void DesktopActivity::closeDialog(bf::Node* node) {
    auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [&](const Dialog& d) { return d.node.get() == node; });
    if (it == dialogs_.end()) return;
    bf::RefPtr<bf::Node> keep = it->node;  // alive until this function ends
    dialogs_.erase(it);
    keep->removeFromParent();
    if (dialogs_.empty()) nextZ_ = 10;
}

bool DesktopActivity::isDialogOpen(DialogKind kind) { return newest(kind) != nullptr; }

size_t DesktopActivity::openDialogCount() {
    syncWithDirector();
    return dialogs_.size();
}

// ---------------------------------------------------------------------------
// Alerts and the quit confirmation
// ---------------------------------------------------------------------------

bf::Node* DesktopActivity::buildMessageDialog(const std::string& title, const std::string& message, bool withCancel,
                                              DialogKind kind) {
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* root = PlatformDialog::create(KindName(kind));
    AddBackdrop(root, kDim);

    bf::Label* titleLabel = MakeLabel(title, kTitleSize, kGold, kTextWidth);
    bf::Label* messageLabel = MakeLabel(message, kTextSize, kWhite, kTextWidth);
    const float titleH = title.empty() ? 0 : titleLabel->getContentSize().height;
    const float messageH = messageLabel->getContentSize().height;
    const float height = kGap * 2 + titleH + (title.empty() ? 0 : kGap) + messageH + kGap * 1.5f + kButtonHeight;
    const Vec2 centre(screen.width / 2, screen.height / 2);
    AddPanel(root, centre, Size(kPanelWidth, height));

    float y = centre.y + height / 2 - kGap;
    if (!title.empty()) {
        titleLabel->setPosition(centre.x, y - titleH / 2);
        root->addChild(titleLabel, 1);
        y -= titleH + kGap;
    }
    messageLabel->setPosition(centre.x, y - messageH / 2);
    root->addChild(messageLabel, 1);

    const float buttonY = centre.y - height / 2 + kGap + kButtonHeight / 2;
    auto* menu = bf::Menu::create();
    menu->setPosition(0, 0);
    if (withCancel) {
        bf::MenuItem* cancel = MakeButton("キャンセル", 220, false, [this, root](bf::Ref*) {
            std::string ignored;
            finishAlert(root, false, &ignored);
        });
        cancel->setPosition(centre.x - 125, buttonY);
        menu->addItem(cancel);
    }
    bf::MenuItem* ok = MakeButton("OK", 220, true, [this, root](bf::Ref*) {
        std::string ignored;
        finishAlert(root, true, &ignored);
    });
    ok->setPosition(withCancel ? centre.x + 125 : centre.x, buttonY);
    menu->addItem(ok);
    root->addChild(menu, 2);
    return root;
}

void DesktopActivity::showAlert(const std::string& title, const std::string& message) {
    openDialog(Dialog{DialogKind::Alert, buildMessageDialog(title, message, false, DialogKind::Alert)});
}

void DesktopActivity::showAlertOkCancel(const std::string& title, const std::string& message) {
    openDialog(Dialog{DialogKind::AlertOkCancel, buildMessageDialog(title, message, true, DialogKind::AlertOkCancel)});
}

void DesktopActivity::checkFinishApplication(const std::string& title, const std::string& message) {
    // A second back key while the question is up asks nothing new.
    if (newest(DialogKind::QuitConfirm)) return;
    openDialog(Dialog{DialogKind::QuitConfirm, buildMessageDialog(title, message, true, DialogKind::QuitConfirm)});
}

bool DesktopActivity::finishAlert(bf::Node* node, bool ok, std::string* error) {
    Dialog* d = find(node);
    if (!d) return false;
    const DialogKind kind = d->kind;
    if (kind == DialogKind::Alert && !ok) {
        *error = "the open alert has only an OK button";
        return false;
    }
    closeDialog(node);
    if (kind == DialogKind::AlertOkCancel) returnAlertJni(ok ? 1 : 0);
    if (kind == DialogKind::QuitConfirm && ok) returnCheckFinishJni();
    return true;
}

bool DesktopActivity::answerAlert(bool ok, std::string* error) {
    // The newest of the alert-like dialogs answers.
    syncWithDirector();
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        if (it->kind == DialogKind::Alert || it->kind == DialogKind::AlertOkCancel ||
            it->kind == DialogKind::QuitConfirm) {
            return finishAlert(it->node.get(), ok, error);
        }
    }
    *error = "answer: no alert or quit confirmation is open";
    return false;
}

// ---------------------------------------------------------------------------
// Service chooser and post dialog
// ---------------------------------------------------------------------------

bf::Node* DesktopActivity::buildServiceChooser(const std::string& title) {
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* root = PlatformDialog::create(KindName(DialogKind::ServiceChooser));
    AddBackdrop(root, kDim);

    struct Choice {
        const char* text;
        int service;
    };
    const Choice choices[] = {{"Twitter", ShareUtils::kServiceTwitter},
                              {"Facebook", ShareUtils::kServiceFacebook},
                              {"LINE", ShareUtils::kServiceLine},
                              {"キャンセル", 0}};
    constexpr int kChoices = 4;
    constexpr float kRowGap = 16;

    bf::Label* titleLabel = MakeLabel(title, kTitleSize, kGold, kTextWidth);
    const float titleH = titleLabel->getContentSize().height;
    const float height = kGap * 3 + titleH + kChoices * kButtonHeight + (kChoices - 1) * kRowGap;
    const Vec2 centre(screen.width / 2, screen.height / 2);
    AddPanel(root, centre, Size(kPanelWidth, height));

    float y = centre.y + height / 2 - kGap;
    titleLabel->setPosition(centre.x, y - titleH / 2);
    root->addChild(titleLabel, 1);
    y -= titleH + kGap;

    auto* menu = bf::Menu::create();
    menu->setPosition(0, 0);
    for (const Choice& c : choices) {
        const int service = c.service;
        bf::MenuItem* item =
            MakeButton(c.text, 380, service != 0, [this, root, service](bf::Ref*) { finishChooser(root, service); });
        item->setPosition(centre.x, y - kButtonHeight / 2);
        menu->addItem(item);
        y -= kButtonHeight + kRowGap;
    }
    root->addChild(menu, 2);
    return root;
}

void DesktopActivity::showSelectServiceType(const std::string& title, int serviceMask) {
    // A new question replaces an unanswered one.
    if (Dialog* old = newest(DialogKind::ServiceChooser)) closeDialog(old->node.get());
    openDialog(Dialog{DialogKind::ServiceChooser, buildServiceChooser(title)});
}

void DesktopActivity::finishChooser(bf::Node* node, int service) {
    if (!find(node)) return;
    closeDialog(node);
    // Cancelling the chooser reports nothing.
    if (service != 0) returnSelectServiceTypeJni(service);
}

bool DesktopActivity::chooseService(int service, std::string* error) {
    Dialog* d = newest(DialogKind::ServiceChooser);
    if (!d) {
        *error = "choose: no service chooser is open";
        return false;
    }
    finishChooser(d->node.get(), service);
    return true;
}

bf::Node* DesktopActivity::buildPostDialog(int service, const std::string& text, const std::string& url,
                                           const std::string& image) {
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* root = PlatformDialog::create(KindName(DialogKind::Post));
    AddBackdrop(root, kDim);

    const std::string title =
        std::string(ServiceName(service)) + (service == ShareUtils::kServiceLine ? "で送る" : "に投稿");
    std::string body = text;
    if (!url.empty()) body += "\n\n" + url;
    if (!image.empty()) body += "\n画像: " + image;

    bf::Label* titleLabel = MakeLabel(title, kTitleSize, kGold, kTextWidth);
    bf::Label* bodyLabel = MakeLabel(body, 24, kWhite, kTextWidth - 24);
    const float titleH = titleLabel->getContentSize().height;
    const float bodyH = bodyLabel->getContentSize().height;
    constexpr float kBodyPad = 14;
    const float height = kGap * 3.5f + titleH + bodyH + 2 * kBodyPad + kButtonHeight;
    const Vec2 centre(screen.width / 2, screen.height / 2);
    AddPanel(root, centre, Size(kPanelWidth, height));

    float y = centre.y + height / 2 - kGap;
    titleLabel->setPosition(centre.x, y - titleH / 2);
    root->addChild(titleLabel, 1);
    y -= titleH + kGap;
    // The text sits on a darker sheet, like the compose box of a post.
    const float sheetH = bodyH + 2 * kBodyPad;
    AddChamferedRect(root, Vec2(centre.x - kTextWidth / 2, y - sheetH), Size(kTextWidth, sheetH), kNavyDeep, 6);
    bodyLabel->setPosition(centre.x, y - sheetH / 2);
    root->addChild(bodyLabel, 1);

    const float buttonY = centre.y - height / 2 + kGap + kButtonHeight / 2;
    auto* menu = bf::Menu::create();
    menu->setPosition(0, 0);
    bf::MenuItem* cancel = MakeButton("キャンセル", 220, false, [this, root](bf::Ref*) { finishPost(root, "cancel"); });
    cancel->setPosition(centre.x - 125, buttonY);
    menu->addItem(cancel);
    bf::MenuItem* post = MakeButton("投稿する", 220, true, [this, root](bf::Ref*) { finishPost(root, "success"); });
    post->setPosition(centre.x + 125, buttonY);
    menu->addItem(post);
    root->addChild(menu, 2);
    return root;
}

void DesktopActivity::showPostDialog(int service, const std::string& text, const std::string& url,
                                     const std::string& image) {
    if (Dialog* old = newest(DialogKind::Post)) closeDialog(old->node.get());
    Dialog d{DialogKind::Post, buildPostDialog(service, text, url, image)};
    d.service = service;
    openDialog(std::move(d));
}

void DesktopActivity::finishPost(bf::Node* node, const std::string& result) {
    Dialog* d = find(node);
    if (!d) return;
    const int service = d->service;
    closeDialog(node);
    if (result == "success") {
        // LINE reports nothing: the pending slot pays on the next return to the foreground.
        if (service != ShareUtils::kServiceLine) returnSuccessPostJni(service);
    } else if (result == "fail") {
        returnFailPostJni(service);
    } else {
        returnCancelPostJni(service);
    }
}

bool DesktopActivity::answerPost(const std::string& result, std::string* error) {
    if (result != "success" && result != "fail" && result != "cancel") {
        *error = "post wants success|fail|cancel";
        return false;
    }
    Dialog* d = newest(DialogKind::Post);
    if (!d) {
        *error = "post: no post dialog is open";
        return false;
    }
    finishPost(d->node.get(), result);
    return true;
}

// ---------------------------------------------------------------------------
// Reward video stand-in
// ---------------------------------------------------------------------------

bf::Node* DesktopActivity::buildMovie(Dialog* dialog) {
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* root = PlatformDialog::create(KindName(DialogKind::Movie));
    AddBackdrop(root, Color4B(0, 0, 0, 255));
    const Vec2 centre(screen.width / 2, screen.height / 2);

    // The "video": a framed 16:9 picture area with a caption.
    const Size picture(560, 315);
    AddPanel(root, Vec2(centre.x, centre.y + 60), picture, kNavyDeep);
    auto* playing = MakeLabel("▶ 動画広告", 40, kGold, picture.width - 20);
    playing->setPosition(centre.x, centre.y + 90);
    root->addChild(playing, 1);
    auto* note = MakeLabel("（デスクトップ版の代わりの動画です）", 22, kWhite, picture.width - 20);
    note->setPosition(centre.x, centre.y + 30);
    root->addChild(note, 1);

    // Progress bar under the picture.
    constexpr float kBarWidth = 520, kBarHeight = 16;
    const float barY = centre.y - 150;
    auto* track = bf::LayerColor::create(kGreyDark, kBarWidth, kBarHeight);
    track->setPosition(centre.x - kBarWidth / 2, barY);
    root->addChild(track, 1);
    auto* bar = bf::LayerColor::create(kGold, 0, kBarHeight);
    bar->setPosition(centre.x - kBarWidth / 2, barY);
    root->addChild(bar, 2);
    dialog->bar = bar;

    auto* remaining = MakeLabel("", 24, kWhite, kBarWidth);
    remaining->setPosition(centre.x, barY - 30);
    root->addChild(remaining, 1);
    dialog->remaining = remaining;

    auto* menu = bf::Menu::create();
    menu->setPosition(0, 0);
    bf::MenuItem* close = MakeButton("× 閉じる", 200, false, [this, root](bf::Ref*) {
        if (find(root)) endMovie(root, false);
    });
    close->setPosition(screen.width - 120, screen.height - 70);
    menu->addItem(close);
    root->addChild(menu, 3);
    return root;
}

void DesktopActivity::showMovieAd() {
    if (!movieReady_) {
        // Nothing to play: the video ends at once, not watched.
        MovieAdFinishJni(false);
        return;
    }
    if (Dialog* old = newest(DialogKind::Movie)) {
        // Asked again while playing: start over.
        old->elapsed = 0;
        return;
    }
    Dialog d{DialogKind::Movie, nullptr};
    d.node = buildMovie(&d);
    openDialog(std::move(d));
    tick(0);
}

void DesktopActivity::endMovie(bf::Node* node, bool watched) {
    closeDialog(node);
    MovieAdFinishJni(watched);
}

bool DesktopActivity::finishMovie(bool watched, std::string* error) {
    Dialog* d = newest(DialogKind::Movie);
    if (!d) {
        *error = "movie: no video is playing";
        return false;
    }
    endMovie(d->node.get(), watched);
    return true;
}

void DesktopActivity::tick(float dt) {
    reapChildren();
    Dialog* movie = newest(DialogKind::Movie);
    if (!movie) return;
    const float length = PlatformSettings::kMovieAdSeconds;
    movie->elapsed += dt;
    const float done = std::min(movie->elapsed / length, 1.0f);
    if (movie->bar) movie->bar->setContentSize(Size(520 * done, movie->bar->getContentSize().height));
    if (movie->remaining) {
        const int left = int(std::ceil(std::max(0.0f, length - movie->elapsed)));
        movie->remaining->setString("残り " + std::to_string(left) + " 秒");
    }
    if (movie->elapsed >= length) endMovie(movie->node.get(), true);
}

// ---------------------------------------------------------------------------
// Stand-in ad views
// ---------------------------------------------------------------------------

void DesktopActivity::showFooterBanner(const std::string& locationId) {
    hideFooterBanner();
    const Size screen = bf::Director::shared().getVisibleSize();
    const float h = PlatformSettings::kFooterBannerHeight;
    auto* strip = bf::LayerColor::create(Color4B(58, 58, 62, 235), screen.width, h);
    strip->setName("footer-banner");
    strip->setPosition(0, 0);
    auto* edge = bf::LayerColor::create(Color4B(120, 120, 126, 255), screen.width, 2);
    edge->setPosition(0, h - 2);
    strip->addChild(edge);
    auto* label = MakeLabel("広告バナー", 22, Color4B(190, 190, 196, 255), screen.width);
    label->setPosition(screen.width / 2, h / 2);
    strip->addChild(label);
    overlay()->addChild(strip, kBannerZ);
    banner_ = strip;
}

void DesktopActivity::hideFooterBanner() {
    syncWithDirector();
    if (banner_) banner_->removeFromParent();
    banner_ = nullptr;
}

bool DesktopActivity::isFooterBannerShown() {
    syncWithDirector();
    return banner_ != nullptr;
}

bf::Node* DesktopActivity::buildFullScreenAd(const std::string& spotId) {
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* root = PlatformDialog::create(KindName(DialogKind::FullScreenAd));
    AddBackdrop(root, Color4B(0, 0, 0, 190));
    const Vec2 centre(screen.width / 2, screen.height / 2);
    const Size card(460, 600);
    AddChamferedRect(root, Vec2(centre.x - card.width / 2 - 3, centre.y - card.height / 2 - 3),
                     Size(card.width + 6, card.height + 6), Color4B(150, 150, 150, 255), kChamfer);
    AddChamferedRect(root, Vec2(centre.x - card.width / 2, centre.y - card.height / 2), card,
                     Color4B(236, 236, 232, 255), kChamfer);
    auto* title = MakeLabel("広告", 72, Color4B(90, 90, 90, 255), card.width);
    title->setPosition(centre.x, centre.y + 80);
    root->addChild(title, 1);
    auto* spot = MakeLabel("spot " + spotId, 22, Color4B(130, 130, 130, 255), card.width);
    spot->setPosition(centre.x, centre.y);
    root->addChild(spot, 1);

    auto* menu = bf::Menu::create();
    menu->setPosition(0, 0);
    bf::MenuItem* close = MakeButton("閉じる", 240, false, [this, root](bf::Ref*) { closeDialog(root); });
    close->setPosition(centre.x, centre.y - card.height / 2 + 70);
    menu->addItem(close);
    root->addChild(menu, 2);
    return root;
}

void DesktopActivity::showFullScreenAd(const std::string& spotId) {
    // One card at a time; a second show while it is up changes nothing.
    if (newest(DialogKind::FullScreenAd)) return;
    openDialog(Dialog{DialogKind::FullScreenAd, buildFullScreenAd(spotId)});
}

bool DesktopActivity::closeFullScreenAd(std::string* error) {
    Dialog* d = newest(DialogKind::FullScreenAd);
    if (!d) {
        *error = "close-ad: no full-screen ad is shown";
        return false;
    }
    closeDialog(d->node.get());
    return true;
}

// ---------------------------------------------------------------------------
// State and automation
// ---------------------------------------------------------------------------

std::string DesktopActivity::stateJson() {
    syncWithDirector();
    std::string out = "{\"dialogs\":[";
    for (size_t i = 0; i < dialogs_.size(); ++i) {
        if (i) out += ",";
        out += JsonString(KindName(dialogs_[i].kind));
    }
    out += "],\"movieReady\":" + std::string(movieReady_ ? "true" : "false");
    out += ",\"headerAd\":" + std::string(headerShown_ ? "true" : "false");
    out += ",\"footerBanner\":" + std::string(banner_ ? "true" : "false");
    out += ",\"pushReceiver\":" + std::string(pushReceiver_ ? "true" : "false");
    out += ",\"notifications\":" + pendingNotificationsJson() + "}";
    return out;
}

bool DesktopActivity::automationCommand(const std::vector<std::string>& w, std::string* error) {
    if (w.empty()) return false;
    const std::string& cmd = w[0];
    const std::string arg = w.size() >= 2 ? w[1] : "";
    const bool one = w.size() == 2;
    if (cmd == "answer") {
        if (!one || (arg != "ok" && arg != "cancel")) {
            *error = "answer wants ok|cancel";
            return true;
        }
        answerAlert(arg == "ok", error);
        return true;
    }
    if (cmd == "choose") {
        int service = -1;
        if (arg == "twitter")
            service = ShareUtils::kServiceTwitter;
        else if (arg == "facebook")
            service = ShareUtils::kServiceFacebook;
        else if (arg == "line")
            service = ShareUtils::kServiceLine;
        else if (arg == "cancel")
            service = 0;
        if (!one || service < 0) {
            *error = "choose wants twitter|facebook|line|cancel";
            return true;
        }
        chooseService(service, error);
        return true;
    }
    if (cmd == "post") {
        if (!one) {
            *error = "post wants success|fail|cancel";
            return true;
        }
        answerPost(arg, error);
        return true;
    }
    if (cmd == "movie") {
        if (one && (arg == "ready" || arg == "unready")) {
            movieReady_ = arg == "ready";
        } else if (one && (arg == "watched" || arg == "closed")) {
            finishMovie(arg == "watched", error);
        } else {
            *error = "movie wants ready|unready|watched|closed";
        }
        return true;
    }
    if (cmd == "close-ad") {
        if (w.size() != 1) {
            *error = "close-ad takes no argument";
            return true;
        }
        closeFullScreenAd(error);
        return true;
    }
    return false;
}

bool PlatformAutomationCommand(const std::vector<std::string>& words, std::string* error) {
    return DesktopActivity::shared().automationCommand(words, error);
}

std::string CallLogJson() { return DesktopActivity::shared().callLogJson(); }

std::string PendingNotificationsJson() { return DesktopActivity::shared().pendingNotificationsJson(); }

std::string PlatformStateJson() { return DesktopActivity::shared().stateJson(); }
