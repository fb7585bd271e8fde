// bench_scenes.cpp - one frame of each scene of the real game, headless at
// 640 x 1136: the office, the loan offer over it, the town with 50 walkers
// whose clocks run and one coin burst in flight, the collection dialog with
// its pulse wave over the town, a story chapter, the tutorial overlay of the
// PC lesson, the territory list, the album in the middle of a page turn and
// the settings sheet.
//
// Every benchmark reports, per frame: the main thread's CPU time and the
// whole process's (the rasteriser's threads too), median and 90th
// percentile in ms, update and draw and GL finished; the draw calls, quads
// and vertices of the last frame, the overdraw (estimated fragments divided
// by the screen's pixels), its blended part and what was left out under
// opaque pictures drawn later (not part of the overdraw), the heap
// allocations (mean over the timed frames and the most in one frame), and
// the resident memory at the end and how much it grew over the timed frames
// (MB).
//
// The floor is measured in the same run, frame for frame between the
// scene's frames, so that a loaded machine slows both alike: a bare clear,
// the clear and one full-screen opaque picture, the clear and one
// full-screen blended picture (floor_clear_ms, floor_opaque_ms,
// floor_blended_ms, process CPU). floor_ms is what the scene's fill would
// cost at that floor: the clear plus each full screen of opaque and of
// blended fill at the price of the floor's, and vs_floor the scene's process
// CPU divided by it.
//
// With BF_BENCH_SHOTS=DIR each benchmark writes the frame it starts timing
// from as DIR/<scene>.png (to compare pictures before and after a change).
// Run it pinned to two cores to compare with earlier figures:
//   LP_NUM_THREADS=2 taskset -c 0,1 build-test/brassfern_bench --benchmark_filter=Scene
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "album/CustomerListLayer.h"
#include "app/AppDelegate.h"
#include "engine/audio/audio.h"
#include "engine/automation/session.h"
#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/grid.h"
#include "engine/scene/node.h"
#include "engine/store/store.h"
#include "lending/LoanSelect.h"
#include "lending/ThreatenEvent.h"
#include "lending/TownHuman.h"
#include "lending/TownScene.h"
#include "memory_probe.h"
#include "office/OfficeScene.h"
#include "sdl_replay.h"
#include "state/DebtorData.h"
#include "state/SaveData.h"
#include "state/TutorialType.h"
#include "story/StoryScene.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {

constexpr int64_t kNow = 1800000000;
constexpr double kBytesPerMB = 1024.0 * 1024.0;
constexpr int kScreenWidth = 640, kScreenHeight = 1136;
// Frames timed per scene (each with three floor frames and a replay).
constexpr int kTimedFrames = 300;

