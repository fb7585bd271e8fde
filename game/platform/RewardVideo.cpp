// RewardVideo.cpp - the stand-in reward video: a framed picture with a
// progress bar that plays for PlatformSettings::kMovieAdSeconds and reports
// "watched", or "not watched" when closed early or when no video is ready.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "platform/DesktopActivity.h"
#include "platform/DialogLook.h"
#include "platform/NativeEntryPoints.h"
#include "platform/PlatformSettings.h"

using bf::Color4B;
using bf::Size;
using bf::Vec2;
using namespace DialogLook;

namespace {
// The progress bar under the picture.
constexpr float kBarWidth = 520, kBarHeight = 16;
}  // namespace

// Besides returning the root, this stores the bar and the seconds label in `dialog` for
// advanceMovie to update. Both are plain pointers to children of the root, so they stay good only
// while the dialog's `node` keeps the root alive.
bf::Node* DesktopActivity::buildMovie(Dialog* dialog) {
    const Size screen = bf::Director::shared().getVisibleSize();
    auto* root = PlatformDialog::create(DialogKindName(DialogKind::Movie));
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
    const float barY = centre.y - 150;
    auto* track = bf::LayerColor::create(kGreyDark, kBarWidth, kBarHeight);
    track->setPosition(centre.x - kBarWidth / 2, barY);
    root->addChild(track, 1);
    // Starts with no width and grows from the left edge; z 2 puts it over the grey track at z 1.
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
    // The check skips a video that has already ended by time or by script, so its end isn't
    // reported twice.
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
    // At most one video dialog exists: a repeated request rewinds the open one, and a single
    // finish answers it.
    if (Dialog* old = newest(DialogKind::Movie)) {
        // Asked again while playing: start over.
        old->elapsed = 0;
        return;
    }
    Dialog d{DialogKind::Movie, nullptr};
    d.node = buildMovie(&d);
    openDialog(std::move(d));
    // A step of zero seconds fills the label at once, so the video opens showing 5 seconds left
    // instead of an empty text.
    tick(0);
}

// The dialog must close before the answer goes out. The game's callback may ask for another video
// at once, and showMovieAd would otherwise find the old dialog, rewind it and open nothing new.
// `node` may be gone after the close, so don't use it below.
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
    // Takes the same way out as the close button, but can also report "watched" before the time is
    // up.
    endMovie(d->node.get(), watched);
    return true;
}

void DesktopActivity::advanceMovie(float dt) {
    Dialog* movie = newest(DialogKind::Movie);
    if (!movie) return;
    const float length = PlatformSettings::kMovieAdSeconds;
    movie->elapsed += dt;
    // After 1.25 of 5 seconds this is 0.25 and the bar is 130 of 520 points wide. The cap keeps a
    // long last frame from pushing the bar past its track.
    const float done = std::min(movie->elapsed / length, 1.0f);
    if (movie->bar) movie->bar->setContentSize(Size(kBarWidth * done, movie->bar->getContentSize().height));
    if (movie->remaining) {
        // Rounded up, so 3.75 seconds left reads as 4 and 0 appears only once the time is up.
        const int left = int(std::ceil(std::max(0.0f, length - movie->elapsed)));
        movie->remaining->setString("残り " + std::to_string(left) + " 秒");
    }
    // Has to stay last: endMovie closes the dialog that `movie` points to, and the callback may
    // open a new one.
    if (movie->elapsed >= length) endMovie(movie->node.get(), true);
}
