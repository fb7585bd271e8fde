// bench_store_play.cpp - how long the main thread waits for the save store
// over a whole recorded game played on a real disk.
//
// The game runs headless (without drawing: the store sees the same play) on
// a data folder in $BF_BENCH_DIR, else in the current folder (the build tree,
// on disk, where /tmp may be memory), and plays bench/store_play.script:
// lending, collecting and threatening, two trips to the background (which
// make backups) and the scene changes between (which move the log into the
// main file). Every wait of the main thread inside the store's flush() and
// quietPoint() is timed by the store itself; the bench reports the longest
// (the budget is 2 ms, a frame's share) and the longest that was one commit
// alone, the mean, their number and how many were over 2 ms (per play), and
// the commits made. Run it pinned to two cores to compare with earlier figures:
//   LP_NUM_THREADS=2 taskset -c 0,1 build-test/brassfern_bench --benchmark_filter=StorePlay
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/automation/session.h"
#include "engine/platform/backend.h"
#include "engine/store/store.h"

using namespace bf;

namespace {

constexpr int64_t kRecordedClock = 1800000000;
constexpr uint32_t kRecordedSeed = 7;

std::vector<std::string> ScriptLines() {
    const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "store_play.script";
    std::vector<std::string> lines;
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

void BM_StorePlayRecordedGameOnDisk(benchmark::State& state) {
    const std::vector<std::string> lines = ScriptLines();
    if (lines.empty()) {
        state.SkipWithError("bench/store_play.script is missing");
        return;
    }
    const char* env = getenv("BF_BENCH_DIR");
    const std::filesystem::path root = env && *env ? std::filesystem::path(env) : std::filesystem::current_path();
    const std::filesystem::path dir = root / ("bf-bench-store-play-" + std::to_string(::getpid()));
    double longest = 0, longestCommit = 0, total = 0;
    long long waits = 0, overBudget = 0, commits = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        AppDelegate app;
        SessionOptions o;
        o.headless = true;
        o.noDraw = true;
        o.dataDir = dir.string();
        o.haveClock = true;
        o.clock = kRecordedClock;
        o.haveSeed = true;
        o.seed = kRecordedSeed;
        Session session(app, o, CreateNullBackend());
        std::string error;
        if (!session.start(&error)) {
            state.SkipWithError(("the game did not start: " + error).c_str());
            return;
        }
        Store::shared().resetWaits();
        const long long commitsBefore = Store::commitsMade();
        for (const std::string& line : lines) {
            if (!session.execute(line, &error)) {
                state.SkipWithError(("the script stopped at '" + line + "': " + error).c_str());
                session.shutdown();
                return;
            }
        }
        const Store::Waits& w = Store::shared().waits();
        longest = std::max(longest, w.longestSeconds);
        longestCommit = std::max(longestCommit, w.longestCommitSeconds);
        total += w.totalSeconds;
        waits += w.count;
        overBudget += w.overBudget;
        commits += Store::commitsMade() - commitsBefore;
        session.shutdown();
    }
    std::filesystem::remove_all(dir);
    state.counters["longest_wait_ms"] = longest * 1e3;
    state.counters["longest_commit_ms"] = longestCommit * 1e3;
    state.counters["mean_wait_us"] = waits > 0 ? total / double(waits) * 1e6 : 0;
    state.counters["waits"] = double(waits) / double(state.iterations());
    state.counters["over_2ms"] = double(overBudget) / double(state.iterations());
    state.counters["commits"] = double(commits) / double(state.iterations());
}

BENCHMARK(BM_StorePlayRecordedGameOnDisk)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
