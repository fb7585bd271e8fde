// game_fixture.h - runs the real game headlessly for tests: a fresh data
// folder, a store prepared before launch, the automation commands, and
// helpers to read what the player sees.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/automation/session.h"
#include "engine/core/clock.h"
#include "engine/platform/backend.h"
#include "engine/scene/director.h"
#include "engine/scene/events.h"
#include "engine/scene/node.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "platform/DesktopActivity.h"
#include "scratch_dir.h"
#include "state/SaveData.h"
#include "story/TutorialLayer.h"
#include "ui/Secretary.h"
#include "ui/TextWindow.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDir>("game");
        ASSERT_TRUE(scratch_->ok());
        dir_ = scratch_->path();
        // Each test starts like a new process: no models, no platform state.
        app_.applicationWillRelaunch();
        DesktopActivity::shared().clearAll();
    }

    void TearDown() override {
        if (session_) session_->shutdown();
        session_.reset();
        app_.applicationWillRelaunch();
        scratch_.reset();
    }

    // Writes store entries before the game starts (prepare runs on an open store).
    void prepareStore(const std::function<void(bf::Store&)>& prepare) {
        bf::Store& s = bf::Store::shared();
        s.open(storePath());
        prepare(s);
        s.flush();
        s.close();
    }

    // A store with the given tutorial state, the first territory owned and
    // the player holding `money`; `more` writes whatever else a test needs.
    void preparePlayer(long long money, int tutorial, const std::function<void(bf::Store&)>& more = nullptr) {
        prepareStore([&](bf::Store& s) {
            s.setInt("KEY_TUTORIAL_STATE", tutorial);
            s.setInt("KEY_MONEY_ABOVE", int(money / 100000));
            s.setInt("KEY_MONEY_BELOW", int(money % 100000));
            s.setInt("KEY_MAP_LEVEL0", 1);
            if (more) more(s);
        });
    }
    // The same with the tutorial over.
    void prepareFinishedTutorial(long long money = 1000000) { preparePlayer(money, kTutorialFinishedState); }

    // The tutorial state stored once the tutorial is over.
    static constexpr int kTutorialFinishedState = 10;

    // Starts the game. headless = real GL offscreen (screenshots work);
    // set useGL = false for a faster run without drawing.
    void launch(bool useGL = true, int64_t clockEpoch = 1800000000, uint32_t seed = 1) {
        bf::SessionOptions o;
        o.headless = true;
        o.dataDir = dir_.string();
        o.haveClock = true;
        o.clock = clockEpoch;
        o.haveSeed = true;
        o.seed = seed;
        o.width = windowWidth_;
        o.height = windowHeight_;
        session_ = std::make_unique<bf::Session>(app_, o, useGL ? bf::CreateSdlBackend() : bf::CreateNullBackend());
        std::string error;
        ASSERT_TRUE(session_->start(&error)) << error;
        session_->setDumpSink([this](const std::string& s) { lastDump_ = s; });
    }

    // Runs frames until the splash and the transition after it are over
    // (at most 15 s of frames). With holdClockAt_ set, the wall clock stands
    // at that time through them, so what the first screen reads of the clock
    // is not moved on by the splash.
    void passSplash() {
        auto onSplash = [this] {
            bf::Scene* s = scene();
            if (!s || dynamic_cast<bf::TransitionScene*>(s)) return true;
            for (bf::Node* c : s->getChildren())
                if (std::string(c->typeName()) == "SplashScene") return true;
            return false;
        };
        for (int i = 0; i < 900 && onSplash(); ++i) {
            if (holdClockAt_) bf::clock::set(holdClockAt_);
            session_->frame();
        }
    }
    int64_t holdClockAt_ = 0;

    // Runs one automation command; fails the test on an error.
    void run(const std::string& line) {
        std::string error;
        ASSERT_TRUE(session_->execute(line, &error)) << line << ": " << error;
    }
    // Runs one command expecting an error; returns the message.
    std::string runExpectingError(const std::string& line) {
        std::string error;
        EXPECT_FALSE(session_->execute(line, &error)) << line;
        return error;
    }
    void frames(int n) { session_->frames(n); }
    void wait(float seconds) { session_->frames(int(seconds * 60.0f + 0.5f)); }

    // Closes a full-screen ad card if one is shown (only with the old stand-in
    // cards on: `ad-cards on` or --ad-cards).
    void closeAdCard() {
        if (DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::FullScreenAd)) run("close-ad");
    }
    // Reads the tutorial overlays' lines as a player does: taps the
    // secretary's window (once to show a line whole, once more to read it)
    // until no overlay on screen is talking or about to (at most `seconds`).
    // Returns the lines read, in order.
    std::vector<std::string> readTutorialLines(float seconds = 60) {
        std::vector<std::string> read;
        for (int i = 0; i < int(seconds * 60); ++i) {
            bool busy = false;
            for (bf::Node* n : nodesOfType("TutorialLayer")) {
                auto* t = static_cast<TutorialLayer*>(n);
                if (t->phase == TutorialLayer::PHASE_FINISHED) continue;
                if (t->blocking || t->secretary) busy = true;
                Secretary* s = t->secretary;
                if (!s || s->state != Secretary::STATE_IN || s->window->text.empty()) continue;
                if (read.empty() || read.back() != s->window->text) read.push_back(s->window->text);
                if (s->window->isRead || bf::EventDispatcher::shared().isHoldingTouches()) continue;
                const bf::Vec2 p = session_->centreOf(s->window->background);
                run("tap " + std::to_string(p.x) + " " + std::to_string(p.y));
            }
            if (!busy) break;
            frames(1);
        }
        while (bf::EventDispatcher::shared().isHoldingTouches()) frames(1);
        return read;
    }
    // The overlay of `type` on screen, if any.
    TutorialLayer* tutorialOverlay(int type = -1) {
        for (bf::Node* n : nodesOfType("TutorialLayer")) {
            auto* t = static_cast<TutorialLayer*>(n);
            if (type < 0 || t->type == type) return t;
        }
        return nullptr;
    }

    // The player's funds and outstanding loans as the models hold them.
    long long money() { return Singleton<SaveData>::GetInstance()->GetMoney(); }
    long long loans() { return Singleton<SaveData>::GetInstance()->GetLoan(); }

    bf::Scene* scene() { return bf::Director::shared().getRunningScene(); }
    std::string tree() { return session_->dumpTree(); }
    // True when a visible label shows exactly `text`.
    bool showsText(const std::string& text) {
        std::vector<std::string> all;
        session_->findTappableText(text, &all);
        return !all.empty();
    }
    std::vector<bf::Node*> nodesOfType(const std::string& type) { return session_->findNodesOfType(type); }
    bf::Store& store() { return bf::Store::shared(); }
    long long storedPair(const std::string& above, const std::string& below) {
        return (long long)store().getInt(above) * 100000 + store().getInt(below);
    }
    std::string storePath() const { return (dir_ / bf::kStoreFileName).string(); }
    const std::string& lastDump() const { return lastDump_; }
    bf::Session& session() { return *session_; }

    // Calls shoot(suffix) once for each screen a review screenshot is taken
    // at (640 x 1136, 4:3, 19.5:9), each time with a fresh game folder and
    // the window of that size for the next launch().
    void forEachReviewSize(const std::function<void(const std::string& suffix)>& shoot) {
        const std::pair<int, const char*> sizes[] = {{1136, "640x1136"}, {853, "4x3"}, {1386, "19_5x9"}};
        for (const auto& [height, suffix] : sizes) {
            TearDown();
            SetUp();
            windowHeight_ = height;
            shoot(suffix);
        }
    }

    AppDelegate app_;
    // The window launch() opens, pixels (set before launching).
    int windowWidth_ = 640;
    int windowHeight_ = 1136;
    std::unique_ptr<ScratchDir> scratch_;
    std::filesystem::path dir_;
    std::unique_ptr<bf::Session> session_;
    std::string lastDump_;
};
