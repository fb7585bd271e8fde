// backend_null.cpp - a backend with no window, no GL and no sound, for tests
// of pure logic. The drawable size is the configured size, so the director
// can still lay out the view; with no GL the renderer records but draws nothing.
#include <chrono>
#include <ctime>

#include "engine/core/files.h"
#include "engine/platform/backend.h"
#include "engine/platform/backend_internal.h"

namespace bf {

namespace {

class NullBackend : public Backend {
public:
    bool open(const BackendConfig& config, std::string* error) override {
        config_ = config;
        open_ = true;
        return true;
    }
    void close() override { open_ = false; }
    bool hasGL() const override { return false; }

    bool pollEvent(BackendEvent* event) override { return false; }
    void present() override {}
    void drawableSize(int* w, int* h) const override {
        *w = config_.width;
        *h = config_.height;
    }

    void setWindowSize(int w, int h) override {
        config_.width = w;
        config_.height = h;
    }
    void setFullscreen(bool on) override { fullscreen_ = on; }
    bool isFullscreen() const override { return fullscreen_; }
    void windowPlacement(int* x, int* y, int* w, int* h) const override {
        *x = config_.x;
        *y = config_.y;
        *w = config_.width;
        *h = config_.height;
    }

    double monotonicSeconds() const override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    int64_t wallClockSeconds() const override { return int64_t(std::time(nullptr)); }

    std::string defaultDataDir(const std::string& programName) const override {
        return files::defaultDataDir(programName);
    }
    bool openUrl(const std::string& url) override { return false; }
    AudioDevice& audio() override { return *audio_; }

private:
    BackendConfig config_;
    bool open_ = false;
    bool fullscreen_ = false;
    std::unique_ptr<AudioDevice> audio_ = CreateNullAudioDevice();
};

}  // namespace

std::unique_ptr<Backend> CreateNullBackend() { return std::make_unique<NullBackend>(); }

}  // namespace bf
