// window_manager_x11.cpp - whether a window manager runs on the X server of
// an SDL window. Fullscreen on X is asked of the window manager; with none
// (a bare X server, a kiosk) nobody answers, and the backend makes the window
// cover the display itself. Apart from backend_sdl.cpp because Xlib's macros
// (None, Bool, Status) clash with ordinary names.
// Our header first: Xlib's macros must not reach it.
#include "engine/platform/backend_internal.h"
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

namespace bf {

bool HasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Not X (Wayland, say): the compositor always handles fullscreen.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // An EWMH window manager names its check window on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &value);
    const bool found = status == Success && value && count == 1;
    if (value) XFree(value);
    return found;
}

}  // namespace bf
