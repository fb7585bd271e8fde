// test_audio.cpp - the audio player's bookkeeping (handles, volumes, music
// state, started effects) without a device, with a recording device, and on
// SDL_mixer's dummy driver with a small WAV written by the test.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/files.h"
#include "engine/platform/backend_internal.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Writes a short 16-bit mono 22050 Hz sine tone as a WAV file.
void writeToneWav(const std::string& path, int frames) {
    // At this rate 2205 frames last 0.1 s and 22050 frames last 1 s, the two lengths the fixture
    // writes.
    const int rate = 22050;
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    // The peak of 8000 stays well inside the int16_t range, so the cast cannot overflow.
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate));
    // Both helpers write the integer's bytes as they lie in memory. WAV fields are little-endian,
    // so the header comes out right on a little-endian host.
    auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    // Two bytes per mono sample: 2205 frames give 4410 data bytes.
    uint32_t dataBytes = static_cast<uint32_t>(frames * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, plus the samples. For 2205 frames that is 4446.
    u32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // Length of the format chunk's body, the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16
    // bytes.
    u32(out, 16);
    u16(out, 1);  // PCM
    u16(out, 1);  // mono
    u32(out, rate);
    u32(out, rate * 2);  // bytes per second
    u16(out, 2);         // block align
    u16(out, 16);        // bits per sample
    out.write("data", 4);
    u32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// Records what the player asks of the device; hands out channels like a
// mixer that reuses a channel once its sound has ended.
class RecordingDevice : public bf::AudioDevice {
public:
    bool available() const override { return true; }
    bool preloadMusic(const std::string& path) override { return log("preloadMusic " + path); }
    bool playMusic(const std::string& path, bool loop) override {
        return log("playMusic " + path + (loop ? " loop" : " once"));
    }
    void stopMusic() override { log("stopMusic"); }
    void pauseMusic() override { log("pauseMusic"); }
    void resumeMusic() override { log("resumeMusic"); }
    void rewindMusic() override { log("rewindMusic"); }
    void setMusicVolume(float v) override { musicVolume = v; }
    bool preloadEffect(const std::string& path) override { return log("preloadEffect " + path); }
    int playEffect(const std::string& path, bool, float pitch, float pan, float gain) override {
        log("playEffect " + path);
        lastPitch = pitch;
        lastPan = pan;
        lastGain = gain;
        return freshChannels ? nextChannel++ : nextChannel;
    }
    void fadeOutEffect(int channel, float) override { log("fadeOutEffect " + std::to_string(channel)); }
    float effectSeconds(const std::string&) override { return effectLength; }
    void stopEffect(int channel) override { log("stopEffect " + std::to_string(channel)); }
    void pauseEffect(int channel) override { log("pauseEffect " + std::to_string(channel)); }
    void resumeEffect(int channel) override { log("resumeEffect " + std::to_string(channel)); }
    void pauseAllEffects() override { log("pauseAllEffects"); }
    void resumeAllEffects() override { log("resumeAllEffects"); }
    void stopAllEffects() override { log("stopAllEffects"); }
    void setEffectVolume(float v) override { effectVolume = v; }

    // Always returns true, so the methods that return its result report success to the player.
    bool log(const std::string& call) {
        calls.push_back(call);
        return true;
    }

    // How many calls start with `prefix`.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::string> calls;
    int nextChannel = 0;
    bool freshChannels = false;  // every start gets a new channel (nothing has ended)
    float effectLength = 0.f;    // what effectSeconds answers (0: not known)
    float musicVolume = -1, effectVolume = -1;
    float lastPitch = 0, lastPan = 0, lastGain = 0;
};

// Gives each test a fresh scratch folder with a short effect and a longer music file, and makes
// that folder the only search path. Relative names in the tests therefore resolve inside it, and a
// name not written here counts as missing.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<ScratchDir>("audio");
        ASSERT_TRUE(scratch_->ok());
        dir_ = scratch_->str();
        fs::create_directories(dir_ + "/sound/se");
        writeToneWav(dir_ + "/sound/se/tone.wav", 2205);
        writeToneWav(dir_ + "/tone_music.wav", 22050);
        // The search paths are shared by the whole process, so the old ones are kept for TearDown
        // to put back.
        savedPaths_ = bf::files::searchPaths();
        bf::files::setSearchPaths({dir_});
        tone_ = dir_ + "/sound/se/tone.wav";
    }
    void TearDown() override {
        // The paths are restored before the folder goes, so they do not name a deleted folder.
        bf::files::setSearchPaths(savedPaths_);
        scratch_.reset();
    }

    std::unique_ptr<ScratchDir> scratch_;
    std::string dir_;
    std::string tone_;
    std::vector<std::string> savedPaths_;
};

