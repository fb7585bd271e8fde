// What a frame may cost besides time: a steady frame of the town makes no
// heap allocation, resident memory stays flat over headless frames, and the
// automation's no-draw mode, its frame counters and its stop signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <string>

#include "engine/automation/dumps.h"
#include "engine/core/clock.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/store/store.h"
#include "memory_probe.h"
#include "office_fixture.h"
#include "scratch_dir.h"
#include "town_fixture.h"

namespace {

// Resident memory a run of headless frames may gain (it grew by about
// 0.6 MB a frame when frames were never handed to the driver).
constexpr int64_t kMaxResidentGrowthBytes = 32ll * 1024 * 1024;
constexpr int kFramesForMemory = 600;

}  // namespace

class FrameBudgetTown : public TownTest {};

// Walkers whose clocks run, seen over two seconds: frames in which no walker
// starts a new leg (a new move action) or changes state allocate nothing.
TEST_F(FrameBudgetTown, SteadyFramesAllocateNothing) {
    std::vector<Loan> loans;
    for (int slot = 0; slot < 5; ++slot) loans.push_back({slot, 10 + slot, 100000, slot});
    prepareTown(loans);
    enterTown(/*useGL=*/true);
    frames(120);  // walkers on their way, labels and batches at full size
    int steady = 0, allocating = 0;
    int64_t most = 0;
    for (int i = 0; i < 120; ++i) {
        const int64_t before = bf_probe::AllocationCount();
        session().frame();
        const int64_t made = bf_probe::AllocationCount() - before;
        if (made == 0)
            ++steady;
        else
            ++allocating;
        most = std::max(most, made);
    }
    // Five walkers start a leg every 3 to 8 seconds each: a few frames of
    // two seconds may allocate for that, every other frame must not.
    EXPECT_GE(steady, 110) << allocating << " of 120 frames allocated, at most " << most;
    EXPECT_GT(bf::Renderer::shared().lastFrameStats().drawCalls, 0);
}

class FrameBudgetOffice : public OfficeTest {};

TEST_F(FrameBudgetOffice, ResidentMemoryStaysFlatOverHeadlessFrames) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in its quarantine, so resident memory grows by design";
#endif
    enterOffice(1000000, 10, /*useGL=*/true);
    frames(120);
    const int64_t before = bf_probe::ResidentBytes();
    ASSERT_GT(before, 0) << "no /proc/self/statm";
    frames(kFramesForMemory);
    const int64_t grown = bf_probe::ResidentBytes() - before;
    EXPECT_LT(grown, kMaxResidentGrowthBytes) << grown / 1024 << " KB more after " << kFramesForMemory << " frames";
}

TEST_F(FrameBudgetOffice, DrawOffRunsTheGameAndStatsAndScreenshotsStillDraw) {
    enterOffice(1000000, 10, /*useGL=*/true);
    run("dump stats");
    EXPECT_NE(lastDump().find("\"drawing\":true"), std::string::npos) << lastDump();
    for (const char* field :
         {"\"drawCalls\":", "\"quads\":", "\"vertices\":", "\"pixels\":", "\"blendedPixels\":",
          "\"screenPixels\":727040", "\"overdraw\":", "\"blendedOverdraw\":", "\"occluders\":", "\"occludedPixels\":",
          "\"stateChanges\":", "\"bufferUploads\":", "\"bufferBytes\":", "\"textureUploads\":"})
        EXPECT_NE(lastDump().find(field), std::string::npos) << field << " in " << lastDump();
    const bf::RenderStats& r = bf::Renderer::shared().lastFrameStats();
    EXPECT_EQ(r.bufferUploads, 2 * r.drawCalls) << "each draw call uploads its vertices and indices";
    EXPECT_GT(r.stateChanges, 0);

    run("draw off");
    const unsigned framesBefore = bf::Director::shared().getTotalFrames();
    const int64_t clockBefore = bf::clock::now();
    bf::Renderer::shared().beginFrame(640, 1136, bf::Rect(0, 0, 640, 1136), bf::Size(640, 1136), bf::Color4F());
    bf::Renderer::shared().endFrame();  // an empty frame: nothing drawn since
    run("wait 2");
    EXPECT_EQ(bf::Director::shared().getTotalFrames(), framesBefore + 120) << "frames still run";
    EXPECT_EQ(bf::clock::now(), clockBefore + 2) << "the wall clock moves with them";
    EXPECT_EQ(bf::Renderer::shared().lastFrameStats().drawCalls, 0) << "but nothing is drawn";
    run("dump stats");  // draws the scene to measure it
    EXPECT_NE(lastDump().find("\"drawing\":false"), std::string::npos) << lastDump();
    EXPECT_GT(bf::Renderer::shared().lastFrameStats().drawCalls, 0);
    ScratchDir shots("no-draw");
    run("screenshot " + (shots.path() / "office.png").string());
    EXPECT_TRUE(std::filesystem::exists(shots.path() / "office.png"));
    run("draw on");
    EXPECT_TRUE(bf::Director::shared().isDrawing());
    EXPECT_EQ(runExpectingError("draw sideways"), "draw wants on or off");
}

// The program as a bot runs it: --no-draw, and a stop signal in a long wait.
namespace {

std::string Exe() { return std::string(BF_BINARY_DIR) + "/brassfern"; }

// Starts the game on a script read from a pipe; *in is the pipe's write end,
// *out the read end of its standard output.
pid_t StartGame(const std::vector<std::string>& args, int* in, int* out) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        std::string exe = Exe();
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    *in = toChild[1];
    *out = fromChild[0];
    return pid;
}

void Send(int fd, const std::string& text) { ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size())); }

// Reads standard output until `marker` has come.
bool ReadUntil(int fd, const std::string& marker, std::string* seen) {
    char buf[4096];
    while (seen->find(marker) == std::string::npos) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen->append(buf, size_t(n));
    }
    return true;
}

}  // namespace

TEST(FrameBudgetProgram, NoDrawNeedsHeadless) {
    const std::string cmd = "SDL_AUDIODRIVER=dummy " + Exe() + " --no-draw 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(out.find("--no-draw needs --headless"), std::string::npos) << out;
}

// SIGTERM in the middle of a ten-minute wait stops the run at the next frame,
// through the background hook: the saved background time is the moment of
// the signal, long before the wait would have ended.
TEST(FrameBudgetProgram, StopSignalEndsALongWaitAtTheNextFrame) {
    ScratchDir scratch("stop-signal");
    const std::string data = (scratch.path() / "data").string();
    constexpr int64_t kStart = 1800000000;
    int in = -1, out = -1;
    const pid_t pid = StartGame(
        {"--headless", "--no-draw", "--data-dir", data, "--clock", std::to_string(kStart), "--script", "-"}, &in, &out);
    ASSERT_GT(pid, 0);
    Send(in, "set KEY_TUTORIAL_STATE int 10\nset KEY_MAP_LEVEL0 int 1\nrestart\nframes 300\ndump stats\n");
    std::string seen;
    ASSERT_TRUE(ReadUntil(out, "\"drawCalls\"", &seen)) << seen;
    Send(in, "wait 600\n");
    // Standard input stays open: only the signal can end the run early.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(in);
    close(out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    bf::Store store;
    ASSERT_TRUE(store.open(data + "/" + bf::kStoreFileName));
    const int background = store.getInt("KEY_BACKGROUND", 0);
    EXPECT_GE(background, kStart);
    EXPECT_LT(background, kStart + 600) << "the whole wait ran";
    store.close();
}
