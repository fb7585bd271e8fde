// test_teardown.cpp - the end of a run and a relaunch leave no node behind:
// the scene graph owns every node, a transition owns its scenes, and the
// session drops them all before the store and the engine's singletons. A node
// that outlived them would run its destructor against freed singletons at
// exit. Run under the sanitizers (-DBF_SANITIZE=ON) these also catch a write
// into a freed node.
#include <gtest/gtest.h>

#include "engine/scene/node.h"
#include "town_fixture.h"

namespace {

// How a run ends in the middle of the flip.
enum class Quit { Shutdown, Restart, HardRestart };

const char* QuitName(Quit q) {
    switch (q) {
        case Quit::Shutdown:
            return "shutdown";
        case Quit::Restart:
            return "restart";
        case Quit::HardRestart:
            return "restart hard";
    }
    return "?";
}

// The flip between office and town lasts 30 frames; a few more cover its end.
constexpr int kFlipFrames = 32;
// Where the office's town button and the town's office button are.
const char* kTapTown = "tap 0 -370";
const char* kTapOffice = "tap 0 -390";

}  // namespace

class TeardownTest : public TownTest {
protected:
    // Two debtors, both due, and the office on screen.
    void officeWithDebtors() {
        prepareTown({{0, 100000, 50000, 1}, {1, 100000, 30000, 2}});
        launch(false, kNow);
        passSplash();
    }

    // Ends the run as `quit` says; a relaunched run then plays a little and
    // ends too. Afterwards no node may be alive.
    void quitAndCheck(Quit quit, const std::string& where) {
        if (quit == Quit::Restart) run("restart");
        if (quit == Quit::HardRestart) run("restart hard");
        if (quit != Quit::Shutdown) frames(3);
        session().shutdown();
        EXPECT_EQ(bf::Node::liveCount(), 0) << where << ", " << QuitName(quit);
    }
};

TEST_F(TeardownTest, QuittingAtAnyFrameOfTheFlipToTheTownLeavesNoNode) {
    for (Quit quit : {Quit::Shutdown, Quit::Restart, Quit::HardRestart}) {
        for (int frame = 0; frame <= kFlipFrames; frame += 4) {
            officeWithDebtors();
            run(kTapTown);
            frames(frame);
            quitAndCheck(quit, "frame " + std::to_string(frame) + " of the flip to the town");
        }
    }
}

TEST_F(TeardownTest, QuittingAtAnyFrameOfTheFlipBackLeavesNoNode) {
    for (Quit quit : {Quit::Shutdown, Quit::Restart, Quit::HardRestart}) {
        for (int frame = 0; frame <= kFlipFrames; frame += 4) {
            officeWithDebtors();
            run(kTapTown);
            frames(kFlipFrames);
            ASSERT_NE(town(), nullptr) << tree();
            run(kTapOffice);
            frames(frame);
            quitAndCheck(quit, "frame " + std::to_string(frame) + " of the flip back");
        }
    }
}

TEST_F(TeardownTest, ACollectionDialogOpenedAsTheTownLeavesGoesWithIt) {
    // The office button is let go, and in the same frame a debtor who refuses
    // is touched: his dialog opens on the town that is leaving. The seeds are
    // tried until one refuses.
    bool opened = false;
    for (uint32_t seed = 1; seed <= 40 && !opened; ++seed) {
        officeWithDebtors();
        run(kTapTown);
        frames(kFlipFrames);
        ASSERT_NE(town(), nullptr) << tree();
        run("seed " + std::to_string(seed));
        TownHuman* walker = walkers().empty() ? nullptr : walkers()[0];
        ASSERT_NE(walker, nullptr);
        walker->stopAllActions();
        walker->setPosition(bf::Vec2(0, kTapSpotY));
        const bf::Vec2 p = session().centreOf(walker);
        run("press 0 -390");
        frames(1);
        run("release 0 -390");
        run("press " + std::to_string(p.x) + " " + std::to_string(p.y));
        opened = dialog() != nullptr;
        frames(kFlipFrames);
        run("release 0 0");
        quitAndCheck(Quit::Restart, "seed " + std::to_string(seed));
    }
    EXPECT_TRUE(opened) << "no seed made the debtor refuse";
}