// --- bookkeeping without a device -------------------------------------------------

TEST_F(AudioTest, HandlesAreUniqueAndPositiveEvenWhenSilent) {
    bf::Audio audio;
    std::set<unsigned> handles;
    for (int i = 0; i < 1000; ++i) {
        // Odd rounds name a file that exists, even rounds one that does not. Both must yield a
        // fresh handle, so the return value does not tell a caller that a file was missing.
        unsigned h = audio.playEffect(i % 2 ? "sound/se/tone.wav" : "sound/se/missing.mp3");
        EXPECT_GE(h, 1u);
        handles.insert(h);
    }
    // The set drops duplicates, so a size of 1000 proves that no handle came twice.
    EXPECT_EQ(handles.size(), 1000u);
    audio.stopEffect(5);  // a handle without a device does nothing
    audio.stopEffect(0);
}

TEST_F(AudioTest, VolumesAreKeptAndClamped) {
    struct Case {
        float in, kept;
    };
    // Values inside 0 to 1 pass unchanged, -0.5 is raised to 0 and 3 lowered to 1. NaN needs its
    // own case because every ordered comparison with it is false, so a plain range check can let
    // it through; it must end as 0.
    const Case cases[] = {{0.45f, 0.45f}, {0.8f, 0.8f}, {0.f, 0.f}, {1.f, 1.f}, {-0.5f, 0.f}, {3.f, 1.f}, {NAN, 0.f}};
    bf::Audio audio;
    RecordingDevice device;
    audio.attach(&device);
    for (const Case& c : cases) {
        audio.setMusicVolume(c.in);
        audio.setEffectVolume(c.in);
        EXPECT_EQ(audio.musicVolume(), c.kept) << c.in;
        EXPECT_EQ(audio.effectVolume(), c.kept) << c.in;
        // The device must get the clamped value, not the one the caller passed.
        EXPECT_EQ(device.musicVolume, c.kept);
        EXPECT_EQ(device.effectVolume, c.kept);
        EXPECT_EQ(audio.musicState().volume, c.kept);
    }
    // Volumes set while silent reach a device attached later.
    bf::Audio later;
    later.setMusicVolume(0.45f);
    later.setEffectVolume(0.8f);
    RecordingDevice second;
    later.attach(&second);
    EXPECT_EQ(second.musicVolume, 0.45f);
    EXPECT_EQ(second.effectVolume, 0.8f);
}

TEST_F(AudioTest, MusicStateFollowsPlayPauseResumeStop) {
    bf::Audio audio;
    // This device returns false from playMusic, and the tracks named below are not in the scratch
    // folder. The state must follow what was asked for all the same, not what can be heard.
    auto nullDevice = bf::CreateNullAudioDevice();
    audio.attach(nullDevice.get());

    bf::Audio::MusicState s = audio.musicState();
    EXPECT_EQ(s.file, "");
    EXPECT_FALSE(s.playing);
    EXPECT_FALSE(audio.isMusicPlaying());

    audio.pauseMusic();  // nothing playing: no effect
    EXPECT_FALSE(audio.musicState().paused);

    audio.playMusic("sound/bgm/office_000.mp3", true);
    // The state is returned as a snapshot, so it has to be fetched again after each step.
    s = audio.musicState();
    EXPECT_EQ(s.file, "sound/bgm/office_000.mp3");
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.looping);
    EXPECT_FALSE(s.paused);
    EXPECT_TRUE(audio.isMusicPlaying());

    audio.pauseMusic();
    s = audio.musicState();
    // A paused track still counts as playing in the state, while isMusicPlaying() is true only for
    // a track that is playing and not paused.
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.paused);
    EXPECT_FALSE(audio.isMusicPlaying());

    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());

    audio.pauseMusic();
    audio.playMusic("sound/bgm/town_000.mp3", false);  // a new track is not paused
    s = audio.musicState();
    EXPECT_EQ(s.file, "sound/bgm/town_000.mp3");
    EXPECT_FALSE(s.looping);
    EXPECT_FALSE(s.paused);

    audio.stopMusic();
    s = audio.musicState();
    EXPECT_FALSE(s.playing);
    EXPECT_FALSE(s.paused);
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();  // a stopped track does not come back by resume
    EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(AudioTest, EffectsStartedAreTakenInOrderAndCleared) {
    bf::Audio audio;
    // Neither a device nor these files exist here, yet each start must still be recorded.
    unsigned a = audio.playEffect("sound/se/button.mp3");
    unsigned b = audio.playEffect("sound/se/money.mp3");
    unsigned c = audio.playEffect("sound/se/button.mp3");
    std::vector<bf::Audio::EffectStart> started = audio.takeEffectsStarted();
    // Fatal on purpose: the indexing below would read past the end of a shorter list.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].file, "sound/se/button.mp3");
    EXPECT_EQ(started[0].handle, a);
    EXPECT_EQ(started[1].file, "sound/se/money.mp3");
    EXPECT_EQ(started[1].handle, b);
    // The first and third starts name the same file, so only the handle tells them apart.
    EXPECT_EQ(started[2].handle, c);
    // Taking the list also empties it, so a second call right after finds nothing.
    EXPECT_TRUE(audio.takeEffectsStarted().empty());
    // Nobody reading the list must not make it grow without end.
    for (int i = 0; i < 10000; ++i) audio.playEffect("sound/se/keyboard.mp3");
    // Checks only that some starts were dropped; the exact limit is left open.
    EXPECT_LT(audio.takeEffectsStarted().size(), 10000u);
}

