// bench_store.cpp - cost of one save-store write with flush.
//
// While the HUD counts money up it writes the two money entries and flushes
// every frame, so one setInt + setInt + flush must stay far below a frame.
// The loop times every iteration itself and reports, in microseconds, the
// 50th and 99th percentiles and the worst, plus how many took over a
// millisecond. The store file lives in $BF_BENCH_DIR, else in a fresh folder
// under /tmp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/store.h"

namespace {

// Keys a played-in save holds besides the money, so the table is not trivially small.
constexpr int kBackgroundEntries = 300;

double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

void BM_StoreTwoIntsAndFlush(benchmark::State& state) {
    std::string dir;
    const char* env = getenv("BF_BENCH_DIR");
    if (env && *env) {
        dir = env;
    } else {
        char pattern[] = "/tmp/bf-bench-store-XXXXXX";
        if (!mkdtemp(pattern)) {
            state.SkipWithError("cannot make a temporary folder");
            return;
        }
        dir = pattern;
    }
    std::string path = dir + "/bench-store.db";
    std::filesystem::remove(path);

    bf::Store store;
    if (!store.open(path)) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (int i = 0; i < kBackgroundEntries; ++i) store.setInt("KEY_BORROWD_TIME" + std::to_string(i), i);
    store.flush();

    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(state.max_iterations));
    long long money = 1'000'000;
    for (auto _ : state) {
        money += 1234;  // both halves change, as in the worst frame of a count-up
        auto start = std::chrono::steady_clock::now();
        store.setInt("KEY_MONEY_ABOVE", static_cast<int>(money / 100000));
        store.setInt("KEY_MONEY_BELOW", static_cast<int>(money % 100000 + (money & 1)));
        store.flush();
        auto end = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
    }

    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["max_us"] = micros.empty() ? 0 : micros.back();
    // Writes slower than a millisecond: the WAL checkpoints, which sync the file.
    state.counters["over_1ms"] =
        static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
    store.close();
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    if (!env || !*env) std::filesystem::remove_all(dir);
}

BENCHMARK(BM_StoreTwoIntsAndFlush)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
