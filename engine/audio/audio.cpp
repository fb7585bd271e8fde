// audio.cpp - bookkeeping of the audio player over an AudioDevice: handles,
// voices and their limits, the music and its fades.
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace bf {

namespace {

constexpr float kMinPitch = 0.5f;
constexpr float kMaxPitch = 2.0f;
// The started-effects list is read by the automation each frame; when nobody
// reads it, only the most recent starts are kept.
constexpr size_t kMaxEffectsStartedKept = 256;
// How long a voice counts as sounding when the device cannot tell the
// effect's length (no device, or the browser still decoding it).
constexpr float kUnknownEffectSeconds = 1.0f;
// A voice is let go this long after its end by the clock, and only then
// stopped on the device: in real time it has ended there already (output
// buffering delays it by a few hundredths), in a fast-forwarded run the
// device is still on it and must give the channel back.
constexpr float kVoiceGraceSeconds = 0.25f;
// A voice cut short to make room fades out over this, so the cut does not click.
constexpr float kReplaceFadeSeconds = 0.03f;
constexpr float kForever = std::numeric_limits<float>::infinity();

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

void Audio::attach(AudioDevice* device) {
    if (device_) {
        device_->stopAllEffects();
        device_->stopMusic();
    }
    device_ = device;
    voices_.clear();
    if (pendingStart_) {
        pendingStart_ = false;
        fadeGain_ = 1.f;
        fadeDirection_ = 0;
    }
    if (!device_) return;
    applyMusicVolume();
    device_->setEffectVolume(effectVolume_);
    // A track already asked for keeps playing on the new device.
    if (musicPlaying_ && !musicPath_.empty()) {
        device_->playMusic(musicPath_, musicLooping_);
        soundingFile_ = musicFile_;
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

void Audio::setMusicFade(float seconds) { fadeSeconds_ = clampOr(seconds, 0.f, 10.f, 0.f); }

void Audio::playMusic(const std::string& name, bool loop) {
    const bool sounding = musicPlaying_ && !musicPaused_ && !soundingFile_.empty() && fadeGain_ > 0.f;
    musicFile_ = name;
    musicPath_ = resolve(name);
    musicPlaying_ = true;
    musicLooping_ = loop;
    musicPaused_ = false;
    if (fadeSeconds_ > 0.f && sounding) {
        // The old track fades out first; update() starts this one after it.
        pendingStart_ = true;
        fadeDirection_ = -1;
        return;
    }
    if (device_ && !soundingFile_.empty()) device_->stopMusic();
    soundingFile_.clear();
    pendingStart_ = true;
    if (fadeSeconds_ > 0.f) fadeGain_ = 0.f;
    startPendingMusic();
}

void Audio::startPendingMusic() {
    pendingStart_ = false;
    fadeDirection_ = fadeSeconds_ > 0.f ? 1 : 0;
    if (fadeDirection_ == 0) fadeGain_ = 1.f;
    if (musicPath_.empty()) return;
    soundingFile_ = musicFile_;
    applyMusicVolume();
    if (device_) device_->playMusic(musicPath_, musicLooping_);
    applyMusicVolume();
}

void Audio::applyMusicVolume() {
    if (device_) device_->setMusicVolume(musicVolume_ * fadeGain_);
}

void Audio::stopMusic() {
    if (device_) device_->stopMusic();
    musicPlaying_ = false;
    musicPaused_ = false;
    pendingStart_ = false;
    soundingFile_.clear();
    fadeDirection_ = 0;
    fadeGain_ = 1.f;
    applyMusicVolume();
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
    // A track waiting for the old one to fade starts from its beginning anyway.
    if (!musicPlaying_ || pendingStart_) return;
    if (device_) device_->rewindMusic();
}

bool Audio::isMusicPlaying() const { return musicPlaying_ && !musicPaused_; }

// --- effects -------------------------------------------------------------------

void Audio::setEffectLimit(const std::string& name, int voices, WhenFull whenFull) {
    limits_[name] = Limit{std::max(1, voices), whenFull};
}

unsigned Audio::playEffect(const std::string& name, bool loop, float pitch, float pan, float gain) {
    if (++lastHandle_ == 0) lastHandle_ = 1;  // 0 is never a handle
    unsigned handle = lastHandle_;
    pitch = clampOr(pitch, kMinPitch, kMaxPitch, 1.f);

    if (effectsStarted_.size() >= kMaxEffectsStartedKept) effectsStarted_.erase(effectsStarted_.begin());
    effectsStarted_.push_back(EffectStart{name, handle, false});

    std::string path = resolve(name);
    if (path.empty()) return handle;

    auto limit = limits_.find(name);
    if (limit != limits_.end()) {
        // Voices of this effect, oldest first.
        std::vector<size_t> same;
        for (size_t i = 0; i < voices_.size(); ++i)
            if (voices_[i].file == name) same.push_back(i);
        Sounding* joined = nullptr;
        if (!same.empty()) {
            Sounding& newest = voices_[same.back()];
            // Started this frame at the same pitch: heard as one sound, so one it is.
            if (newest.frame == frame_ && newest.pitch == pitch)
                joined = &newest;
            else if (static_cast<int>(same.size()) >= limit->second.voices &&
                     limit->second.whenFull == WhenFull::KeepPlaying)
                joined = &newest;
        }
        if (joined) {
            joined->handles.push_back(handle);
            effectsStarted_.back().joined = true;
            return handle;
        }
        // Full and clicks or typing: the oldest voices make room.
        for (size_t k = 0; static_cast<int>(same.size() - k) >= limit->second.voices; ++k) {
            dropVoice(same[k] - k, true);
        }
    }

    int channel = -1;
    float length = kUnknownEffectSeconds;
    if (device_) {
        channel = device_->playEffect(path, loop, pitch, clampOr(pan, -1.f, 1.f, 0.f), clampOr(gain, 0.f, 1.f, 1.f));
        float seconds = device_->effectSeconds(path);
        if (seconds > 0.f) length = seconds / pitch;
        if (device_->available() && channel < 0) return handle;  // the device could not play it
    }
    // The device reuses a channel only once its previous sound has ended, so
    // an older voice on this channel is finished and must not reach the new one.
    if (channel >= 0) {
        for (size_t i = 0; i < voices_.size(); ++i) {
            if (voices_[i].channel == channel) {
                dropVoice(i, false);
                break;
            }
        }
    }
    voices_.push_back(Sounding{name, {handle}, channel, 0.f, loop ? kForever : length, pitch, frame_, false});
    return handle;
}

Audio::Sounding* Audio::voiceOf(unsigned handle) {
    for (Sounding& v : voices_)
        for (unsigned h : v.handles)
            if (h == handle) return &v;
    return nullptr;
}

int Audio::channelOf(unsigned handle) {
    Sounding* v = voiceOf(handle);
    return v ? v->channel : -1;
}

void Audio::dropVoice(size_t i, bool halt) {
    if (halt && device_ && voices_[i].channel >= 0) device_->fadeOutEffect(voices_[i].channel, kReplaceFadeSeconds);
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Audio::stopEffect(unsigned handle) {
    Sounding* v = voiceOf(handle);
    if (!v) return;
    if (device_ && v->channel >= 0) device_->stopEffect(v->channel);
    voices_.erase(voices_.begin() + (v - voices_.data()));
}

void Audio::pauseEffect(unsigned handle) {
    Sounding* v = voiceOf(handle);
    if (!v) return;
    v->paused = true;
    if (v->channel >= 0 && device_) device_->pauseEffect(v->channel);
}

void Audio::resumeEffect(unsigned handle) {
    Sounding* v = voiceOf(handle);
    if (!v) return;
    v->paused = false;
    if (v->channel >= 0 && device_) device_->resumeEffect(v->channel);
}

// Like the device, these pause and resume the effects sounding now; an effect
// started after a pause plays (and ages) as usual.
void Audio::pauseAllEffects() {
    for (Sounding& v : voices_) v.paused = true;
    if (device_) device_->pauseAllEffects();
}

void Audio::resumeAllEffects() {
    for (Sounding& v : voices_) v.paused = false;
    if (device_) device_->resumeAllEffects();
}

void Audio::stopAllEffects() {
    if (device_) device_->stopAllEffects();
    voices_.clear();
}

// --- volumes -------------------------------------------------------------------

void Audio::setMusicVolume(float volume) {
    musicVolume_ = clampOr(volume, 0.f, 1.f, 0.f);
    applyMusicVolume();
}

void Audio::setEffectVolume(float volume) {
    effectVolume_ = clampOr(volume, 0.f, 1.f, 0.f);
    if (device_) device_->setEffectVolume(effectVolume_);
}

// --- time ----------------------------------------------------------------------

void Audio::update(float dt) {
    ++frame_;
    if (!(dt > 0.f)) return;
    for (size_t i = 0; i < voices_.size();) {
        Sounding& v = voices_[i];
        if (!v.paused) v.age += dt;
        if (v.age >= v.length + kVoiceGraceSeconds) {
            // Ended by the clock; a device still on it (fast-forward) lets it go.
            if (device_ && v.channel >= 0) device_->stopEffect(v.channel);
            voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (fadeDirection_ == 0 || musicPaused_) return;
    const float step = fadeSeconds_ > 0.f ? dt / fadeSeconds_ : 1.f;
    if (fadeDirection_ < 0) {
        fadeGain_ = std::max(0.f, fadeGain_ - step);
        applyMusicVolume();
        if (fadeGain_ > 0.f) return;
        if (device_) device_->stopMusic();
        soundingFile_.clear();
        if (pendingStart_)
            startPendingMusic();
        else
            fadeDirection_ = 0;
    } else {
        fadeGain_ = std::min(1.f, fadeGain_ + step);
        applyMusicVolume();
        if (fadeGain_ >= 1.f) fadeDirection_ = 0;
    }
}

// --- bookkeeping ---------------------------------------------------------------

Audio::MusicState Audio::musicState() const {
    return MusicState{musicFile_, musicPlaying_, musicLooping_, musicPaused_, musicVolume_, fadeGain_, soundingFile_};
}

std::vector<Audio::EffectStart> Audio::takeEffectsStarted() {
    std::vector<EffectStart> out;
    out.swap(effectsStarted_);
    return out;
}

std::vector<Audio::Voice> Audio::voices() const {
    std::vector<Voice> out;
    for (const Sounding& v : voices_) out.push_back(Voice{v.file, v.handles.front(), v.age});
    return out;
}

}  // namespace bf
