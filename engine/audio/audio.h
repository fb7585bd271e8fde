// audio.h - the engine's audio player: one music track and any number of effects.
//
// Sounds are named by resource name ("sound/bgm/office_000.mp3") and found
// through files::fullPath. The player keeps its own bookkeeping (handles,
// volumes, what music is playing, which effects were started) on top of an
// AudioDevice from the backend, so it behaves the same, only silently, when
// there is no device, no sound card, or a sound file is missing.
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/backend.h"

namespace bf {

class Audio {
public:
    struct MusicState {
        std::string file;  // resource name of the current (or last) track, "" if none yet
        bool playing;      // started and not stopped (true also while paused)
        bool looping;
        bool paused;
        float volume;  // the music volume, 0..1
    };
    struct EffectStart {
        std::string file;  // resource name
        unsigned handle;
    };

    static Audio& shared();

    Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Plays through `device` from now on; nullptr plays silently. The device
    // must outlive its use here. The current volumes are handed to it.
    void attach(AudioDevice* device);
    AudioDevice* device() const { return device_; }

    // Decodes a sound ahead of its first use. A missing file is logged once.
    void preloadMusic(const std::string& name);
    void preloadEffect(const std::string& name);
    // The folder of the program's music tracks (e.g. "music/"): names in it
    // are preloaded as music by preload(), every other name as an effect.
    void setMusicFolder(const std::string& folder) { musicFolder_ = folder; }
    void preload(const std::string& name);

    // --- music: one track at a time ---
    // Stops the current track and starts `name` from the beginning.
    void playMusic(const std::string& name, bool loop);
    // Stops and rewinds; the next play starts from the beginning.
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    // Restarts the playing track from its beginning.
    void rewindMusic();
    // True while a track is started and not paused.
    bool isMusicPlaying() const;

    // --- effects ---
    // Starts one instance and returns its handle (>= 1, unique per call, also
    // when silent). pitch 1 = unchanged (kept within 0.5..2), pan -1 left ..
    // +1 right, gain 0..1 on top of the effect volume.
    unsigned playEffect(const std::string& name, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void stopEffect(unsigned handle);
    void pauseEffect(unsigned handle);
    void resumeEffect(unsigned handle);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();

    // --- volumes, 0..1 (values outside are clamped) ---
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    void setEffectVolume(float volume);
    float effectVolume() const { return effectVolume_; }

    // --- bookkeeping for the automation dump ---
    MusicState musicState() const;
    // The effects started since the previous call (oldest first); clears the list.
    std::vector<EffectStart> takeEffectsStarted();

private:
    // Full path of a sound, or "" (logged once per name) when it is missing.
    std::string resolve(const std::string& name);
    // Device channel of a live handle, or -1.
    int channelOf(unsigned handle) const;

    AudioDevice* device_ = nullptr;
    float musicVolume_ = 1.f;
    float effectVolume_ = 1.f;

    std::string musicFolder_;
    std::string musicFile_;
    std::string musicPath_;
    bool musicPlaying_ = false;
    bool musicLooping_ = false;
    bool musicPaused_ = false;

    unsigned lastHandle_ = 0;
    std::unordered_map<unsigned, int> channelByHandle_;
    std::unordered_map<int, unsigned> handleByChannel_;
    std::vector<EffectStart> effectsStarted_;
    std::set<std::string> warnedMissing_;
};

}  // namespace bf
