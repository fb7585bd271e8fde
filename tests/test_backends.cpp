// test_backends.cpp - the platform backends behind backend.h: the null
// backend's size, silence and clocks; the SDL backend's mapping of SDL's
// events to the engine's, and the web addresses it agrees to open.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/backend.h"
#include "gl_fixture.h"

using namespace bf;

namespace {

// The SDL backend, opened headless once for the suite (skipped without GL).
class SdlBackend : public gltest::GLTest {};

}  // namespace

TEST(NullBackend, HasNoGLButKeepsItsSize) {
    auto backend = CreateNullBackend();
    BackendConfig config;
    config.width = 320;
    config.height = 480;
    std::string error;
    ASSERT_TRUE(backend->open(config, &error));
    EXPECT_FALSE(backend->hasGL());
    int w = 0, h = 0;
    backend->drawableSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 480);
    EXPECT_FALSE(backend->audio().available());
    BackendEvent e;
    EXPECT_FALSE(backend->pollEvent(&e));
    const double t0 = backend->monotonicSeconds();
    EXPECT_GE(backend->monotonicSeconds(), t0);
    backend->close();
}

TEST_F(SdlBackend, EventsMapToBackendEvents) {
    BackendEvent e;
    for (int round = 0; round < 2; ++round)
        while (backend_->pollEvent(&e)) {}  // whatever the window produced on opening

    auto key = [](SDL_Keycode k, Uint16 mod) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.sym = k;
        ev.key.keysym.mod = mod;
        return ev;
    };
    auto button = [](Uint32 type, Uint32 which, int x, int y) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.which = which;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = x;
        ev.button.y = y;
        return ev;
    };
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        return ev;
    };
    auto window = [](Uint8 what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = what;
        return ev;
    };
    struct Case {
        const char* what;
        SDL_Event event;
        BackendEventType expected;  // None: must be dropped
        float x, y;
    };
    const Case cases[] = {
        {"escape", key(SDLK_ESCAPE, 0), BackendEventType::KeyBack, 0, 0},
        {"backspace", key(SDLK_BACKSPACE, 0), BackendEventType::KeyBack, 0, 0},
        {"android back", key(SDLK_AC_BACK, 0), BackendEventType::KeyBack, 0, 0},
        {"F11", key(SDLK_F11, 0), BackendEventType::ToggleFullscreen, 0, 0},
        {"alt+enter", key(SDLK_RETURN, KMOD_LALT), BackendEventType::ToggleFullscreen, 0, 0},
        {"plain enter", key(SDLK_RETURN, 0), BackendEventType::None, 0, 0},
        {"mouse down", button(SDL_MOUSEBUTTONDOWN, 0, 10, 20), BackendEventType::PointerDown, 10, 20},
        {"mouse up", button(SDL_MOUSEBUTTONUP, 0, 11, 21), BackendEventType::PointerUp, 11, 21},
        {"mouse made from touch", button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 5, 5), BackendEventType::None, 0, 0},
        {"first finger down", finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), BackendEventType::PointerDown, 320, 284},
        {"second finger ignored", finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), BackendEventType::None, 0, 0},
        {"second finger moves ignored", finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), BackendEventType::None, 0, 0},
        {"first finger moves", finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f), BackendEventType::PointerMove, 480, 568},
        {"first finger up", finger(SDL_FINGERUP, 7, 1.0f, 1.0f), BackendEventType::PointerUp, 640, 1136},
        {"minimized", window(SDL_WINDOWEVENT_MINIMIZED), BackendEventType::Minimized, 0, 0},
        {"hidden while minimized", window(SDL_WINDOWEVENT_HIDDEN), BackendEventType::None, 0, 0},
        {"restored", window(SDL_WINDOWEVENT_RESTORED), BackendEventType::Restored, 0, 0},
        {"shown while up", window(SDL_WINDOWEVENT_SHOWN), BackendEventType::None, 0, 0},
        {"focus back", window(SDL_WINDOWEVENT_FOCUS_GAINED), BackendEventType::FocusGained, 0, 0},
        {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), BackendEventType::None, 0, 0},
        {"close button", window(SDL_WINDOWEVENT_CLOSE), BackendEventType::CloseRequested, 0, 0},
    };
    for (const Case& c : cases) {
        SDL_Event ev = c.event;
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << c.what;
        // SDL ends one polling round at a marker of its own, so a round that
        // stopped early leaves the rest for the next one: poll two rounds.
        std::vector<BackendEvent> all;
        for (int round = 0; round < 2; ++round)
            for (BackendEvent got; backend_->pollEvent(&got);) all.push_back(got);
        if (c.expected == BackendEventType::None) {
            EXPECT_TRUE(all.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(all.size(), 1u) << c.what;
        const BackendEvent& got = all[0];
        EXPECT_EQ(int(got.type), int(c.expected)) << c.what;
        EXPECT_FLOAT_EQ(got.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(got.y, c.y) << c.what;
    }
}

// Only plain http:// and https:// addresses without blanks are opened:
// never a file, never something a browser would read as an option.
TEST_F(SdlBackend, OpensOnlyPlainWebAddresses) {
    EXPECT_FALSE(backend_->openUrl("file:///etc/passwd"));
    EXPECT_FALSE(backend_->openUrl("--help"));
    EXPECT_FALSE(backend_->openUrl("https://example.com/a b"));
}