// A headless game on a temporary store with a full ledger, at the tutorial
// state given (finished unless told otherwise).
class GameBench {
public:
    bool start(std::string* error, int tutorialState = TUTORIAL_FINISHED) {
        dir_ = std::filesystem::temp_directory_path() / ("bf-bench-scene-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Store& s = Store::shared();
        s.open((dir_ / kStoreFileName).string());
        s.setInt("KEY_TUTORIAL_STATE", tutorialState);
        s.setInt("KEY_MONEY_ABOVE", 50);
        s.setInt("KEY_MONEY_BELOW", 0);
        s.setInt("KEY_MAP_LEVEL0", 1);
        s.setBool("ReviewPopupFinished", true);     // the review request answered: the office stays idle
        s.setBool("KEY_TUTORIAL_MAP_LIST", false);  // the lists' one-time explanations seen
        s.setBool("TUTORIAL_CUSTOMER_LIST", false);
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
        o.width = kScreenWidth;
        o.height = kScreenHeight;
        session_ = std::make_unique<Session>(app_, o, CreateSdlBackend());
        if (!session_->start(error)) return false;
        // The game's models outlive a session: tell them the state stored.
        Singleton<SaveData>::GetInstance()->SetTutorialType(TUTORIAL_TYPE(tutorialState));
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

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The floor: frames that only clear, or clear and fill the screen once with
// one picture, opaque or blended, through the same renderer.
class Floor {
public:
    enum Kind { kClear, kOpaque, kBlended, kKinds };

    Floor() {
        std::vector<uint8_t> px(size_t(kScreenWidth) * kScreenHeight * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            const size_t p = i / 4;
            px[i] = uint8_t(p % 251), px[i + 1] = uint8_t(p / kScreenWidth), px[i + 2] = 90, px[i + 3] = 255;
        }
        picture_ = Texture2D::createWithPixels(px.data(), kScreenWidth, kScreenHeight);
    }

    // Draws one floor frame and returns its process CPU in ms (GL finished).
    double frame(Kind kind) {
        Renderer& r = Renderer::shared();
        const bool depth = r.depthTest();
        if (depth) r.setDepthTest(false);
        const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        r.beginFrame(kScreenWidth, kScreenHeight, Rect(0, 0, kScreenWidth, kScreenHeight),
                     Size(kScreenWidth, kScreenHeight), Color4F(0.2f, 0.2f, 0.2f, 1));
        if (kind != kClear) {
            // Vertex alpha below 255 makes the blended one blend.
            const uint8_t a = kind == kOpaque ? 255 : 254;
            Vertex v;
            v.r = v.g = v.b = v.a = a;
            Quad q{v, v, v, v};
            q.tl.y = q.tr.y = kScreenHeight, q.tr.x = q.br.x = kScreenWidth;
            q.bl.v = q.br.v = 1, q.tr.u = q.br.u = 1;
            r.drawQuads(picture_.get(), &q, 1, BlendFunc::premultiplied());
        }
        r.endFrame();
        r.finish();
        const double ms = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start) * 1e3;
        if (depth) r.setDepthTest(true);
        return ms;
    }

private:
    RefPtr<Texture2D> picture_;
};

// Writes the frame as BF_BENCH_SHOTS/<name>.png when that is set.
void WriteShot(Session& session, const char* name) {
    const char* dir = std::getenv("BF_BENCH_SHOTS");
    if (!dir || !*dir) return;
    std::string error;
    if (!session.screenshot(std::string(dir) + "/" + name + ".png", &error))
        fprintf(stderr, "bench: %s\n", error.c_str());
}

// Times frames of whatever the bench shows, each followed by the three floor
// frames, and reports the counters above. `everyFrame` runs before each of
// the scene's frames (to keep a page turning, say).
void MeasureFrames(benchmark::State& state, Session& session, const char* name,
                   const std::function<void()>& everyFrame = nullptr) {
    // Sound plays on a thread of its own by the wall clock: silent, the
    // process's CPU is the frame's.
    Audio::shared().pauseMusic();
    Audio::shared().stopAllEffects();
    WriteShot(session, name);
    Floor floor;
    // The frame to replay through SDL_Renderer: the one before the timed ones.
    FrameCapture capture;
    Renderer::shared().captureNextFrame(&capture);
    session.frame();
    Renderer::shared().finish();
    // Our memory, before the replay adds a second renderer and its textures.
    const int64_t ours = bf_probe::ResidentBytes();
    SdlReplay replay;
    std::string error;
    const bool replaying = replay.prepare(capture, &error);
    if (!replaying) fprintf(stderr, "bench: no replay: %s\n", error.c_str());
    std::vector<double> cpuMs, processMs, floorMs[Floor::kKinds], replayMs;
    int64_t allocations = 0, mostAllocations = 0;
    RenderStats r;
    const int64_t residentBefore = bf_probe::ResidentBytes();
    for (auto _ : state) {
        if (everyFrame) everyFrame();
        const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const int64_t before = bf_probe::AllocationCount();
        session.frame();
        const int64_t made = bf_probe::AllocationCount() - before;
        Renderer::shared().finish();
        cpuMs.push_back((CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu) * 1e3);
        processMs.push_back((CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) * 1e3);
        allocations += made;
        mostAllocations = std::max(mostAllocations, made);
        r = Renderer::shared().lastFrameStats();
        state.PauseTiming();
        for (int k = 0; k < Floor::kKinds; ++k) floorMs[k].push_back(floor.frame(Floor::Kind(k)));
        if (replaying) {
            const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            replay.draw();
            replayMs.push_back((CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start) * 1e3);
        }
        state.ResumeTiming();
    }
    const double screen = r.screenPixels > 0 ? r.screenPixels : 1;
    const double overdraw = r.pixels / screen, blended = r.blendedPixels / screen;
    state.counters["cpu_ms_p50"] = Percentile(cpuMs, 0.5);
    state.counters["cpu_ms_p90"] = Percentile(cpuMs, 0.9);
    state.counters["process_ms_p50"] = Percentile(processMs, 0.5);
    state.counters["process_ms_p90"] = Percentile(processMs, 0.9);
    state.counters["draw_calls"] = r.drawCalls;
    state.counters["quads"] = r.quads;
    state.counters["vertices"] = r.vertices;
    state.counters["overdraw"] = overdraw;
    state.counters["blended"] = blended;
    state.counters["occluded"] = r.occludedPixels / screen;
    state.counters["state_changes"] = r.stateChanges;
    state.counters["buffer_uploads"] = r.bufferUploads;
    state.counters["texture_uploads"] = r.textureUploads;
    state.counters["allocs"] = cpuMs.empty() ? 0 : double(allocations) / double(cpuMs.size());
    state.counters["allocs_max"] = double(mostAllocations);
    const int64_t resident = bf_probe::ResidentBytes();
    state.counters["rss_mb"] = double(ours) / kBytesPerMB;
    state.counters["rss_growth_mb"] = double(resident - residentBefore) / kBytesPerMB;
    // The floor at this overdraw: the clear, and each full screen of fill at
    // what the floor's full-screen picture adds to its clear.
    const double clear = Percentile(floorMs[Floor::kClear], 0.5);
    const double opaque = Percentile(floorMs[Floor::kOpaque], 0.5);
    const double blend = Percentile(floorMs[Floor::kBlended], 0.5);
    const double atOverdraw = clear + (overdraw - blended) * (opaque - clear) + blended * (blend - clear);
    state.counters["floor_clear_ms"] = clear;
    state.counters["floor_opaque_ms"] = opaque;
    state.counters["floor_blended_ms"] = blend;
    state.counters["floor_ms"] = atOverdraw;
    state.counters["vs_floor"] = atOverdraw > 0 ? Percentile(processMs, 0.5) / atOverdraw : 0;
    // The same frame through SDL_Renderer, and ours against it.
    const double sdl = Percentile(replayMs, 0.5);
    state.counters["sdl_replay_ms"] = sdl;
    state.counters["sdl_replay_calls"] = double(capture.commands.size());
    state.counters["vs_sdl_replay"] = sdl > 0 ? Percentile(processMs, 0.5) / sdl : 0;
}

// Starts the bench on the office (or the town) or marks the benchmark
// skipped; false when skipped.
bool Start(benchmark::State& state, GameBench& bench, bool town, int tutorialState = TUTORIAL_FINISHED) {
    std::string error;
    if (!bench.start(&error, tutorialState) || !(town ? bench.showTown() : bench.showOffice())) {
        state.SkipWithError(("cannot start the game: " + error).c_str());
        bench.stop();
        return false;
    }
    return true;
}

// The HUD footer's buttons, at 640 x 1136.
const Vec2 kTerritoryButton(-170, -406);
const Vec2 kSettingsButton(170, -406);
const Vec2 kAlbumButton(-170, -320);

}  // namespace

// The office, idle.
static void BM_SceneOffice(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, false)) return;
    bench.session().frames(60);
    MeasureFrames(state, bench.session(), "office");
    bench.stop();
}
BENCHMARK(BM_SceneOffice)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

