// test_assets.cpp - every generated asset loads through the engine by the
// name the game uses: each picture of the two picture manifests (with its
// pixel size checked against the manifest), each frame of the walker sheet,
// the three fonts, the 24 sounds of the sound manager's tables and the two
// shaders (compiled on the headless GL context where one exists).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/automation/inspect.h"
#include "engine/core/files.h"
#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite_frame.h"
#include "scratch_dir.h"
#include "state/SoundManager.h"

using namespace bf;

namespace {

// ---------------------------------------------------------------------------
// Manifests
// ---------------------------------------------------------------------------

const std::string kPictureTools = std::string(BF_SOURCE_DIR) + "/tools/pictures/";
const char* const kScenesManifest = "scenes.manifest";
const char* const kCharactersManifest = "characters.manifest";
const char* const kWalkerSheet = "deformed_character.plist";
const char* const kSheetGroup = "sheet";  // frames inside the walker sheet, not files

// One manifest line: name<TAB>WxH<TAB>group<TAB>description.
struct PictureEntry {
    std::string name;
    int width = 0, height = 0;
    std::string group;
    std::string manifest;
    int line = 0;
};

struct Manifests {
    std::vector<PictureEntry> entries;
    std::vector<std::string> problems;  // unreadable files and malformed lines
};

// Reads one manifest; malformed lines go to problems with file and line.
void ReadManifest(const std::string& file, Manifests* out) {
    std::ifstream in(kPictureTools + file);
    if (!in) {
        out->problems.push_back(file + ": cannot be read");
        return;
    }
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(text);
        for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
        PictureEntry e;
        e.manifest = file;
        e.line = lineNo;
        char x = 0;
        std::istringstream size(fields.size() > 1 ? fields[1] : "");
        if (fields.size() < 3 || !(size >> e.width >> x >> e.height) || x != 'x' || e.width <= 0 || e.height <= 0) {
            out->problems.push_back(file + ":" + std::to_string(lineNo) + ": malformed line '" + text + "'");
            continue;
        }
        e.name = fields[0];
        e.group = fields[2];
        out->entries.push_back(e);
    }
}

const Manifests& AllManifests() {
    static const Manifests m = [] {
        Manifests r;
        ReadManifest(kScenesManifest, &r);
        ReadManifest(kCharactersManifest, &r);
        return r;
    }();
    return m;
}

std::vector<PictureEntry> EntriesOf(const std::string& group) {
    std::vector<PictureEntry> r;
    for (const PictureEntry& e : AllManifests().entries)
        if (e.group == group) r.push_back(e);
    return r;
}

std::string Where(const PictureEntry& e) { return e.manifest + ":" + std::to_string(e.line) + " " + e.name; }

// ---------------------------------------------------------------------------
// The groups (either manifest may list pictures of a group) and how many
// pictures each holds at least (the roster's 29 customer types fix the
// portrait, photo and walker counts).
// ---------------------------------------------------------------------------

constexpr int kCustomerTypes = 29;

struct GroupRow {
    const char* group;
    int minimum;
};

const GroupRow kGroups[] = {
    {"misc", 3},  // none, splash, effect ...
    {"buttons", 10},
    {"hud", 10},
    {"office", 3},  // one background per office grade
    {"town", 6},    // one background per territory
    {"popups", 10},
    {"story", 12},                       // 3 opening + 6 chapters + 3 ending
    {"territory", 12},                   // icons and share pictures of 6 territories
    {"album", 2 * kCustomerTypes},       // colour photo and shadow
    {"characters", 4 * kCustomerTypes},  // four portrait moods
    {kSheetGroup, 2 * kCustomerTypes},   // two walking frames
};

std::string GroupName(const ::testing::TestParamInfo<GroupRow>& info) { return info.param.group; }
// Names the group in failure messages instead of dumping the row bytes.
void PrintTo(const GroupRow& row, std::ostream* os) { *os << row.group; }

// ---------------------------------------------------------------------------
// Fixtures
// ---------------------------------------------------------------------------

// Searches exactly this build's resources: the committed ones, then the
// generated ones (restoring whatever list was in force before).
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = files::searchPaths();
        files::setSearchPaths({std::string(BF_SOURCE_DIR) + "/resources", std::string(BF_BINARY_DIR) + "/generated"});
    }
    void TearDown() override {
        files::setSearchPaths(saved_);
        DrainAutoreleasePool();
    }
    std::vector<std::string> saved_;
};

// Pictures decode without GL: the renderer is put in record-only mode.
class PictureGroupTest : public AssetTest, public ::testing::WithParamInterface<GroupRow> {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        wasGL_ = Renderer::shared().hasGL();
        Renderer::shared().setGLAvailable(false);
    }
    void TearDown() override {
        AssetTest::TearDown();
        if (wasGL_) Renderer::shared().setGLAvailable(true);
    }
    bool wasGL_ = false;
};

