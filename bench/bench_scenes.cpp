// bench_scenes.cpp - one frame of each busy scene of the real game, headless
// at 640 x 1136: the office, the loan offer over it, the town with 50 walkers
// whose clocks run and one coin burst in flight, and the collection dialog
// with its pulse wave over the town.
//
// Every benchmark reports, per frame: the main thread's CPU time (median and
// 90th percentile, in ms, update and draw and GL finished), the draw calls,
// quads and vertices of the last frame, the overdraw (estimated fragments
// divided by the screen's pixels), its blended part and what was left out
// under opaque pictures drawn later (not part of the overdraw), the heap allocations
// (mean over the timed frames and the most in one frame), and the resident
// memory at the end and how much it grew over the timed frames (MB).
// Run it pinned to two cores to compare with earlier figures:
//   LP_NUM_THREADS=2 taskset -c 0,1 build-test/brassfern_bench --benchmark_filter=Scene
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/automation/session.h"
#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/store/store.h"
#include "lending/LoanSelect.h"
#include "lending/ThreatenEvent.h"
#include "lending/TownHuman.h"
#include "lending/TownScene.h"
#include "memory_probe.h"
#include "office/OfficeScene.h"
#include "state/DebtorData.h"
#include "state/SaveData.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {

constexpr int64_t kNow = 1800000000;
constexpr double kBytesPerMB = 1024.0 * 1024.0;

// A headless game on a temporary store with a full ledger.
class GameBench {
public:
    bool start(std::string* error) {
        dir_ = std::filesystem::temp_directory_path() / ("bf-bench-scene-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Store& s = Store::shared();
        s.open((dir_ / kStoreFileName).string());
        s.setInt("KEY_TUTORIAL_STATE", 10);
        s.setInt("KEY_MONEY_ABOVE", 50);
        s.setInt("KEY_MONEY_BELOW", 0);
        s.setInt("KEY_MAP_LEVEL0", 1);
        s.setBool("ReviewPopupFinished", true);  // the review request answered: the office stays idle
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
        return true;
    }

    bool showOffice() {
        Director::shared().replaceScene(OfficeScene::createScene());
        session_->frames(3);
        return office() != nullptr;
    }
    bool showTown() {
        Director::shared().replaceScene(TownScene::createScene());
        session_->frames(3);
        return town() != nullptr;
    }

    void stop() {
        if (session_) session_->shutdown();
        session_.reset();
        std::filesystem::remove_all(dir_);
    }

    template <class T>
    T* first(const char* type) {
        auto nodes = session_->findNodesOfType(type);
        return nodes.empty() ? nullptr : static_cast<T*>(nodes[0]);
    }
    OfficeScene* office() { return first<OfficeScene>("OfficeScene"); }
    TownScene* town() { return first<TownScene>("TownScene"); }
    Session& session() { return *session_; }

private:
    AppDelegate app_;
    std::filesystem::path dir_;
    std::unique_ptr<Session> session_;
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Times frames of whatever the bench shows and reports the counters above.
void MeasureFrames(benchmark::State& state, Session& session) {
    std::vector<double> cpuMs;
    int64_t allocations = 0, mostAllocations = 0;
    const int64_t residentBefore = bf_probe::ResidentBytes();
    for (auto _ : state) {
        const double cpu = ThreadCpuSeconds();
        const int64_t before = bf_probe::AllocationCount();
        session.frame();
        const int64_t made = bf_probe::AllocationCount() - before;
        Renderer::shared().finish();
        cpuMs.push_back((ThreadCpuSeconds() - cpu) * 1e3);
        allocations += made;
        mostAllocations = std::max(mostAllocations, made);
    }
    const RenderStats& r = Renderer::shared().lastFrameStats();
    const double screen = r.screenPixels > 0 ? r.screenPixels : 1;
    state.counters["cpu_ms_p50"] = Percentile(cpuMs, 0.5);
    state.counters["cpu_ms_p90"] = Percentile(cpuMs, 0.9);
    state.counters["draw_calls"] = r.drawCalls;
    state.counters["quads"] = r.quads;
    state.counters["vertices"] = r.vertices;
    state.counters["overdraw"] = r.pixels / screen;
    state.counters["blended"] = r.blendedPixels / screen;
    state.counters["occluded"] = r.occludedPixels / screen;
    state.counters["allocs"] = cpuMs.empty() ? 0 : double(allocations) / double(cpuMs.size());
    state.counters["allocs_max"] = double(mostAllocations);
    const int64_t resident = bf_probe::ResidentBytes();
    state.counters["rss_mb"] = double(resident) / kBytesPerMB;
    state.counters["rss_growth_mb"] = double(resident - residentBefore) / kBytesPerMB;
}

// Starts the bench or marks the benchmark skipped; false when skipped.
bool Start(benchmark::State& state, GameBench& bench, bool town) {
    std::string error;
    if (!bench.start(&error) || !(town ? bench.showTown() : bench.showOffice())) {
        state.SkipWithError(("cannot start the game: " + error).c_str());
        bench.stop();
        return false;
    }
    return true;
}

}  // namespace

// The office, idle.
static void BM_SceneOffice(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, false)) return;
    bench.session().frames(60);
    MeasureFrames(state, bench.session());
    bench.stop();
}
BENCHMARK(BM_SceneOffice)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The loan offer over the office, its buttons risen.
static void BM_SceneLoanOffer(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, false)) return;
    LoanSelect* loan = LoanSelect::create(bench.office()->GetHud(), 0);
    bench.office()->addChild(loan, 5);
    bench.session().frames(70);
    bench.session().tap(Vec2(0, -200));  // the whole request at once
    bench.session().frames(60);
    MeasureFrames(state, bench.session());
    state.counters["revealed"] = loan->isButtonsRevealed() ? 1 : 0;
    bench.stop();
}
BENCHMARK(BM_SceneLoanOffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 50 walkers with running clocks, after one debtor has paid (its 20 coins stay).
static void BM_SceneTownFiftyWalkers(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, true)) return;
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
    bench.session().frames(10);
    MeasureFrames(state, bench.session());
    bench.stop();
}
BENCHMARK(BM_SceneTownFiftyWalkers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The collection dialog at its choice, pulse wave running, over the town.
static void BM_SceneCollectionDialog(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, true)) return;
    UILayer* hud = bench.town()->GetHud();
    ThreatenEvent* dialog = ThreatenEvent::create(100000, 0, hud);
    hud->addChild(dialog, 5);
    bench.session().frames(60);
    bench.session().tap(Vec2(0, 0));  // past the letters
    bench.session().frames(30);
    bench.session().tap(Vec2(0, -190));  // the whole excuse at once
    bench.session().frames(120);         // the choice has risen, the wave has filled its trail
    MeasureFrames(state, bench.session());
    state.counters["phase"] = dialog->GetPhase();
    bench.stop();
}
BENCHMARK(BM_SceneCollectionDialog)->Unit(benchmark::kMillisecond)->MinTime(2.0);
