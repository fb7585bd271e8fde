// AlertDialogs.cpp - the stand-in's alerts (OK, or OK and cancel) and the
// quit confirmation: built, opened, and answered by their buttons or a script.
#include <string>

#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "platform/DesktopActivity.h"
#include "platform/DialogLook.h"
#include "platform/NativeEntryPoints.h"

using bf::Color4B;
using bf::Size;
using bf::Vec2;
using namespace DialogLook;

// Builds the alert and quit dialogs, opens them and turns the player's choice into a native
// answer. The node pointer identifies a dialog along the whole path: each button captures its own
// root, and finishAlert looks that root up among the open dialogs. Button presses and scripted
// answers both end in finishAlert, which closes the dialog first and then reports. A plain alert
// reports nothing, an OK/cancel alert reports 1 or 0, and a quit confirmation reports only OK.
bf::Node* DesktopActivity::buildMessageDialog(const std::string& title, const std::string& message, bool withCancel,
                                              DialogKind kind) {
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* root = PlatformDialog::create(DialogKindName(kind));
    AddBackdrop(root, kDim);

    bf::Label* titleLabel = MakeLabel(title, kTitleSize, kGold, kTextWidth);
    bf::Label* messageLabel = MakeLabel(message, kTextSize, kWhite, kTextWidth);
    const float titleH = title.empty() ? 0 : titleLabel->getContentSize().height;
    const float messageH = messageLabel->getContentSize().height;
    // Adds up what the layout below uses. Without a title that is 3.5 gaps plus the message and
    // the button; a title adds its own height and one more gap. Change this sum together with the
    // positions below.
    const float height = kGap * 2 + titleH + (title.empty() ? 0 : kGap) + messageH + kGap * 1.5f + kButtonHeight;
    const Vec2 centre(screen.width / 2, screen.height / 2);
    AddPanel(root, centre, Size(kPanelWidth, height));

    // y is the top edge of the next free space. Labels are placed by their middle, hence the half
    // heights taken off below.
    float y = centre.y + height / 2 - kGap;
    if (!title.empty()) {
        titleLabel->setPosition(centre.x, y - titleH / 2);
        root->addChild(titleLabel, 1);
        y -= titleH + kGap;
    }
    messageLabel->setPosition(centre.x, y - messageH / 2);
    root->addChild(messageLabel, 1);

    // Measured up from the panel's bottom edge, so the button row stays put whatever the text
    // heights are.
    const float buttonY = centre.y - height / 2 + kGap + kButtonHeight / 2;
    auto* menu = bf::Menu::create();
    menu->setPosition(0, 0);
    if (withCancel) {
        bf::MenuItem* cancel = MakeButton("キャンセル", 220, false, [this, root](bf::Ref*) {
            std::string ignored;
            // A button press has nowhere to show an error text, so it is dropped.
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
    // The kind is passed twice: the builder names the node with it, and the Dialog entry keeps it
    // for lookups and for finishAlert.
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
    // Copied out because closeDialog erases the entry that d points to.
    const DialogKind kind = d->kind;
    if (kind == DialogKind::Alert && !ok) {
        *error = "the open alert has only an OK button";
        return false;
    }
    // Closed before the native answer is sent, so a dialog opened by the answer's handler does not
    // meet this one still in the list.
    closeDialog(node);
    if (kind == DialogKind::AlertOkCancel) returnAlertJni(ok ? 1 : 0);
    if (kind == DialogKind::QuitConfirm && ok) returnCheckFinishJni();
    return true;
}

bool DesktopActivity::answerAlert(bool ok, std::string* error) {
    // The newest of the alert-like dialogs answers.
    syncWithDirector();
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        // Other kinds, such as a movie or a full-screen ad, are passed over even when they are
        // newer.
        if (it->kind == DialogKind::Alert || it->kind == DialogKind::AlertOkCancel ||
            it->kind == DialogKind::QuitConfirm) {
            return finishAlert(it->node.get(), ok, error);
        }
    }
    *error = "answer: no alert or quit confirmation is open";
    return false;
}