// The SDL backend opened headless (offscreen GL, dummy audio) once per suite;
// tests that need it skip when it cannot be opened here.
class HeadlessAssetTest : public AssetTest {
protected:
    static void SetUpTestSuite() {
        backend_ = CreateSdlBackend().release();
        BackendConfig config;
        config.headless = true;
        std::string error;
        if (!backend_->open(config, &error)) {
            delete backend_;
            backend_ = nullptr;
            return;
        }
        Renderer::shared().setGLAvailable(backend_->hasGL());
    }
    static void TearDownTestSuite() {
        Renderer::shared().setGLAvailable(false);
        if (backend_) backend_->close();
        delete backend_;
        backend_ = nullptr;
    }
    static Backend* backend_;
};
Backend* HeadlessAssetTest::backend_ = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// The manifests themselves
// ---------------------------------------------------------------------------

TEST(AssetManifests, AreWellFormedWithUniqueNamesInKnownGroups) {
    const Manifests& m = AllManifests();
    for (const std::string& p : m.problems) ADD_FAILURE() << p;
    std::set<std::string> groups;
    for (const GroupRow& g : kGroups) groups.insert(g.group);
    std::map<std::string, std::string> seen;
    for (const PictureEntry& e : m.entries) {
        auto dup = seen.emplace(e.name, Where(e));
        EXPECT_TRUE(dup.second) << Where(e) << " is also listed at " << dup.first->second;
        EXPECT_EQ(groups.count(e.group), 1u) << Where(e) << ": unknown group '" << e.group << "'";
        const std::string ext = e.name.size() > 4 ? e.name.substr(e.name.size() - 4) : "";
        EXPECT_TRUE(ext == ".png" || ext == ".jpg") << Where(e) << ": not a picture name";
    }
}

// ---------------------------------------------------------------------------
// Pictures, one test per group
// ---------------------------------------------------------------------------

class PictureFiles : public PictureGroupTest {};

TEST_P(PictureFiles, LoadWithTheManifestSize) {
    const GroupRow& row = GetParam();
    const std::vector<PictureEntry> entries = EntriesOf(row.group);
    EXPECT_GE(int(entries.size()), row.minimum) << "group " << row.group;
    for (const PictureEntry& e : entries) {
        std::string error;
        // The cache is left as it was found: a picture it holds (sprites and
        // sheet frames made earlier use that texture) is checked as it is,
        // one it lacks is loaded and dropped again, keeping the run small.
        const bool held = TextureCache::shared().get(e.name) != nullptr;
        if (!held && !LoadAsset(e.name, &error)) {
            ADD_FAILURE() << Where(e) << ": " << error;
            continue;
        }
        Texture2D* t = TextureCache::shared().addImage(e.name);
        ASSERT_NE(t, nullptr) << Where(e);
        EXPECT_EQ(t->pixelWidth(), e.width) << Where(e);
        EXPECT_EQ(t->pixelHeight(), e.height) << Where(e);
        if (!held) TextureCache::shared().removeTexture(e.name);
    }
}

// The groups of picture files (sheet = false) or of sheet frames (true).
std::vector<GroupRow> GroupsOf(bool sheet) {
    std::vector<GroupRow> r;
    for (const GroupRow& g : kGroups)
        if ((std::string(g.group) == kSheetGroup) == sheet) r.push_back(g);
    return r;
}

INSTANTIATE_TEST_SUITE_P(Groups, PictureFiles, ::testing::ValuesIn(GroupsOf(false)), GroupName);

// ---------------------------------------------------------------------------
// The walker sheet's frames
// ---------------------------------------------------------------------------

class SheetFrames : public PictureGroupTest {};

TEST_P(SheetFrames, AreInTheSheetWithTheManifestSize) {
    const GroupRow& row = GetParam();
    std::string error;
    ASSERT_TRUE(LoadAsset(kWalkerSheet, &error)) << error;
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile(kWalkerSheet, &error)) << error;
    const std::vector<PictureEntry> entries = EntriesOf(row.group);
    EXPECT_GE(int(entries.size()), row.minimum);
    for (const PictureEntry& e : entries) {
        SpriteFrame* f = SpriteFrameCache::shared().getSpriteFrameByName(e.name);
        ASSERT_NE(f, nullptr) << Where(e) << ": no such frame in " << kWalkerSheet;
        ASSERT_NE(f->getTexture(), nullptr) << Where(e);
        EXPECT_EQ(int(f->getOriginalSize().width), e.width) << Where(e);
        EXPECT_EQ(int(f->getOriginalSize().height), e.height) << Where(e);
        // Frames are trimmed to their drawn part, which lies inside the whole frame.
        const Rect& r = f->getRect();
        const float w = f->isRotated() ? r.size.height : r.size.width;
        const float h = f->isRotated() ? r.size.width : r.size.height;
        EXPECT_LE(std::fabs(f->getOffset().x) * 2 + w, float(e.width)) << Where(e);
        EXPECT_LE(std::fabs(f->getOffset().y) * 2 + h, float(e.height)) << Where(e);
        EXPECT_LE(r.origin.x + r.size.width, float(f->getTexture()->pixelWidth())) << Where(e);
        EXPECT_LE(r.origin.y + r.size.height, float(f->getTexture()->pixelHeight())) << Where(e);
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, SheetFrames, ::testing::ValuesIn(GroupsOf(true)), GroupName);

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