// The loan offer over the office, its buttons risen.
static void BM_SceneLoanOffer(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, false)) return;
    LoanSelect* loan = LoanSelect::create(bench.office()->GetHud(), 0);
    bench.office()->addChild(loan, 5);
    bench.session().frames(70);
    bench.session().tap(Vec2(0, -200));  // the whole request at once
    bench.session().frames(60);
    MeasureFrames(state, bench.session(), "loan_offer");
    state.counters["revealed"] = loan->isButtonsRevealed() ? 1 : 0;
    bench.stop();
}
BENCHMARK(BM_SceneLoanOffer)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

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
    MeasureFrames(state, bench.session(), "town");
    bench.stop();
}
BENCHMARK(BM_SceneTownFiftyWalkers)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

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
    MeasureFrames(state, bench.session(), "collection_dialog");
    state.counters["phase"] = dialog->GetPhase();
    bench.stop();
}
BENCHMARK(BM_SceneCollectionDialog)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

// The opening chapter of the story, its text rolling over its first picture.
static void BM_SceneStory(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, false)) return;
    Director::shared().replaceScene(StoryScene::createScene(true, kStoryOpeningChapter));
    bench.session().frames(120);  // past the fade in
    MeasureFrames(state, bench.session(), "story");
    state.counters["story"] = bench.first<StoryScene>("StoryScene") ? 1 : 0;
    bench.stop();
}
BENCHMARK(BM_SceneStory)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

