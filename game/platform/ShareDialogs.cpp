// ShareDialogs.cpp - the stand-in's service chooser (Twitter, Facebook,
// LINE) and the post: the service's share page in the browser on a desktop,
// or the post dialog that shows the text to be posted, built, opened and
// answered by its buttons or a script.
#include <string>

#include "engine/core/log.h"
#include "engine/platform/web_page.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "platform/DesktopActivity.h"
#include "platform/DialogLook.h"
#include "platform/NativeEntryPoints.h"
#include "platform/SharePages.h"
#include "platform/ShareUtils.h"

using bf::Color4B;
using bf::Size;
using bf::Vec2;
using namespace DialogLook;

namespace {

// Two dialogs share one life cycle: a build method lays out the node tree, openDialog puts it up,
// and a button or a script call ends in the matching finish method, which closes the dialog and
// then reports through an entry point of NativeEntryPoints.h. The root node is the dialog's
// identity, passed from the button to find(). Posting has a second route outside headless mode,
// the service's web page, which brings no answer; showPostDialog's return value tells the caller
// which kind of post it got.
const char* ServiceName(int service) {
    switch (service) {
        case ShareUtils::kServiceTwitter:
            return "Twitter";
        case ShareUtils::kServiceFacebook:
            return "Facebook";
        case ShareUtils::kServiceLine:
            return "LINE";
    }
    // Any code outside the three still gets a readable title, so buildPostDialog would show
    // "SNSに投稿".
    return "SNS";
}

}  // namespace

bf::Node* DesktopActivity::buildServiceChooser(const std::string& title) {
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* root = PlatformDialog::create(DialogKindName(DialogKind::ServiceChooser));
    AddBackdrop(root, kDim);

    struct Choice {
        const char* text;
        int service;
    };
    const Choice choices[] = {{"Twitter", ShareUtils::kServiceTwitter},
                              {"Facebook", ShareUtils::kServiceFacebook},
                              {"LINE", ShareUtils::kServiceLine},
                              {"キャンセル", 0}};
    // Must equal the number of entries in choices: the panel height is computed from it, while the
    // loop below walks the array itself.
    constexpr int kChoices = 4;
    constexpr float kRowGap = 16;

    bf::Label* titleLabel = MakeLabel(title, kTitleSize, kGold, kTextWidth);
    const float titleH = titleLabel->getContentSize().height;
    // Three gaps: above the title, below it and under the last button. Four buttons have three row
    // gaps between them, 48 in all.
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
        // Copied so that the button's lambda holds its own value; c refers to a local array that
        // is gone by the time a button is pressed.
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
    // A node that is no longer an open dialog is ignored, so one chooser can't answer twice.
    if (!find(node)) return;
    // Closed before the report, because the callback may go straight on to open another dialog.
    closeDialog(node);
    // Cancelling the chooser reports nothing.
    if (service != 0) returnSelectServiceTypeJni(service);
}

// A script's answer takes the same path as a button press, and service 0 cancels just as the last
// button does. error is written only on failure and must point to a string then.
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
    auto* root = PlatformDialog::create(DialogKindName(DialogKind::Post));
    AddBackdrop(root, kDim);

    // Gives "LINEで送る" for LINE and, for example, "Twitterに投稿" for the others.
    const std::string title =
        std::string(ServiceName(service)) + (service == ShareUtils::kServiceLine ? "で送る" : "に投稿");
    std::string body = text;
    if (!url.empty()) body += "\n\n" + url;
    if (!image.empty()) body += "\n画像: " + image;

    bf::Label* titleLabel = MakeLabel(title, kTitleSize, kGold, kTextWidth);
    // 24 narrower than the sheet drawn behind it, which leaves a margin of 12 on each side.
    bf::Label* bodyLabel = MakeLabel(body, 24, kWhite, kTextWidth - 24);
    const float titleH = titleLabel->getContentSize().height;
    const float bodyH = bodyLabel->getContentSize().height;
    constexpr float kBodyPad = 14;
    // One gap above the title, one between title and sheet, one under the buttons, and the
    // remaining half between sheet and buttons.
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

    // Measured up from the panel's bottom edge, not down from y, so the buttons keep their margin
    // however tall the body text is.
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

// Returns true when the dialog will report its own result, and false when nothing will report
// success: a page opened in the browser, or LINE. PostWithDialog keeps the success callback
// pending on false.
bool DesktopActivity::showPostDialog(int service, const std::string& text, const std::string& url,
                                     const std::string& image) {
    if (Dialog* old = newest(DialogKind::Post)) closeDialog(old->node.get());
    if (!headless_) {
        // What a desktop player expects: the network's own share page. The
        // browser tells the game nothing back.
        const std::string page = SharePageUrl(service, text, url);
        // An empty address (a code with no page) and a browser that fails to open both fall
        // through to the dialog.
        if (!page.empty() && bf::OpenWebPage(page)) {
            sharePageOpen_ = true;
            return false;
        }
        bf::logWarn("share page for service %d was not opened; showing the post dialog", service);
    }
    Dialog d{DialogKind::Post, buildPostDialog(service, text, url, image)};
    // finishPost reads the service from here to choose the report, so it has to be set before the
    // dialog is opened.
    d.service = service;
    openDialog(std::move(d));
    return service != ShareUtils::kServiceLine;
}

// Reads and clears the flag in one step, so each opened page is reported once; a second call
// returns false until another page opens.
bool DesktopActivity::takeSharePageReturn() {
    const bool open = sharePageOpen_;
    sharePageOpen_ = false;
    return open;
}

void DesktopActivity::finishPost(bf::Node* node, const std::string& result) {
    Dialog* d = find(node);
    if (!d) return;
    // Copied out first, since d points to the entry that closeDialog removes.
    const int service = d->service;
    closeDialog(node);
    if (result == "success") {
        // LINE reports nothing: the pending slot pays on the next return to the foreground.
        if (service != ShareUtils::kServiceLine) returnSuccessPostJni(service);
    } else if (result == "fail") {
        // Reached only through answerPost, as the two buttons give "cancel" and "success".
        returnFailPostJni(service);
    } else {
        returnCancelPostJni(service);
    }
}

bool DesktopActivity::answerPost(const std::string& result, std::string* error) {
    // Checked here because finishPost takes any unknown word as a cancel, and a misspelt script
    // command would close the dialog.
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
