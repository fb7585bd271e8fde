// bench_town.cpp - the town and the collection dialog of the real game,
// headless at 640 x 1136: CPU time of one frame (update and draw, GL
// finished) with 50 walkers whose clocks run and one coin burst in flight,
// and with the collection dialog and its pulse wave open. Reports the draw
// calls of the last frame as a counter.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "engine/automation/session.h"
#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/store/store.h"
#include "lending/ThreatenEvent.h"
#include "lending/TownHuman.h"
#include "lending/TownScene.h"
#include "state/DebtorData.h"
#include "state/SaveData.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {

constexpr int64_t kNow = 1800000000;

// A headless game on a temporary store with a full ledger, showing the town.
class TownBench {
public:
    bool start(std::string* error) {
        dir_ = std::filesystem::temp_directory_path() / ("bf-bench-town-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Store& s = Store::shared();
        s.open((dir_ / kStoreFileName).string());
        s.setInt("KEY_TUTORIAL_STATE", 10);
        s.setInt("KEY_MONEY_ABOVE", 50);
        s.setInt("KEY_MONEY_BELOW", 0);
        s.setInt("KEY_MAP_LEVEL0", 1);
        s.setInt("KEY_LOAN_BELOW", DebtorData::kBorrowdSlotCount);
        for (int slot = 0; slot < DebtorData::kBorrowdSlotCount; ++slot) {
            const std::string n = std::to_string(slot);
            // Slot 0 is due (for the coin burst); the others fill slowly.
            s.setInt("KEY_BORROWD_TIME" + n, int(kNow - (slot == 0 ? 9999 : slot * 2)));
            s.setInt("KEY_BORROWD_MONEY" + n, 100000);
            s.setInt("KEY_BORROWD_TYPE" + n, slot % DebtorData::kDebtorTypeCount);
        }
        s.flush();
        s.close();

        SessionOptions o;
        o.headless = true;
        o.dataDir = dir_.string();
        o.haveClock = true;
        o.clock = kNow;
        o.haveSeed = true;
        o.seed = 7;
        o.width = 640;
        o.height = 1136;
        session_ = std::make_unique<Session>(app_, o, CreateSdlBackend());
        if (!session_->start(error)) return false;
        session_->frames(240);  // past the splash
        Director::shared().replaceScene(TownScene::createScene());
        session_->frames(3);
        return town() != nullptr;
    }

    void stop() {
        if (session_) session_->shutdown();
        session_.reset();
        std::filesystem::remove_all(dir_);
    }

    TownScene* town() {
        auto nodes = session_->findNodesOfType("TownScene");
        return nodes.empty() ? nullptr : static_cast<TownScene*>(nodes[0]);
    }
    Session& session() { return *session_; }

private:
    AppDelegate app_;
    std::filesystem::path dir_;
    std::unique_ptr<Session> session_;
};

void Frame(Session& s) {
    s.frame();
    Renderer::shared().finish();
}

}  // namespace

// 50 walkers with running clocks, after one debtor has paid (its 20 coins stay).
static void BM_TownFiftyWalkers(benchmark::State& state) {
    TownBench bench;
    std::string error;
    if (!bench.start(&error)) {
        state.SkipWithError(("cannot start the town: " + error).c_str());
        bench.stop();
        return;
    }
    // One due debtor with a calm player state pays at once: the coin burst.
    Singleton<SaveData>::GetInstance()->SetMoney(100000);
    Singleton<SaveData>::GetInstance()->SetLoan(3);
    for (Node* n : bench.town()->getChildren()) {
        auto* h = dynamic_cast<TownHuman*>(n);
        if (h && h->isDue()) {
            h->TouchHuman();
            break;
        }
    }
    Singleton<SaveData>::GetInstance()->SetLoan(DebtorData::kBorrowdSlotCount - 1);
    for (int i = 0; i < 10; ++i) Frame(bench.session());

    for (auto _ : state) Frame(bench.session());
    state.counters["draw_calls"] = Renderer::shared().lastFrameStats().drawCalls;
    state.counters["quads"] = Renderer::shared().lastFrameStats().quads;
    bench.stop();
}
BENCHMARK(BM_TownFiftyWalkers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The collection dialog at its choice, pulse wave running, over the town.
static void BM_CollectionDialog(benchmark::State& state) {
    TownBench bench;
    std::string error;
    if (!bench.start(&error)) {
        state.SkipWithError(("cannot start the town: " + error).c_str());
        bench.stop();
        return;
    }
    UILayer* hud = bench.town()->GetHud();
    ThreatenEvent* dialog = ThreatenEvent::create(100000, 0, hud);
    hud->addChild(dialog, 5);
    bench.session().frames(60);
    bench.session().tap(Vec2(0, 0));  // past the letters
    bench.session().frames(30);
    bench.session().tap(Vec2(0, -190));  // the whole excuse at once
    bench.session().frames(120);         // the choice has risen, the wave has filled its trail

    for (auto _ : state) Frame(bench.session());
    state.counters["draw_calls"] = Renderer::shared().lastFrameStats().drawCalls;
    state.counters["quads"] = Renderer::shared().lastFrameStats().quads;
    state.counters["phase"] = dialog->GetPhase();
    bench.stop();
}
BENCHMARK(BM_CollectionDialog)->Unit(benchmark::kMillisecond)->MinTime(2.0);