// The PC lesson's overlay over the office: the veil faded in, the secretary
// talking.
static void BM_SceneTutorialOverlay(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, false, TUTORIAL_PC)) return;
    bench.session().frames(240);  // the veil has faded in and the secretary come
    MeasureFrames(state, bench.session(), "tutorial_overlay");
    state.counters["overlay"] = bench.session().findNodesOfType("TutorialLayer").size();
    bench.stop();
}
BENCHMARK(BM_SceneTutorialOverlay)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

// The territory list over the office, slid in.
static void BM_SceneTerritoryList(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, false)) return;
    bench.session().frames(60);
    bench.session().tap(kTerritoryButton);
    bench.session().frames(60);
    MeasureFrames(state, bench.session(), "territory_list");
    state.counters["list"] = bench.session().findNodesOfType("MapListLayer").size();
    bench.stop();
}
BENCHMARK(BM_SceneTerritoryList)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

// The album over the office, its first page half turned (the turn held
// there, so that every timed frame draws the same turning page).
static void BM_SceneAlbumPageTurn(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, false)) return;
    bench.session().frames(60);
    bench.session().tap(kAlbumButton);
    bench.session().frames(120);  // the nine pages have flown in and unfolded
    auto* album = bench.first<CustomerListLayer>("CustomerListLayer");
    if (!album) {
        state.SkipWithError("the album did not open");
        bench.stop();
        return;
    }
    album->arrowRightButtonCallback();
    bench.session().frames(20);  // about half of the 0.7 s turn
    for (Node* n : bench.session().findNodesOfType("NodeGrid"))
        if (static_cast<NodeGrid*>(n)->isGridActive()) n->pause();
    MeasureFrames(state, bench.session(), "album_page_turn");
    int turning = 0;
    for (Node* n : bench.session().findNodesOfType("NodeGrid")) turning += static_cast<NodeGrid*>(n)->isGridActive();
    state.counters["turning"] = turning;
    bench.stop();
}
BENCHMARK(BM_SceneAlbumPageTurn)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

// The settings sheet over the office, risen.
static void BM_SceneSettingsSheet(benchmark::State& state) {
    GameBench bench;
    if (!Start(state, bench, false)) return;
    bench.session().frames(60);
    bench.session().tap(kSettingsButton);
    bench.session().frames(60);
    MeasureFrames(state, bench.session(), "settings_sheet");
    state.counters["sheet"] = bench.session().findNodesOfType("SettingLayer").size();
    bench.stop();
}
BENCHMARK(BM_SceneSettingsSheet)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);
