// audio_device_sdl.cpp - the audio device on SDL2_mixer, and the null device.
//
// Music is streamed by SDL_mixer's music player (one track). Effects are
// decoded chunks played on mixer channels; the channel count grows when all
// are busy. A pitch other than 1 is made by resampling the chunk once per
// pitch and keeping the result.
#include <SDL.h>
#include <SDL_mixer.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/backend_internal.h"

namespace bf {

namespace {

// Plays music and effects through SDL_mixer, with a second device that refuses everything. The
// constructor opens the output, and open_ then gates the calls into the mixer, so a device without
// output just reports failure. Files are loaded on first use and stay in maps keyed by path until
// shutdown, which must free them before the mixer closes. An effect goes from loadChunk, through
// pitchedChunk when its pitch differs from 1, to a channel from freeChannel. gains_ has one entry
// per mixer channel and its size serves as the channel count, so the two must grow together.
constexpr int kSampleRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkFrames = 1024;
constexpr int kInitialMixChannels = 32;
constexpr int kMaxMixChannels = 256;
// Pitched copies kept at most; beyond that the copies are dropped and remade.
constexpr size_t kMaxPitchedChunks = 64;
// Pitches closer to 1 than this play the original chunk.
constexpr float kPitchEpsilon = 0.005f;
// Pitched copies are cached per hundredth of pitch.
constexpr float kPitchSteps = 100.f;

// True when nothing could play sound: the kernel knows no sound card and no
// sound server (PulseAudio, PipeWire) listens for this user.
bool NoSoundOutput() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos) return false;
    if (std::getenv("PULSE_SERVER")) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        struct stat st;
        for (const char* socket : {"/pulse/native", "/pipewire-0"})
            if (stat((std::string(runtime) + socket).c_str(), &st) == 0) return false;
    }
    return true;
}

// --- the SDL2_mixer device -----------------------------------------------------

