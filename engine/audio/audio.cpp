// audio.cpp - bookkeeping of the audio player over an AudioDevice.
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace bf {

namespace {

// Mirrors every music and effect call in plain fields and passes it on to the AudioDevice when one
// is attached, so the state reads the same with or without a device. Names go through resolve(),
// and an empty path means the device is not asked to play. Music is one set of flags plus a path,
// which attach() uses to start the track again on a new device. Effects are known to callers by
// handle and to the device by channel. Two maps link them and have to change together.
constexpr float kMinPitch = 0.5f;
constexpr float kMaxPitch = 2.0f;
// The started-effects list is read by the automation each frame; when nobody
// reads it, only the most recent starts are kept.
constexpr size_t kMaxEffectsStartedKept = 256;

// Clamps into [lo, hi]; NaN becomes `fallback`.
float clampOr(float v, float lo, float hi, float fallback) {
    // Without this test NaN would come out as `lo`, because std::max(lo, NaN) returns its first
    // argument: a NaN pitch would play at 0.5 instead of the fallback 1.
    if (std::isnan(v)) return fallback;
    return std::min(hi, std::max(lo, v));
}

}  // namespace

Audio& Audio::shared() {
    static Audio* audio = new Audio();  // kept to process exit, usable from any destructor
    return *audio;
}

Audio::Audio() = default;

// Channel numbers mean something only to the device that gave them, so both maps are emptied and
// handles from before the switch no longer reach a sound. The music fields are kept even for
// nullptr, so a later attach can pick the track up.
void Audio::attach(AudioDevice* device) {
    if (device_) {
        device_->stopAllEffects();
        device_->stopMusic();
    }
    device_ = device;
    channelByHandle_.clear();
    handleByChannel_.clear();
    if (!device_) return;
    // Volumes go first, so that a track restarted below does not begin at the new device's own
    // level.
    device_->setMusicVolume(musicVolume_);
    device_->setEffectVolume(effectVolume_);
    // A track already asked for keeps playing on the new device.
    if (musicPlaying_ && !musicPath_.empty()) {
        device_->playMusic(musicPath_, musicLooping_);
        if (musicPaused_) device_->pauseMusic();
    }
}

std::string Audio::resolve(const std::string& name) {
    std::string path = files::fullPath(name);
    // insert().second is true only the first time a name is added, which limits the warning to one
    // per name. The lookup itself is repeated on each call, so a file that turns up later is
    // found.
    if (path.empty() && warnedMissing_.insert(name).second) {
        logWarn("sound \"%s\" not found; it stays silent", name.c_str());
    }
    return path;
}

void Audio::preloadMusic(const std::string& name) {
    std::string path = resolve(name);
    if (device_ && !path.empty()) device_->preloadMusic(path);
}

void Audio::preload(const std::string& name) {
    // rfind with position 0 can match only at the start, so this is a prefix test: "music/a.mp3"
    // matches the folder "music/". An empty folder would match every name, hence the first
    // condition.
    if (!musicFolder_.empty() && name.rfind(musicFolder_, 0) == 0)
        preloadMusic(name);
    else
        preloadEffect(name);
}

void Audio::preloadEffect(const std::string& name) {
    std::string path = resolve(name);
    if (device_ && !path.empty()) device_->preloadEffect(path);
}

// --- music ---------------------------------------------------------------------

void Audio::playMusic(const std::string& name, bool loop) {
    // musicPlaying_ stays true during a pause, so a paused track is stopped here too.
    if (device_ && musicPlaying_) device_->stopMusic();
    musicFile_ = name;
    musicPath_ = resolve(name);
    // Set even when the file is missing: musicState() then reports the track as playing, while the
    // empty path keeps the device out of it.
    musicPlaying_ = true;
    musicLooping_ = loop;
    musicPaused_ = false;
    if (device_ && !musicPath_.empty()) device_->playMusic(musicPath_, loop);
}

// The file name and path stay, so musicState() can still name the last track.
void Audio::stopMusic() {
    if (device_) device_->stopMusic();
    musicPlaying_ = false;
    musicPaused_ = false;
}

void Audio::pauseMusic() {
    if (!musicPlaying_ || musicPaused_) return;
    musicPaused_ = true;
    if (device_) device_->pauseMusic();
}

void Audio::resumeMusic() {
    if (!musicPlaying_ || !musicPaused_) return;
    musicPaused_ = false;
    if (device_) device_->resumeMusic();
}

void Audio::rewindMusic() {
    if (!musicPlaying_) return;
    if (device_) device_->rewindMusic();
}

bool Audio::isMusicPlaying() const { return musicPlaying_ && !musicPaused_; }

// --- effects -------------------------------------------------------------------

unsigned Audio::playEffect(const std::string& name, bool loop, float pitch, float pan, float gain) {
    // Unsigned overflow is well defined: after 4294967295 the counter becomes 0 and is moved on to
    // 1.
    if (++lastHandle_ == 0) lastHandle_ = 1;  // 0 is never a handle
    unsigned handle = lastHandle_;

    if (effectsStarted_.size() >= kMaxEffectsStartedKept) effectsStarted_.erase(effectsStarted_.begin());
    // Recorded before the path is looked up, so effects that stay silent are listed as well.
    effectsStarted_.push_back(EffectStart{name, handle});

    std::string path = resolve(name);
    if (!device_ || path.empty()) return handle;
    int channel = device_->playEffect(path, loop, clampOr(pitch, kMinPitch, kMaxPitch, 1.f),
                                      clampOr(pan, -1.f, 1.f, 0.f), clampOr(gain, 0.f, 1.f, 1.f));
    // The handle is valid but has no channel, so stopping, pausing or resuming it later does
    // nothing.
    if (channel < 0) return handle;
    // The device reuses a channel only once its previous sound has ended, so
    // an older handle on this channel is finished and must not reach the new one.
    auto previous = handleByChannel_.find(channel);
    // If handle 5 played on channel 2 and handle 9 now gets that channel, 5 is forgotten here;
    // otherwise stopEffect(5) would cut off 9.
    if (previous != handleByChannel_.end()) channelByHandle_.erase(previous->second);
    handleByChannel_[channel] = handle;
    channelByHandle_[handle] = channel;
    return handle;
}

int Audio::channelOf(unsigned handle) const {
    // A finished sound keeps its entry until its channel is used again, so a channel found here
    // does not prove that the sound is still playing.
    auto it = channelByHandle_.find(handle);
    return it == channelByHandle_.end() ? -1 : it->second;
}

void Audio::stopEffect(unsigned handle) {
    int channel = channelOf(handle);
    if (channel < 0) return;
    if (device_) device_->stopEffect(channel);
    channelByHandle_.erase(handle);
    handleByChannel_.erase(channel);
}

void Audio::pauseEffect(unsigned handle) {
    int channel = channelOf(handle);
    if (channel >= 0 && device_) device_->pauseEffect(channel);
}

void Audio::resumeEffect(unsigned handle) {
    int channel = channelOf(handle);
    if (channel >= 0 && device_) device_->resumeEffect(channel);
}

void Audio::pauseAllEffects() {
    if (device_) device_->pauseAllEffects();
}

void Audio::resumeAllEffects() {
    if (device_) device_->resumeAllEffects();
}

void Audio::stopAllEffects() {
    if (device_) device_->stopAllEffects();
    channelByHandle_.clear();
    handleByChannel_.clear();
}

// --- volumes -------------------------------------------------------------------

void Audio::setMusicVolume(float volume) {
    // NaN turns into silence here, whereas a NaN gain in playEffect() becomes full gain.
    musicVolume_ = clampOr(volume, 0.f, 1.f, 0.f);
    if (device_) device_->setMusicVolume(musicVolume_);
}

void Audio::setEffectVolume(float volume) {
    effectVolume_ = clampOr(volume, 0.f, 1.f, 0.f);
    if (device_) device_->setEffectVolume(effectVolume_);
}

// --- bookkeeping ---------------------------------------------------------------

Audio::MusicState Audio::musicState() const {
    return MusicState{musicFile_, musicPlaying_, musicLooping_, musicPaused_, musicVolume_};
}

std::vector<Audio::EffectStart> Audio::takeEffectsStarted() {
    std::vector<EffectStart> out;
    out.swap(effectsStarted_);
    return out;
}

}  // namespace bf
