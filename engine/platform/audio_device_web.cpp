// audio_device_web.cpp - the audio device of the browser build: Web Audio
// through the JS library backend_web.js. The browser decodes the MP3s (read
// from the page's file system, so no second download); a sound asked to play
// before its decoding finishes starts as soon as it is ready. The page's
// audio starts with the player's first touch or key, as browsers require.
#include <emscripten/emscripten.h>

#include "engine/platform/backend_internal.h"

extern "C" {
// backend_web.js
int bf_audio_open();
int bf_audio_load(const char* path);
int bf_audio_play_music(const char* path, int loop);
void bf_audio_music(int what);  // kMusicStop, kMusicPause, ...
void bf_audio_music_volume(float v);
int bf_audio_play_effect(const char* path, int loop, float pitch, float pan, float gain);
void bf_audio_effect(int channel, int what);  // channel -1: every effect
void bf_audio_effect_volume(float v);
float bf_audio_effect_seconds(const char* path);  // 0 until decoded
void bf_audio_effect_fade_out(int channel, float seconds);
}

namespace bf {

namespace {

// What bf_audio_music and bf_audio_effect do; the same numbers as in backend_web.js.
enum Control { kStop = 0, kPause = 1, kResume = 2, kRewind = 3 };
constexpr int kEveryEffect = -1;

class WebAudioDevice : public AudioDevice {
public:
    WebAudioDevice() : open_(bf_audio_open() != 0) {}
    ~WebAudioDevice() override {
        if (!open_) return;
        bf_audio_music(kStop);
        bf_audio_effect(kEveryEffect, kStop);
    }

    bool available() const override { return open_; }

    bool preloadMusic(const std::string& path) override { return open_ && bf_audio_load(path.c_str()) != 0; }
    bool playMusic(const std::string& path, bool loop) override {
        return open_ && bf_audio_play_music(path.c_str(), loop ? 1 : 0) != 0;
    }
    void stopMusic() override { control(kStop); }
    void pauseMusic() override { control(kPause); }
    void resumeMusic() override { control(kResume); }
    void rewindMusic() override { control(kRewind); }
    void setMusicVolume(float v) override {
        if (open_) bf_audio_music_volume(v);
    }

    bool preloadEffect(const std::string& path) override { return open_ && bf_audio_load(path.c_str()) != 0; }
    int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        return open_ ? bf_audio_play_effect(path.c_str(), loop ? 1 : 0, pitch, pan, gain) : -1;
    }
    void stopEffect(int channel) override { effect(channel, kStop); }
    void pauseEffect(int channel) override { effect(channel, kPause); }
    void resumeEffect(int channel) override { effect(channel, kResume); }
    void pauseAllEffects() override { effect(kEveryEffect, kPause); }
    void resumeAllEffects() override { effect(kEveryEffect, kResume); }
    void stopAllEffects() override { effect(kEveryEffect, kStop); }
    void setEffectVolume(float v) override {
        if (open_) bf_audio_effect_volume(v);
    }
    float effectSeconds(const std::string& path) override {
        return open_ ? bf_audio_effect_seconds(path.c_str()) : 0.f;
    }
    void fadeOutEffect(int channel, float seconds) override {
        if (open_ && channel >= 0) bf_audio_effect_fade_out(channel, seconds);
    }

private:
    void control(Control what) {
        if (open_) bf_audio_music(what);
    }
    void effect(int channel, Control what) {
        if (open_ && (channel >= 0 || channel == kEveryEffect)) bf_audio_effect(channel, what);
    }

    bool open_;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateWebAudioDevice() { return std::make_unique<WebAudioDevice>(); }

}  // namespace bf
