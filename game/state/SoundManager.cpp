// SoundManager.cpp - the sound tables, preloading, playback by identifier and
// the stored volumes.
#include "state/SoundManager.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/store/store.h"

// ---------------------------------------------------------------------------
// Tables and keys
// ---------------------------------------------------------------------------
const char* const SoundManager::m_BgmPath[BGM_COUNT] = {
    "office_000.mp3", "office_001.mp3", "story_op.mp3", "story.mp3",    "story_ed.mp3",
    "threat.mp3",     "town_000.mp3",   "town_001.mp3", "town_002.mp3",
};

// Indexed directly by SE_ID, so the order must match the enum: SE_PAGE is 8 and the ninth name is
// "page.mp3". A surplus name does not compile, but a missing one leaves a null pointer at the end,
// which sePath() must not be given.
const char* const SoundManager::m_SePath[SE_COUNT] = {
    "button.mp3",         "keyboard.mp3",      "door_open.mp3", "knock_000.mp3",     "knock_001.mp3",
    "knock_002.mp3",      "knock_003.mp3",     "money.mp3",     "page.mp3",          "threat_apper.mp3",
    "threat_success.mp3", "threat_escape.mp3", "text.mp3",      "button_threat.mp3", "gang_come_001.mp3",
};

namespace {

constexpr const char* kSeFolder = "sound/se/";
// A change of track fades the old one out and the new one in over this.
constexpr float kMusicFadeSeconds = 0.4f;

// How many voices of each effect may sound at once. Clicks and typing cut
// their oldest voice short for the newest (a burst of taps stays crisp
// instead of piling up); the longer sounds let what plays ring out.
struct EffectVoices {
    int voices;
    bf::Audio::WhenFull whenFull;
};
constexpr bf::Audio::WhenFull kReplace = bf::Audio::WhenFull::ReplaceOldest;
constexpr bf::Audio::WhenFull kKeep = bf::Audio::WhenFull::KeepPlaying;
constexpr EffectVoices kEffectVoices[SE_COUNT] = {
    {2, kReplace},  // SE_BUTTON
    {3, kReplace},  // SE_KEYBOARD
    {2, kKeep},     // SE_DOOR_OPEN
    {2, kKeep},     // SE_KNOCK_000
    {2, kKeep},     // SE_KNOCK_001
    {2, kKeep},     // SE_KNOCK_002
    {2, kKeep},     // SE_KNOCK_003
    {3, kKeep},     // SE_MONEY
    {3, kReplace},  // SE_PAGE
    {2, kKeep},     // SE_THREAT_APPER
    {2, kKeep},     // SE_THREAT_SUCCESS
    {2, kKeep},     // SE_THREAT_ESCAPE
    {2, kReplace},  // SE_TEXT
    {2, kReplace},  // SE_BUTTON_THREAT
    {2, kKeep},     // SE_GANG_COME_001
};
// These keys name values already saved on players' devices. Renaming one makes the next start miss
// the saved value and fall back to the default.
constexpr const char* kBgmVolumeKey = "BGM_VOLUME";
constexpr const char* kSeVolumeKey = "SE_VOLUME";
constexpr const char* kMuteKey = "SOUND_MUTE";

bf::Audio& audio() { return bf::Audio::shared(); }

// Neither path helper checks its index, so callers must keep it in range: the constructor loops
// below the counts, and PlayBGM() and PlaySE() test the id first. For example, SE_PAGE gives
// "sound/se/page.mp3".
std::string bgmPath(int id) { return std::string(SoundManager::kBgmFolder) + SoundManager::m_BgmPath[id]; }
std::string sePath(int id) { return std::string(kSeFolder) + SoundManager::m_SePath[id]; }

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------
SoundManager::SoundManager() {
    for (int i = 0; i < BGM_COUNT; ++i) audio().preloadMusic(bgmPath(i));
    for (int i = 0; i < SE_COUNT; ++i) {
        audio().preloadEffect(sePath(i));
        audio().setEffectLimit(sePath(i), kEffectVoices[i].voices, kEffectVoices[i].whenFull);
    }
    audio().setMusicFade(kMusicFadeSeconds);

    bf::Store& store = bf::Store::shared();
    if (store.getBool(kMuteKey, false)) {
        m_Mute = true;
        audio().setMusicVolume(0);
        audio().setEffectVolume(0);
    } else {
        m_Mute = false;
        audio().setMusicVolume(store.getFloat(kBgmVolumeKey, kDefaultBgmVolume));
        audio().setEffectVolume(store.getFloat(kSeVolumeKey, kDefaultSeVolume));
    }
}

// Writes nothing to the store; the volumes get there through SaveVolumes().
SoundManager::~SoundManager() = default;

void SoundManager::SaveVolumes() {
    // While muted the engine plays at 0: the player's own volumes stay stored.
    if (m_Mute) return;
    // The engine holds the only live copy of the volumes, so they are read back from it here and
    // flushed together.
    bf::Store& store = bf::Store::shared();
    store.setFloat(kBgmVolumeKey, audio().musicVolume());
    store.setFloat(kSeVolumeKey, audio().effectVolume());
    store.flush();
}

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------
bool SoundManager::PlayBGM(BGM_ID id, bool loop) {
    if (id < 0 || id >= BGM_COUNT) return false;
    // The player stops the old track itself, fading it out before the new
    // one starts from its beginning.
    audio().playMusic(bgmPath(id), loop);
    return true;
}

void SoundManager::StopBGM() {
    audio().stopMusic();
    audio().rewindMusic();
}

void SoundManager::PauseBGM() { audio().pauseMusic(); }
void SoundManager::ResumeBGM() { audio().resumeMusic(); }

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------
bool SoundManager::PlaySE(SE_ID id, bool /*loop: effects never loop*/) {
    // Each play overwrites the handle of the previous one. If the same effect is started twice in
    // quick succession, StopSE(), PauseSE() and ResumeSE() reach only the second instance;
    // AllPause() works on all effects instead.
    if (!isValidSE(id)) return false;
    m_SeHandle[id] = audio().playEffect(sePath(id), false, 1.0f, 0.0f, 1.0f);
    return true;
}

void SoundManager::StopSE(SE_ID id) {
    // Before the first play of this effect the handle passed on is 0.
    if (isValidSE(id)) audio().stopEffect(m_SeHandle[id]);
}

void SoundManager::PauseSE(SE_ID id) {
    if (isValidSE(id)) audio().pauseEffect(m_SeHandle[id]);
}

void SoundManager::ResumeSE(SE_ID id) {
    if (isValidSE(id)) audio().resumeEffect(m_SeHandle[id]);
}

// An unknown id also gives 0, the same answer as for an effect that has not been played.
unsigned SoundManager::GetSEHandle(SE_ID id) const { return isValidSE(id) ? m_SeHandle[id] : 0; }

void SoundManager::AllPause() {
    audio().pauseMusic();
    audio().pauseAllEffects();
}

// Nothing records what was already paused before AllPause(), so music paused earlier with
// PauseBGM() gets the resume call too.
void SoundManager::AllResume() {
    audio().resumeMusic();
    audio().resumeAllEffects();
}

// ---------------------------------------------------------------------------
// Volumes and mute
// ---------------------------------------------------------------------------
void SoundManager::SetBGMVolume(float volume) { audio().setMusicVolume(volume); }
float SoundManager::GetBGMVolume() { return audio().musicVolume(); }
void SoundManager::SetSEVolume(float volume) { audio().setEffectVolume(volume); }
float SoundManager::GetSEVolume() { return audio().effectVolume(); }
// Like the setters, the resets change only the engine's volume; the default is stored at the next
// SaveVolumes().
void SoundManager::ResetBGMVolume() { SetBGMVolume(kDefaultBgmVolume); }
void SoundManager::ResetSEVolume() { SetSEVolume(kDefaultSeVolume); }

void SoundManager::SetMute(bool mute) {
    m_Mute = mute;
    bf::Store::shared().setBool(kMuteKey, mute);
    bf::Store::shared().flush();
}
