// SoundManager.h - background music and sound effects by identifier, and the
// two volumes and the mute flag kept in the store.
//
// All sounds are preloaded when the manager is created, each effect with its
// voice limit, and a change of track fades. The volumes are written back to
// the store when the app goes to the background.
#pragma once

#include "state/Singleton.h"

// Music tracks, files under "sound/bgm/".
enum BGM_ID : int {
    BGM_OFFICE_000 = 0,
    BGM_OFFICE_001,
    BGM_STORY_OP,
    BGM_STORY,
    BGM_STORY_ED,
    BGM_THREAT,
    BGM_TOWN_000,
    BGM_TOWN_001,
    BGM_TOWN_002,
    BGM_COUNT  // number of tracks
};

// Sound effects, files under "sound/se/".
enum SE_ID : int {
    SE_BUTTON = 0,
    SE_KEYBOARD,
    SE_DOOR_OPEN,
    SE_KNOCK_000,
    SE_KNOCK_001,
    SE_KNOCK_002,
    SE_KNOCK_003,
    SE_MONEY,
    SE_PAGE,
    SE_THREAT_APPER,
    SE_THREAT_SUCCESS,
    SE_THREAT_ESCAPE,
    SE_TEXT,
    SE_BUTTON_THREAT,
    SE_GANG_COME_001,
    SE_COUNT  // number of effects
};

class SoundManager : public Singleton<SoundManager> {
    friend class Singleton<SoundManager>;

public:
    // Folder of the music tracks among the resources.
    static constexpr const char* kBgmFolder = "sound/bgm/";
    static constexpr float kDefaultBgmVolume = 0.45f;
    static constexpr float kDefaultSeVolume = 0.8f;

    // File names of the tracks and effects, indexed by BGM_ID / SE_ID.
    static const char* const m_BgmPath[BGM_COUNT];
    static const char* const m_SePath[SE_COUNT];

    // --- music ---
    // Stops the current track (fading it out) and starts `id` from its
    // beginning, fading in; false (and nothing changes) for an unknown id.
    bool PlayBGM(BGM_ID id, bool loop = true);
    // Stops the music and rewinds it.
    void StopBGM();
    void PauseBGM();
    void ResumeBGM();

    // --- effects ---
    // Plays `id` once (effects never loop) and remembers its instance; false for an unknown id.
    bool PlaySE(SE_ID id, bool loop = false);
    // Stop / pause / resume the last started instance of `id`.
    void StopSE(SE_ID id);
    void PauseSE(SE_ID id);
    void ResumeSE(SE_ID id);

    // Pauses / resumes the music and all effects.
    void AllPause();
    void AllResume();

    // --- volumes (the player's, stored only at destruction) ---
    void SetBGMVolume(float volume);
    float GetBGMVolume();
    void SetSEVolume(float volume);
    float GetSEVolume();
    void ResetBGMVolume();
    void ResetSEVolume();

    // Stores the music and effect volumes (not while muted, when the engine
    // plays at 0); called when the app goes to the background, which every
    // normal exit passes through.
    void SaveVolumes();
    // Records the mute flag in "SOUND_MUTE" and flushes; volumes are untouched.
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }

    // Last started instance of an effect (0 before its first play).
    unsigned GetSEHandle(SE_ID id) const;

private:
    SoundManager();
    ~SoundManager();

    static bool isValidSE(SE_ID id) { return id >= 0 && id < SE_COUNT; }

    unsigned m_SeHandle[SE_COUNT] = {};  // last started instance of each effect
    bool m_Mute = false;
};
