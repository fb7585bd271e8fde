// window_fit.cpp - the arithmetic of a desktop window's first size and place.
#include "engine/platform/window_fit.h"

#include <algorithm>

#include "engine/core/design_size.h"

namespace bf {

namespace {

// Area two rectangles share; 0 when they do not meet.
long long OverlapArea(const WindowRect& a, const WindowRect& b) {
    const long long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

WindowRect NewWindowOn(const WindowRect& display) {
    const int maxH = display.h * kNewWindowShareOfDisplayPercent / 100;
    const int maxW = display.w * kNewWindowShareOfDisplayPercent / 100;
    int h = std::min(int(kDesignHeight), maxH);
    int w = h * kWindowAspectWide / kWindowAspectHigh;
    if (w > maxW) {
        // A display narrower than 9:16 (a tall one turned sideways): the width limits.
        w = maxW;
        h = w * kWindowAspectHigh / kWindowAspectWide;
    }
    WindowRect r;
    r.w = std::max(w, 1);
    r.h = std::max(h, 1);
    r.x = display.x + (display.w - r.w) / 2;
    r.y = display.y + (display.h - r.h) / 2;
    return r;
}

WindowRect FitWindow(const std::vector<WindowRect>& displays, const WindowRect* remembered) {
    if (displays.empty()) return remembered ? *remembered : WindowRect();
    if (remembered) {
        const WindowRect* best = nullptr;
        long long bestArea = 0;
        for (const WindowRect& d : displays) {
            const long long area = OverlapArea(*remembered, d);
            if (area > bestArea) {
                bestArea = area;
                best = &d;
            }
        }
        if (best && remembered->w <= best->w && remembered->h <= best->h) {
            // Still fits: keep the size, pull it wholly onto that display.
            WindowRect r = *remembered;
            r.x = std::clamp(r.x, best->x, best->x + best->w - r.w);
            r.y = std::clamp(r.y, best->y, best->y + best->h - r.h);
            return r;
        }
    }
    return NewWindowOn(displays.front());
}

}  // namespace bf
