// audio.h - the engine's audio player: one music track and any number of effects.
//
// Sounds are named by resource name ("sound/bgm/office_000.mp3") and found
// through files::fullPath. The player keeps its own bookkeeping (handles,
// volumes, what music is playing, which effects were started and which still
// sound) on top of an AudioDevice from the backend, so it behaves the same,
// only silently, when there is no device, no sound card, or a sound file is
// missing.
//
// Time moves with update(dt), once a frame: it ages the voices of effects
// (so a fast-forwarded run frees them as the game's clock says, not the sound
// card's) and runs the music's fades. An effect may be given a voice limit:
// then at most that many of it sound at once, and a second start in the same
// frame joins the first (the two would be heard as one, only louder).
#pragma once

#include <cstdint>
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
        float volume;          // the music volume, 0..1
        float fade;            // the fade's gain on top of the volume: 1 steady, 0..1 while fading
        std::string sounding;  // resource name of the track the device plays now ("" if none)
    };
    struct EffectStart {
        std::string file;  // resource name
        unsigned handle;
        bool joined = false;  // not started: it joined a voice of the same sound (limit or same frame)
    };
    struct Voice {
        std::string file;  // resource name
        unsigned handle;   // the handle of the start that made it
        float age;         // seconds it has sounded (paused time not counted)
    };
    // What happens when an effect with a voice limit is started while that
    // many of it sound: clicks and typing cut their oldest voice short, longer
    // sounds let the oldest ring out and the new start joins the newest voice.
    enum class WhenFull { ReplaceOldest, KeepPlaying };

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

    // Fade time (seconds) for a change of track: the old track fades out over
    // it, then the new one starts and fades in over it. 0 (the default) cuts.
    void setMusicFade(float seconds);

    // --- effects ---
    // Starts one instance and returns its handle (>= 1, unique per call, also
    // when silent). pitch 1 = unchanged (kept within 0.5..2), pan -1 left ..
    // +1 right, gain 0..1 on top of the effect volume. A start that joins a
    // voice (see setEffectLimit) gets a handle of its own that reaches that voice.
    unsigned playEffect(const std::string& name, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    // At most `voices` (>= 1) of `name` sound at once; see WhenFull.
    void setEffectLimit(const std::string& name, int voices, WhenFull whenFull);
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

    // --- time ---
    // Moves the player's clock on by dt seconds and ends a frame: voices age
    // and end, fades move on.
    void update(float dt);

    // --- bookkeeping for the automation dump ---
    MusicState musicState() const;
    // The effects started since the previous call (oldest first); clears the list.
    std::vector<EffectStart> takeEffectsStarted();
    // The effects sounding now, oldest first.
    std::vector<Voice> voices() const;

private:
    struct Sounding {
        std::string file;
        std::vector<unsigned> handles;  // the start that made it, then the starts that joined it
        int channel;                    // device channel, -1 when silent
        float age;
        float length;  // seconds it lasts (infinite when looping)
        float pitch;
        uint64_t frame;  // the frame it started in
        bool paused;
    };
    struct Limit {
        int voices;
        WhenFull whenFull;
    };

    // Full path of a sound, or "" (logged once per name) when it is missing.
    std::string resolve(const std::string& name);
    // The voice a handle reaches, or nullptr.
    Sounding* voiceOf(unsigned handle);
    // Device channel of a live handle, or -1.
    int channelOf(unsigned handle);
    // Forgets voice i; with `halt`, also stops it on the device (briefly faded).
    void dropVoice(size_t i, bool halt);
    // Starts the pending track on the device, if any.
    void startPendingMusic();
    void applyMusicVolume();

    AudioDevice* device_ = nullptr;
    float musicVolume_ = 1.f;
    float effectVolume_ = 1.f;

    std::string musicFolder_;
    std::string musicFile_;
    std::string musicPath_;
    bool musicPlaying_ = false;
    bool musicLooping_ = false;
    bool musicPaused_ = false;

    // The music's fade: the device plays soundingPath_ at volume x fadeGain_;
    // a track asked for while another sounds waits in pendingPath_ until the
    // old one has faded out.
    float fadeSeconds_ = 0.f;
    float fadeGain_ = 1.f;
    int fadeDirection_ = 0;  // -1 fading out, +1 fading in, 0 steady
    std::string soundingFile_;
    std::string pendingPath_;
    bool pendingStart_ = false;

    unsigned lastHandle_ = 0;
    uint64_t frame_ = 0;
    std::vector<Sounding> voices_;
    std::unordered_map<std::string, Limit> limits_;
    std::vector<EffectStart> effectsStarted_;
    std::set<std::string> warnedMissing_;
};

}  // namespace bf
