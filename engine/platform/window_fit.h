// window_fit.h - where a desktop window opens and how big it is, as plain
// arithmetic on the usable areas of the connected displays (the desktop
// minus its panels and docks), so it can be tested without a display.
//
// Promises: a new window is portrait 9:16, as large as fits in the usable
// area of the first display with room left for the window's frame, never
// larger than the design size, and centred there. A size and place
// remembered from the last run are kept only while they still fit a
// connected display: a window that would now lie off every display, or be
// larger than the display it is on, opens at the new-window size instead.
#pragma once

#include <vector>

namespace bf {

// A rectangle in desktop pixels, origin top-left.
struct WindowRect {
    int x = 0, y = 0;
    int w = 0, h = 0;
};

// Share of the usable height a new window takes, in hundredths: the rest is
// room for the title bar and the frame, which the window's size leaves out.
constexpr int kNewWindowShareOfDisplayPercent = 90;
// The window's aspect: portrait 9:16.
constexpr int kWindowAspectWide = 9;
constexpr int kWindowAspectHigh = 16;

// The new-window size and place on `display` (its usable area).
WindowRect NewWindowOn(const WindowRect& display);

// The window to open on `displays` (at least one): `remembered` (when given)
// if it still fits a display, moved inside the display it overlaps most when
// it sticks out; otherwise a new window on the first display.
WindowRect FitWindow(const std::vector<WindowRect>& displays, const WindowRect* remembered);

}  // namespace bf