const char* const kFonts[] = {"fonts/mplus-2p-black.ttf", "fonts/mplus-2p-bold.ttf", "fonts/tetsubinGothic.ttf"};

class Fonts : public AssetTest {};

TEST_F(Fonts, OpenThroughTheEngine) {
    for (const char* font : kFonts) {
        std::string error;
        EXPECT_TRUE(LoadAsset(font, &error)) << font << ": " << error;
    }
}

// ---------------------------------------------------------------------------
// Sounds: the file names are exactly the sound manager's tables
// ---------------------------------------------------------------------------

const char* const kBgmFiles[] = {"office_000.mp3", "office_001.mp3", "story_op.mp3", "story.mp3",   "story_ed.mp3",
                                 "threat.mp3",     "town_000.mp3",   "town_001.mp3", "town_002.mp3"};
const char* const kSeFiles[] = {"button.mp3",    "keyboard.mp3",      "door_open.mp3",      "knock_000.mp3",
                                "knock_001.mp3", "knock_002.mp3",     "knock_003.mp3",      "money.mp3",
                                "page.mp3",      "threat_apper.mp3",  "threat_success.mp3", "threat_escape.mp3",
                                "text.mp3",      "button_threat.mp3", "gang_come_001.mp3"};
constexpr size_t kSoundCount = 24;

struct Sound {
    std::string name;  // resource name, e.g. "sound/bgm/story.mp3"
    bool music;
};

std::vector<Sound> AllSounds() {
    std::vector<Sound> r;
    for (const char* f : kBgmFiles) r.push_back({std::string("sound/bgm/") + f, true});
    for (const char* f : kSeFiles) r.push_back({std::string("sound/se/") + f, false});
    return r;
}

TEST(SoundNames, AreTheSoundManagersTables) {
    ASSERT_EQ(std::size(kBgmFiles), size_t(BGM_COUNT));
    ASSERT_EQ(std::size(kSeFiles), size_t(SE_COUNT));
    for (int i = 0; i < BGM_COUNT; ++i) EXPECT_STREQ(SoundManager::m_BgmPath[i], kBgmFiles[i]) << "BGM_ID " << i;
    for (int i = 0; i < SE_COUNT; ++i) EXPECT_STREQ(SoundManager::m_SePath[i], kSeFiles[i]) << "SE_ID " << i;
    EXPECT_EQ(AllSounds().size(), kSoundCount);
}

class Sounds : public HeadlessAssetTest {};

TEST_F(Sounds, ExistAndPreloadThroughTheEngine) {
    for (const Sound& s : AllSounds()) {
        EXPECT_FALSE(files::fullPath(s.name).empty()) << s.name << " is missing";
        std::string error;
        EXPECT_TRUE(LoadAsset(s.name, &error)) << s.name << ": " << error;
    }
}

TEST_F(Sounds, DecodeOnTheAudioDevice) {
    if (!backend_ || !backend_->audio().available()) GTEST_SKIP() << "no audio device (dummy driver) here";
    AudioDevice& device = backend_->audio();
    for (const Sound& s : AllSounds()) {
        const std::string path = files::fullPath(s.name);
        ASSERT_FALSE(path.empty()) << s.name;
        EXPECT_TRUE(s.music ? device.preloadMusic(path) : device.preloadEffect(path)) << s.name << " does not decode";
    }
}

// ---------------------------------------------------------------------------
// Shaders
// ---------------------------------------------------------------------------

class Shaders : public HeadlessAssetTest {};

TEST_F(Shaders, ExistAndCompileOnHeadlessGL) {
    for (const char* name : {"shader.vsh", "shader.fsh"}) EXPECT_FALSE(files::fullPath(name).empty()) << name;
    if (!backend_ || !backend_->hasGL()) GTEST_SKIP() << "no offscreen GL context here";
    for (const char* name : {"shader.vsh", "shader.fsh"}) {
        std::string error;
        EXPECT_TRUE(LoadAsset(name, &error)) << name << ": " << error;
    }
}

// ---------------------------------------------------------------------------
// Faults: a missing or broken asset is a clear message, not a crash
// ---------------------------------------------------------------------------

class AssetFaults : public PictureGroupTest {};

TEST_F(AssetFaults, MissingAndCorruptAssetsNameTheFile) {
    ScratchDir scratch("assets");
    ASSERT_TRUE(scratch.ok());
    files::addSearchPath(scratch.str());
    const std::string broken = scratch.str() + "/broken_picture.png";
    { std::ofstream(broken) << "this is not a PNG"; }

    struct Case {
        const char* name;
    } cases[] = {{"no_such_picture.png"}, {"broken_picture.png"}, {"fonts/no_such_font.ttf"}, {"readme.txt"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadAsset(c.name, &error)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": message '" << error << "'";
    }
    EXPECT_EQ(TextureCache::shared().addImage("broken_picture.png"), nullptr);
}