// --- what reaches the device --------------------------------------------------------

TEST_F(AudioTest, DeviceGetsFullPathsAndMissingFilesStaySilent) {
    bf::Audio audio;
    RecordingDevice device;
    audio.attach(&device);
    audio.preloadEffect("sound/se/tone.wav");
    audio.preloadEffect("sound/se/missing.mp3");
    // Neither a path that climbs out through ".." nor an absolute one may reach the device, so no
    // preloadMusic entry is expected.
    audio.preloadMusic("../etc/passwd");
    audio.preloadMusic("/etc/passwd");
    audio.playEffect("sound/se/missing.mp3");
    // Pitch 9, pan -4 and gain 2 all lie out of range and must arrive as 2, -1 and 1.
    audio.playEffect("sound/se/tone.wav", false, 9.f, -4.f, 2.f);
    // Of the six calls above only the two naming the existing file get through, each with its full
    // path.
    std::vector<std::string> want = {"preloadEffect " + tone_, "playEffect " + tone_};
    EXPECT_EQ(device.calls, want);
    EXPECT_EQ(device.lastPitch, 2.f);  // clamped to the supported range
    EXPECT_EQ(device.lastPan, -1.f);
    EXPECT_EQ(device.lastGain, 1.f);
}

TEST_F(AudioTest, StaleHandleDoesNotReachTheSoundNowOnItsChannel) {
    bf::Audio audio;
    RecordingDevice device;
    audio.attach(&device);
    device.nextChannel = 3;
    unsigned first = audio.playEffect("sound/se/tone.wav");
    unsigned second = audio.playEffect("sound/se/tone.wav");  // channel 3 again: the first has ended
    // Forgets the two playEffect entries, so the list shows only what the handles cause from here
    // on.
    device.calls.clear();
    // Channel 3 now belongs to the second handle; passing this stop on would silence the wrong
    // sound.
    audio.stopEffect(first);
    audio.pauseEffect(first);
    EXPECT_TRUE(device.calls.empty());
    audio.pauseEffect(second);
    audio.resumeEffect(second);
    audio.stopEffect(second);
    audio.stopEffect(second);  // already stopped
    // The stop appears once although it was asked for twice, because a stopped handle no longer
    // leads to its channel.
    std::vector<std::string> want = {"pauseEffect 3", "resumeEffect 3", "stopEffect 3"};
    EXPECT_EQ(device.calls, want);
}

TEST_F(AudioTest, PlayingANewTrackStopsTheOldOne) {
    bf::Audio audio;
    RecordingDevice device;
    audio.attach(&device);
    audio.playMusic("tone_music.wav", true);
    audio.playMusic("tone_music.wav", true);
    audio.rewindMusic();
    // The first play has nothing to stop, so stopMusic comes only before the second. Playing the
    // same file again restarts it and is not skipped.
    std::vector<std::string> want = {"playMusic " + dir_ + "/tone_music.wav loop", "stopMusic",
                                     "playMusic " + dir_ + "/tone_music.wav loop", "rewindMusic"};
    EXPECT_EQ(device.calls, want);
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object, as a string
    // literal does. The old value is copied, since setenv may invalidate what getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = getenv(name);
        // Tells an unset variable from one set to an empty string, so the destructor can restore
        // either state.
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool hadOld_;
    std::string old_;
};