class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice() { open(); }
    ~SdlAudioDevice() override { shutdown(); }

    bool available() const override { return open_; }

    bool preloadMusic(const std::string& path) override { return open_ && loadMusic(path) != nullptr; }

    bool playMusic(const std::string& path, bool loop) override {
        if (!open_) return false;
        // Loaded before the halt, so a file that can't be loaded leaves the current track playing.
        Mix_Music* music = loadMusic(path);
        if (!music) return false;
        Mix_HaltMusic();
        // The count here is the number of plays, so 1 means once; Mix_PlayChannel below counts the
        // extra repeats instead and takes 0 for once.
        if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
            logWarn("cannot play music %s: %s", path.c_str(), Mix_GetError());
            return false;
        }
        Mix_VolumeMusic(toMixVolume(musicVolume_));
        return true;
    }
    void stopMusic() override {
        if (open_) Mix_HaltMusic();
    }
    void pauseMusic() override {
        if (open_) Mix_PauseMusic();
    }
    void resumeMusic() override {
        if (open_) Mix_ResumeMusic();
    }
    void rewindMusic() override {
        if (open_ && Mix_PlayingMusic()) Mix_RewindMusic();
    }
    void setMusicVolume(float v) override {
        musicVolume_ = v;
        if (open_) Mix_VolumeMusic(toMixVolume(v));
    }

    bool preloadEffect(const std::string& path) override { return open_ && loadChunk(path) != nullptr; }

    int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        if (!open_) return -1;
        Mix_Chunk* chunk = loadChunk(path);
        if (!chunk) return -1;
        if (std::fabs(pitch - 1.f) > kPitchEpsilon) chunk = pitchedChunk(path, chunk, pitch);
        int channel = freeChannel();
        if (channel < 0) {
            logWarn("all %d sound channels busy; effect %s dropped", kMaxMixChannels, path.c_str());
            return -1;
        }
        // Volume and panning are set before the channel starts so no sample
        // plays at the previous sound's settings.
        gains_[channel] = gain;
        Mix_Volume(channel, toMixVolume(gain * effectVolume_));
        float clampedPan = std::min(1.f, std::max(-1.f, pan));
        Uint8 left = static_cast<Uint8>(255.f * std::min(1.f, 1.f - clampedPan));
        Uint8 right = static_cast<Uint8>(255.f * std::min(1.f, 1.f + clampedPan));
        Mix_SetPanning(channel, left, right);
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            logWarn("cannot play effect %s: %s", path.c_str(), Mix_GetError());
            return -1;
        }
        return channel;
    }
    void stopEffect(int channel) override {
        if (validChannel(channel)) Mix_HaltChannel(channel);
    }
    void pauseEffect(int channel) override {
        if (validChannel(channel)) Mix_Pause(channel);
    }
    void resumeEffect(int channel) override {
        if (validChannel(channel)) Mix_Resume(channel);
    }
    void pauseAllEffects() override {
        if (open_) Mix_Pause(-1);
    }
    void resumeAllEffects() override {
        if (open_) Mix_Resume(-1);
    }
    void stopAllEffects() override {
        if (open_) Mix_HaltChannel(-1);
    }
    void setEffectVolume(float v) override {
        effectVolume_ = v;
        if (!open_) return;
        for (int channel = 0; channel < static_cast<int>(gains_.size()); ++channel) {
            Mix_Volume(channel, toMixVolume(gains_[channel] * v));
        }
    }
    float effectSeconds(const std::string& path) override {
        auto it = chunks_.find(path);
        if (!open_ || it == chunks_.end() || frequency_ <= 0 || channels_ <= 0) return 0.f;
        const int frameBytes = (SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
        return frameBytes > 0 ? static_cast<float>(it->second->alen / frameBytes) / frequency_ : 0.f;
    }
    void fadeOutEffect(int channel, float seconds) override {
        if (!validChannel(channel)) return;
        // The channel stays busy (and is not handed out) until the fade ends.
        Mix_FadeOutChannel(channel, std::max(1, static_cast<int>(std::lround(seconds * 1000.f))));
    }

private:
    static int toMixVolume(float v) {
        return static_cast<int>(std::lround(std::min(1.f, std::max(0.f, v)) * MIX_MAX_VOLUME));
    }

    // Opens the output: the configured driver first, then "dummy"; silent if
    // both fail. With no sound card and no sound server, the real drivers are
    // not tried at all (ALSA would fill the terminal with its complaints):
    // one line says that sound is off.
    void open() {
        if (!SDL_GetHint(SDL_HINT_AUDIODRIVER) && NoSoundOutput()) {
            logWarn("audio: no sound card or sound server found; sound is off");
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (!tryOpen()) logWarn("audio: the dummy driver failed (%s)", SDL_GetError());
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            return;
        }
        if (tryOpen()) return;
        logWarn("audio: no output device (%s); trying the dummy driver", SDL_GetError());
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        bool ok = tryOpen();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!ok) {
            logWarn("audio: the dummy driver failed too (%s); sound is off", SDL_GetError());
            return;
        }
        logInfo("audio: playing on the dummy driver (no sound)");
    }

    bool tryOpen() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkFrames) != 0) {
            // Undoes the successful init, so that the attempt with the dummy driver can start the
            // subsystem anew with another driver.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        open_ = true;
        int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
        int got = Mix_Init(wanted);
        if ((got & MIX_INIT_MP3) == 0) logWarn("audio: MP3 decoding not available: %s", Mix_GetError());
        if ((got & MIX_INIT_OGG) == 0) logWarn("audio: OGG decoding not available: %s", Mix_GetError());
        // The device may open with a format other than the one asked for. Loaded chunks are
        // converted to the real one, which pitchedChunk needs to know to read their samples.
        Mix_QuerySpec(&frequency_, &format_, &channels_);
        Mix_AllocateChannels(kInitialMixChannels);
        gains_.assign(kInitialMixChannels, 1.f);
        return true;
    }

    void shutdown() {
        if (!open_) return;
        // Sounds stop first, since channels still play from the chunks; chunks and music are freed
        // while the mixer is open; the subsystem goes last. Clearing open_ makes a second call do
        // nothing.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& entry : pitched_) Mix_FreeChunk(entry.second);
        for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
        for (auto& entry : music_) Mix_FreeMusic(entry.second);
        pitched_.clear();
        chunks_.clear();
        music_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open_ = false;
    }

    bool validChannel(int channel) const { return open_ && channel >= 0 && channel < static_cast<int>(gains_.size()); }

    // A channel with nothing on it (paused channels count as busy), growing the
    // pool if needed; when the pool is full, one whose sound is fading out
    // (being cut short anyway) is taken.
    int freeChannel() {
        int count = static_cast<int>(gains_.size());
        for (int channel = 0; channel < count; ++channel) {
            if (!Mix_Playing(channel)) return channel;
        }
        if (count >= kMaxMixChannels) {
            for (int channel = 0; channel < count; ++channel) {
                if (Mix_FadingChannel(channel) == MIX_FADING_OUT) {
                    Mix_HaltChannel(channel);
                    return channel;
                }
            }
            return -1;
        }
        int grown = std::min(kMaxMixChannels, count * 2);
        Mix_AllocateChannels(grown);
        gains_.resize(static_cast<size_t>(grown), 1.f);
        return count;
    }

    Mix_Music* loadMusic(const std::string& path) {
        auto it = music_.find(path);
        if (it != music_.end()) return it->second;
        // failed_ is shared with loadChunk, so a path that failed as music is refused as an effect
        // too, and the other way round, for the life of the device. The warning is thus logged
        // once per path.
        if (failed_.count(path)) return nullptr;
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (!music) {
            logWarn("cannot load music %s: %s", path.c_str(), Mix_GetError());
            failed_.insert(path);
            return nullptr;
        }
        music_[path] = music;
        return music;
    }

    Mix_Chunk* loadChunk(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        if (failed_.count(path)) return nullptr;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            logWarn("cannot load effect %s: %s", path.c_str(), Mix_GetError());
            failed_.insert(path);
            return nullptr;
        }
        chunks_[path] = chunk;
        return chunk;
    }

    // The chunk resampled so that it plays `pitch` times faster (and higher).
    Mix_Chunk* pitchedChunk(const std::string& path, Mix_Chunk* original, float pitch) {
        if (format_ != AUDIO_S16SYS || channels_ <= 0) return original;  // only 16-bit output is resampled
        // Rounding to hundredths lets near pitches share a copy: 1.234 and 1.23 both give step 123
        // and a key ending in @123.
        int step = static_cast<int>(std::lround(pitch * kPitchSteps));
        std::string key = path + "@" + std::to_string(step);
        auto it = pitched_.find(key);
        if (it != pitched_.end()) return it->second;
        // Emptying the whole cache cuts off pitched sounds that are still playing, but no freed
        // chunk stays in use. Originals are kept, so `original` remains valid here.
        if (pitched_.size() >= kMaxPitchedChunks) {
            for (auto& entry : pitched_) Mix_FreeChunk(entry.second);  // halts their channels
            pitched_.clear();
        }

        // Taken from the rounded step, not from `pitch`, so the samples match the cache key
        // whoever asks first.
        const float rate = step / kPitchSteps;
        const Sint16* in = reinterpret_cast<const Sint16*>(original->abuf);
        const size_t inFrames = original->alen / (sizeof(Sint16) * static_cast<size_t>(channels_));
        // At rate 1.5, 3000 input frames become 2000. A sound too short to resample falls back to
        // the original, which isn't put in pitched_; there it would be freed twice at shutdown.
        const size_t outFrames = static_cast<size_t>(inFrames / rate);
        if (inFrames < 2 || outFrames < 1) return original;
        const size_t bytes = outFrames * sizeof(Sint16) * static_cast<size_t>(channels_);
        Sint16* out = static_cast<Sint16*>(SDL_malloc(bytes));
        Mix_Chunk* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
        if (!out || !chunk) {
            SDL_free(out);
            SDL_free(chunk);
            return original;
        }
        // Linear interpolation between neighbouring input frames.
        for (size_t frame = 0; frame < outFrames; ++frame) {
            double position = frame * static_cast<double>(rate);
            // At rate 1.5, frame 1 sits at 1.5, halfway between input frames 1 and 2. At the end
            // both indices stop at the last frame, so nothing is read past the buffer.
            size_t i0 = std::min(static_cast<size_t>(position), inFrames - 1);
            size_t i1 = std::min(i0 + 1, inFrames - 1);
            double t = position - static_cast<double>(i0);
            for (int c = 0; c < channels_; ++c) {
                double a = in[i0 * channels_ + c];
                double b = in[i1 * channels_ + c];
                // Interpolating between two 16-bit values stays between them, so the cast can't
                // overflow.
                out[frame * channels_ + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
            }
        }
        chunk->allocated = 1;  // Mix_FreeChunk releases the buffer with SDL_free
        chunk->abuf = reinterpret_cast<Uint8*>(out);
        chunk->alen = static_cast<Uint32>(bytes);
        chunk->volume = original->volume;
        pitched_[key] = chunk;
        return chunk;
    }

    bool open_ = false;
    int frequency_ = kSampleRate;
    Uint16 format_ = AUDIO_S16SYS;
    int channels_ = kOutputChannels;
    float musicVolume_ = 1.f;
    float effectVolume_ = 1.f;
    std::vector<float> gains_;  // per mixer channel, the gain of its current sound
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Chunk*> pitched_;
    std::map<std::string, Mix_Music*> music_;
    std::set<std::string> failed_;  // files that did not load, so they are not retried
};

// --- the silent device ---------------------------------------------------------

class NullAudioDevice : public AudioDevice {
public:
    // Gives the same answers as an SdlAudioDevice that failed to open: false, or -1 for a channel.
    bool available() const override { return false; }
    bool preloadMusic(const std::string&) override { return false; }
    bool playMusic(const std::string&, bool) override { return false; }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void rewindMusic() override {}
    void setMusicVolume(float) override {}
    bool preloadEffect(const std::string&) override { return false; }
    int playEffect(const std::string&, bool, float, float, float) override { return -1; }
    void stopEffect(int) override {}
    void pauseEffect(int) override {}
    void resumeEffect(int) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void setEffectVolume(float) override {}
};

}  // namespace

// The output is opened during construction, and a failure still yields an object; ask available()
// whether a device opened.
std::unique_ptr<AudioDevice> CreateSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

std::unique_ptr<AudioDevice> CreateNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace bf
