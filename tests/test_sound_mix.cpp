// test_sound_mix.cpp - what a player hears while playing, read through
// `dump audio` in the real game driven headlessly: a burst of PC taps keeps
// at most three keyboard voices, and the music fades where the scene changes.
#include <string>

#include "engine/audio/audio.h"
#include "lending/TownScene.h"
#include "office_fixture.h"
#include "state/SoundManager.h"

namespace {

// How often `needle` occurs in the part of `text` after `from`.
int countAfter(const std::string& text, const std::string& from, const std::string& needle) {
    size_t at = text.find(from);
    if (at == std::string::npos) return -1;
    int n = 0;
    for (at = text.find(needle, at); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The number after "key": in the dump's music object.
double musicNumber(const std::string& dump, const std::string& key) {
    size_t at = dump.find("\"" + key + "\":", dump.find("\"music\""));
    return at == std::string::npos ? -1 : std::stod(dump.substr(at + key.size() + 3));
}

// The string after "key": in the dump's music object.
std::string musicString(const std::string& dump, const std::string& key) {
    size_t at = dump.find("\"" + key + "\":\"", dump.find("\"music\""));
    if (at == std::string::npos) return "?";
    at += key.size() + 4;
    return dump.substr(at, dump.find('"', at) - at);
}

const std::string kKeyboard = std::string("sound/se/") + SoundManager::m_SePath[SE_KEYBOARD];

}  // namespace

// Thirty quick taps on the PC (one every 4 frames, 15 a second), on the
// desktop's mixer (SDL_mixer's dummy driver, so the effects' real lengths):
// the typing never piles up past three voices, is heard throughout, and ends.
TEST_F(OfficeTest, QuickPcTapsKeepAtMostThreeKeyboardVoices) {
    enterOffice(1000000, 10, true);
    run("dump audio");
    int most = 0, started = 0;
    for (int tap = 0; tap < 30; ++tap) {
        run(kTapPc);
        closeAdCard();
        frames(4);
        run("dump audio");
        const int voices = countAfter(lastDump(), "\"voices\"", kKeyboard);
        started += countAfter(lastDump(), "\"effects\"", kKeyboard) - voices;
        most = std::max(most, voices);
        ASSERT_LE(voices, 3) << "tap " << tap << ": " << lastDump();
    }
    EXPECT_EQ(most, 3) << "the taps never overlapped";
    EXPECT_GE(started, 10);
    // Once the typing has sounded out, its voices are gone.
    wait(1.5f);
    run("dump audio");
    EXPECT_EQ(countAfter(lastDump(), "\"voices\"", kKeyboard), 0) << lastDump();
}

// Office to town: the office music fades out, then the town's fades in; the
// automation names the new track at once.
TEST_F(OfficeTest, MusicFadesOutAndInWhenTheSceneChanges) {
    enterOffice();
    wait(1.0f);
    run("dump audio");
    const std::string office = musicString(lastDump(), "sounding");
    EXPECT_NE(office.find("office_"), std::string::npos) << lastDump();
    EXPECT_EQ(musicNumber(lastDump(), "fade"), 1.0) << lastDump();

    bf::Director::shared().replaceScene(TownScene::createScene());
    frames(2);
    run("dump audio");
    EXPECT_NE(musicString(lastDump(), "file").find("town_"), std::string::npos) << lastDump();
    EXPECT_EQ(musicString(lastDump(), "sounding"), office) << "the office music was cut: " << lastDump();
    const double leaving = musicNumber(lastDump(), "fade");
    EXPECT_GT(leaving, 0.5);
    EXPECT_LT(leaving, 1.0);

    // Within the fade time the town's track takes over, quiet at first ...
    wait(0.4f);
    run("dump audio");
    EXPECT_NE(musicString(lastDump(), "sounding").find("town_"), std::string::npos) << lastDump();
    EXPECT_LT(musicNumber(lastDump(), "fade"), 0.5) << lastDump();
    // ... and at its full volume after as long again.
    wait(0.4f);
    run("dump audio");
    EXPECT_EQ(musicNumber(lastDump(), "fade"), 1.0) << lastDump();
    EXPECT_NEAR(musicNumber(lastDump(), "volume"), SoundManager::kDefaultBgmVolume, 1e-6);
}