// --- voices, their limits and the music's fades --------------------------------------

constexpr float kFrame = 1.f / 60.f;

// Handles of the voices sounding now.
std::vector<unsigned> voiceHandles(const bf::Audio& audio) {
    std::vector<unsigned> out;
    for (const bf::Audio::Voice& v : audio.voices()) out.push_back(v.handle);
    return out;
}

TEST_F(AudioTest, AFullEffectReplacesItsOldestVoiceOrLetsItRingOut) {
    struct Case {
        const char* name;
        bf::Audio::WhenFull whenFull;
        int limit;
        int kept[3];  // which starts (0-based) still sound after six, one a frame
        int cut;      // voices cut short (faded out) on the device
        int joined;   // starts that joined a voice instead of sounding
    };
    const Case cases[] = {
        {"clicks: the newest replace the oldest", bf::Audio::WhenFull::ReplaceOldest, 3, {3, 4, 5}, 3, 0},
        {"a long sound rings out, the rest join it", bf::Audio::WhenFull::KeepPlaying, 2, {0, 1, -1}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bf::Audio audio;
        RecordingDevice device;
        device.freshChannels = true;
        audio.attach(&device);
        audio.setEffectLimit("sound/se/tone.wav", c.limit, c.whenFull);
        std::vector<unsigned> handles;
        for (int i = 0; i < 6; ++i) {
            handles.push_back(audio.playEffect("sound/se/tone.wav"));
            audio.update(kFrame);
            EXPECT_LE(audio.voices().size(), size_t(c.limit));
        }
        std::vector<unsigned> want;
        for (int k : c.kept)
            if (k >= 0) want.push_back(handles[size_t(k)]);
        EXPECT_EQ(voiceHandles(audio), want);
        EXPECT_EQ(device.count("fadeOutEffect"), c.cut);
        EXPECT_EQ(device.count("playEffect"), 6 - c.joined);
        int joined = 0;
        for (const bf::Audio::EffectStart& e : audio.takeEffectsStarted()) joined += e.joined ? 1 : 0;
        EXPECT_EQ(joined, c.joined);
        // A joined start's handle reaches the voice it joined.
        if (c.joined) {
            device.calls.clear();
            audio.stopEffect(handles.back());
            EXPECT_EQ(device.calls, std::vector<std::string>{"stopEffect 1"});
        }
    }
}

TEST_F(AudioTest, TheSameEffectTwiceInOneFrameIsOneVoice) {
    bf::Audio audio;
    RecordingDevice device;
    device.freshChannels = true;
    audio.attach(&device);
    audio.setEffectLimit("sound/se/tone.wav", 3, bf::Audio::WhenFull::ReplaceOldest);
    unsigned a = audio.playEffect("sound/se/tone.wav");
    unsigned b = audio.playEffect("sound/se/tone.wav");               // drowned by the first: not started
    unsigned c = audio.playEffect("sound/se/tone.wav", false, 1.5f);  // another pitch is another sound
    EXPECT_NE(a, b);
    EXPECT_EQ(device.count("playEffect"), 2);
    EXPECT_EQ(voiceHandles(audio), (std::vector<unsigned>{a, c}));
    audio.update(kFrame);
    audio.playEffect("sound/se/tone.wav");  // the next frame starts a voice again
    EXPECT_EQ(device.count("playEffect"), 3);
    // Without a limit every start sounds, as before.
    bf::Audio plain;
    RecordingDevice second;
    plain.attach(&second);
    plain.playEffect("sound/se/tone.wav");
    plain.playEffect("sound/se/tone.wav");
    EXPECT_EQ(second.count("playEffect"), 2);
}

TEST_F(AudioTest, VoicesEndByTheClockAndAFastForwardedDeviceGivesTheirChannelsBack) {
    bf::Audio audio;
    RecordingDevice device;
    device.freshChannels = true;
    device.effectLength = 0.5f;
    audio.attach(&device);
    audio.playEffect("sound/se/tone.wav");
    audio.playEffect("sound/se/tone.wav", false, 2.f);  // twice as fast: a quarter of a second
    audio.update(0.4f);
    EXPECT_EQ(audio.voices().size(), 2u);  // the faster one is in its grace time
    audio.update(0.2f);
    EXPECT_EQ(audio.voices().size(), 1u);
    EXPECT_EQ(device.count("stopEffect 1"), 1);
    // Paused, a voice does not age; one started after the pause plays and ages as usual.
    audio.pauseAllEffects();
    unsigned after = audio.playEffect("sound/se/tone.wav", false, 2.f);
    audio.update(0.3f);
    audio.update(0.3f);
    EXPECT_EQ(audio.voices().size(), 1u);
    EXPECT_NE(voiceHandles(audio), std::vector<unsigned>{after});
    audio.update(5.f);
    EXPECT_EQ(audio.voices().size(), 1u);
    audio.resumeAllEffects();
    audio.update(0.2f);
    EXPECT_TRUE(audio.voices().empty());
    // A looping effect sounds until it is stopped.
    unsigned loop = audio.playEffect("sound/se/tone.wav", true);
    audio.update(100.f);
    EXPECT_EQ(voiceHandles(audio), std::vector<unsigned>{loop});
}

TEST_F(AudioTest, AFastForwardedRunNeverRunsOutOfChannels) {
    // Fifteen effects with limits, each started every frame for a minute of
    // frames, on SDL_mixer's dummy driver (it plays in real time, far slower).
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto device = bf::CreateSdlAudioDevice();
    ASSERT_TRUE(device->available());
    bf::Audio audio;
    audio.attach(device.get());
    std::vector<std::string> names;
    for (int i = 0; i < 15; ++i) {
        names.push_back("sound/se/tone" + std::to_string(i) + ".wav");
        writeToneWav(dir_ + "/" + names.back(), 22050 * (1 + i % 3));
        audio.preloadEffect(names.back());
        audio.setEffectLimit(names.back(), 3,
                             i % 2 ? bf::Audio::WhenFull::ReplaceOldest : bf::Audio::WhenFull::KeepPlaying);
    }
    for (int frame = 0; frame < 3600; ++frame) {
        for (const std::string& name : names) audio.playEffect(name, false, frame % 2 ? 1.f : 1.25f);
        audio.update(kFrame);
        ASSERT_LE(audio.voices().size(), 45u) << frame;
    }
    // Every effect still gets its voices: the device always had a channel.
    EXPECT_EQ(audio.voices().size(), 45u);
    audio.stopAllEffects();
    audio.attach(nullptr);
}

TEST_F(AudioTest, AChangeOfTrackFadesTheOldOneOutAndTheNewOneIn) {
    bf::Audio audio;
    RecordingDevice device;
    audio.attach(&device);
    audio.setMusicVolume(0.5f);
    audio.setMusicFade(0.4f);
    const std::string a = dir_ + "/tone_music.wav";
    writeToneWav(dir_ + "/other_music.wav", 22050);
    const std::string b = dir_ + "/other_music.wav";

    // The first track fades in from silence.
    audio.playMusic("tone_music.wav", true);
    EXPECT_EQ(device.calls, std::vector<std::string>{"playMusic " + a + " loop"});
    EXPECT_EQ(device.musicVolume, 0.f);
    for (int i = 0; i < 12; ++i) audio.update(kFrame);
    EXPECT_NEAR(device.musicVolume, 0.25f, 0.01f);
    for (int i = 0; i < 12; ++i) audio.update(kFrame);
    EXPECT_FLOAT_EQ(device.musicVolume, 0.5f);
    EXPECT_EQ(audio.musicState().fade, 1.f);

    // The next one waits until the first has faded out.
    device.calls.clear();
    audio.playMusic("other_music.wav", true);
    bf::Audio::MusicState s = audio.musicState();
    EXPECT_EQ(s.file, "other_music.wav");
    EXPECT_EQ(s.sounding, "tone_music.wav");
    EXPECT_TRUE(device.calls.empty());
    // A pause holds the fade where it is.
    for (int i = 0; i < 12; ++i) audio.update(kFrame);
    audio.pauseMusic();
    const float held = device.musicVolume;
    EXPECT_NEAR(held, 0.25f, 0.01f);
    for (int i = 0; i < 60; ++i) audio.update(kFrame);
    EXPECT_EQ(device.musicVolume, held);
    audio.resumeMusic();
    for (int i = 0; i < 12; ++i) audio.update(kFrame);
    std::vector<std::string> want = {"pauseMusic", "resumeMusic", "stopMusic", "playMusic " + b + " loop"};
    EXPECT_EQ(device.calls, want);
    EXPECT_EQ(audio.musicState().sounding, "other_music.wav");
    for (int i = 0; i < 24; ++i) audio.update(kFrame);
    EXPECT_FLOAT_EQ(device.musicVolume, 0.5f);

    // Stopping is at once, and the volume is the player's again.
    audio.stopMusic();
    EXPECT_EQ(audio.musicState().sounding, "");
    EXPECT_FLOAT_EQ(device.musicVolume, 0.5f);
}

// --- SDL_mixer on the dummy driver ---------------------------------------------------

TEST_F(AudioTest, SdlDevicePlaysOnTheDummyDriver) {
    // Declared before the device so that the variable is set when SDL opens audio and is restored
    // only after the device is destroyed.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto device = bf::CreateSdlAudioDevice();
    ASSERT_TRUE(device->available());

    // The device itself takes full paths; search paths are the player's business.
    EXPECT_TRUE(device->preloadEffect(tone_));
    EXPECT_FALSE(device->preloadEffect(dir_ + "/nothing.wav"));
    // More looping effects than the initial channel count: the pool grows.
    std::set<int> channels;
    // Looping sounds do not end by themselves, so each keeps its channel and 40 plays must give 40
    // different numbers. Every third one (0, 3, 6...) runs at pitch 1.5, so changed and normal
    // pitch are both played.
    for (int i = 0; i < 40; ++i) {
        int channel = device->playEffect(tone_, true, i % 3 ? 1.f : 1.5f, -0.5f, 0.7f);
        ASSERT_GE(channel, 0) << i;
        channels.insert(channel);
    }
    EXPECT_EQ(channels.size(), 40u);
    device->setEffectVolume(0.3f);
    device->pauseAllEffects();
    device->resumeAllEffects();
    device->stopAllEffects();
    EXPECT_EQ(device->playEffect(tone_, false, 0.75f, 1.f, 1.f), 0);  // channels are free again

    EXPECT_TRUE(device->playMusic(dir_ + "/tone_music.wav", true));
    device->pauseMusic();
    device->resumeMusic();
    device->rewindMusic();
    device->stopMusic();
    EXPECT_FALSE(device->playMusic(dir_ + "/nothing.mp3", true));

    // The player on top of it.
    bf::Audio audio;
    // The player gets a plain pointer; `device` keeps ownership and has to outlive its use here.
    audio.attach(device.get());
    audio.setEffectVolume(0.8f);
    audio.setMusicVolume(0.45f);
    audio.preloadEffect("sound/se/tone.wav");
    unsigned a = audio.playEffect("sound/se/tone.wav", false, 1.25f, 0.5f, 1.f);
    unsigned b = audio.playEffect("sound/se/tone.wav");
    EXPECT_NE(a, b);
    audio.playMusic("tone_music.wav", true);
    bf::Audio::MusicState s = audio.musicState();
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.looping);
    EXPECT_EQ(s.volume, 0.45f);
    // Counts the two plays made through the player; the 41 made directly on the device and the
    // preload are not in its list.
    EXPECT_EQ(audio.takeEffectsStarted().size(), 2u);
    audio.stopAllEffects();
    audio.stopMusic();
    // Detaches the player while the device still exists.
    audio.attach(nullptr);
}

TEST_F(AudioTest, SdlDeviceFallsBackToDummyWhenTheDriverFails) {
    // SDL knows no driver of this name, so opening with it fails and the device has to fall back
    // by itself.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    auto device = bf::CreateSdlAudioDevice();
    EXPECT_TRUE(device->available());
    EXPECT_GE(device->playEffect(tone_, false, 1.f, 0.f, 1.f), 0);
}

TEST_F(AudioTest, NullDeviceIsSilentButHarmless) {
    auto device = bf::CreateNullAudioDevice();
    EXPECT_FALSE(device->available());
    // The file exists, so the -1, meaning no channel, comes from the device and not from a missing
    // sound.
    EXPECT_EQ(device->playEffect(tone_, false, 1.f, 0.f, 1.f), -1);
    EXPECT_FALSE(device->playMusic(tone_, true));
}

}  // namespace
