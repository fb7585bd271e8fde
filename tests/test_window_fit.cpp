// The desktop window's first size and place, as arithmetic on the displays'
// usable areas: a portrait 9:16 window that fits, and a remembered window
// kept only while it still fits a connected display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/window_fit.h"

using bf::FitWindow;
using bf::WindowRect;

namespace {

WindowRect Rect(int x, int y, int w, int h) {
    WindowRect r;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    return r;
}

bool Inside(const WindowRect& in, const WindowRect& area) {
    return in.x >= area.x && in.y >= area.y && in.x + in.w <= area.x + area.w && in.y + in.h <= area.y + area.h;
}

}  // namespace

TEST(WindowFit, NewWindowIsNineBySixteenInsideTheUsableAreaAndNoLargerThanTheDesign) {
    struct Case {
        const char* what;
        WindowRect display;  // usable area
        WindowRect expected;
    } cases[] = {
        // 90% of 1040 (a 1080 display less a 40-pixel panel) is 936.
        {"1920x1080 with a panel", Rect(0, 40, 1920, 1040), Rect(697, 92, 526, 936)},
        {"1920x1080 whole", Rect(0, 0, 1920, 1080), Rect(687, 54, 546, 972)},
        {"1366x768 laptop", Rect(0, 0, 1366, 738), Rect(496, 37, 373, 664)},
        // Large displays keep the design size (pictures stay sharp).
        {"3840x2160", Rect(0, 0, 3840, 2110), Rect(1600, 487, 639, 1136)},
        {"portrait 1080x1920", Rect(0, 0, 1080, 1880), Rect(220, 372, 639, 1136)},
        // Narrower than 9:16: the width limits.
        {"narrow strip 400x1000", Rect(0, 0, 400, 1000), Rect(20, 180, 360, 640)},
        {"second display to the left", Rect(-1280, 0, 1280, 1024), Rect(-899, 51, 518, 921)},
    };
    for (const Case& c : cases) {
        const WindowRect got = bf::NewWindowOn(c.display);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_EQ(got.w, c.expected.w) << c.what;
        EXPECT_EQ(got.h, c.expected.h) << c.what;
        EXPECT_TRUE(Inside(got, c.display)) << c.what;
        // 9:16 to the pixel: the width is the height's 9/16, rounded down.
        EXPECT_LE(std::abs(got.w * 16 - got.h * 9), 16) << c.what;
        // Without a remembered window, FitWindow opens the same on the first display.
        const WindowRect fitted = FitWindow({c.display, Rect(5000, 0, 800, 600)}, nullptr);
        EXPECT_EQ(fitted.h, got.h) << c.what;
        EXPECT_EQ(fitted.x, got.x) << c.what;
    }
}

TEST(WindowFit, RememberedWindowIsKeptOnlyWhileItFitsAConnectedDisplay) {
    const WindowRect hd = Rect(0, 0, 1920, 1040);
    const WindowRect laptop = Rect(0, 0, 1366, 738);
    const WindowRect rightOfHd = Rect(1920, 0, 1280, 1024);
    struct Case {
        const char* what;
        std::vector<WindowRect> displays;
        WindowRect remembered;
        WindowRect expected;
    } cases[] = {
        {"inside the display: kept", {hd}, Rect(100, 50, 500, 900), Rect(100, 50, 500, 900)},
        {"on the second display: kept", {hd, rightOfHd}, Rect(2200, 40, 540, 960), Rect(2200, 40, 540, 960)},
        // The second display is gone: the window would be off every display.
        {"off every display", {hd}, Rect(2200, 40, 540, 960), bf::NewWindowOn(hd)},
        {"far off to the left", {hd}, Rect(-5000, -3000, 540, 960), bf::NewWindowOn(hd)},
        // The big display was swapped for a laptop: 1136 pixels no longer fit.
        {"taller than the display now", {laptop}, Rect(0, 0, 640, 1136), bf::NewWindowOn(laptop)},
        // Partly off the edge: the size still fits, the window moves back on.
        {"sticking out below", {hd}, Rect(300, 600, 500, 900), Rect(300, 140, 500, 900)},
        {"sticking out to the left", {hd}, Rect(-100, 10, 500, 900), Rect(0, 10, 500, 900)},
        // Straddling two displays: it goes to the one it covers most.
        {"across two displays", {hd, rightOfHd}, Rect(1800, 20, 500, 900), Rect(1920, 20, 500, 900)},
    };
    for (const Case& c : cases) {
        const WindowRect got = FitWindow(c.displays, &c.remembered);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_EQ(got.w, c.expected.w) << c.what;
        EXPECT_EQ(got.h, c.expected.h) << c.what;
        bool onSome = false;
        for (const WindowRect& d : c.displays) onSome = onSome || Inside(got, d);
        EXPECT_TRUE(onSome) << c.what;
    }
}
