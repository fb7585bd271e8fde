// test_widgets.cpp - sprite sheets, frame animation and the drawing effects:
// sheet parsing and its errors without GL, then real pixels on the headless
// GL context (batch in one call, radial timer, clipping and its inverse, page
// turn, blur shader, draw node, render texture, scroll view clipping).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/automation/inspect.h"
#include "engine/core/files.h"
#include "engine/core/image.h"
#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/effects.h"
#include "engine/scene/grid.h"
#include "engine/scene/sprite_frame.h"
#include "engine/ui/widgets.h"
#include "gl_fixture.h"
#include "scratch_dir.h"

using namespace bf;

namespace {

// Many of the numbers below follow from this view size: (320, 568) is its centre, and a 32 x 32
// grid over it has tiles of 20 x 35.5 points. Changing it means recomputing the sample points and
// pixel counts in the GL tests.
constexpr int kW = 640, kH = 1136;

using gltest::DrawFrame;
using gltest::Rgba;
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

// Test pictures and sheets live in a temporary resource folder.
const std::string& Dir() {
    // Must be declared before dir, whose initialiser calls scratch.str(). Being static, the folder
    // outlives each single test, so pictures written by one test stay readable for the others.
    static ScratchDir scratch("widgets");  // removed when the test program ends
    // The lambda runs on the first call only, so the folder is added to the search path once
    // however often Dir() is used.
    static std::string dir = [] {
        files::addSearchPath(scratch.str());
        return scratch.str();
    }();
    return dir;
}

// A w x h picture filled by fn(x, y) (y from the top).
template <class Fn>
void WritePicture(const std::string& name, int w, int h, Fn fn) {
    // Rows go in from the top and four bytes per pixel, so pixel (x, y) starts at byte (y * w + x)
    // * 4.
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = fn(x, y);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    // A failed assertion here returns from this helper only. The test is marked as failed, but its
    // body carries on.
    ASSERT_TRUE(WritePng(Dir() + "/" + name, px.data(), w, h));
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before a loader opens it.
void WriteText(const std::string& name, const std::string& text) { std::ofstream(Dir() + "/" + name) << text; }

// sheet.png: 4 x 2, a red 2 x 2 frame "wgt_red.png" at (0,0), a green one
// "wgt_green.png" at (2,0); described in sheet.plist (format 2).
void MakeSheet() {
    WritePicture("wgt_sheet.png", 4, 2, [](int x, int) { return x < 2 ? kRed : kGreen; });
    // Builds the dictionary entry of one untrimmed, unrotated 2 x 2 frame. For x = 2 the rectangle
    // reads {{2,0},{2,2}}, the right half of the picture.
    auto frame = [](const char* name, int x) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
            ",0},{2,2}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            "<key>sourceColorRect</key><string>{{0,0},{2,2}}</string><key>sourceSize</key><string>{2,2}</string>"
            "</dict>";
    };
    WriteText("wgt_sheet.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\"><dict>"
              "<key>frames</key><dict>" +
                  frame("wgt_red.png", 0) + frame("wgt_green.png", 2) +
                  "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                  "<key>size</key><string>{4,2}</string><key>textureFileName</key><string>wgt_sheet.png</string>"
                  "</dict></dict></plist>");
}

}  // namespace

// ---------------------------------------------------------------------------
// Without GL
// ---------------------------------------------------------------------------

TEST(SpriteSheet, FramesLoadByNameAndSpritesSwitchBetweenThem) {
    MakeSheet();
    std::string error;
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("wgt_sheet.plist", &error)) << error;
    SpriteFrame* red = SpriteFrameCache::shared().getSpriteFrameByName("wgt_red.png");
    SpriteFrame* green = SpriteFrameCache::shared().getSpriteFrameByName("wgt_green.png");
    ASSERT_TRUE(red && green);
    EXPECT_EQ(green->getRect().origin, Vec2(2, 0));
    // Compares pointers: the sheet loader must take its texture from the shared cache, not make a
    // second copy of the same picture.
    EXPECT_EQ(red->getTexture(), TextureCache::shared().get("wgt_sheet.png"));

    RefPtr<Sprite> s(SpriteWithFrameName("wgt_red.png"));
    EXPECT_EQ(s->getContentSize(), Size(2, 2));
    EXPECT_TRUE(IsShowingFrame(s.get(), red));
    EXPECT_TRUE(SetSpriteFrame(s.get(), "wgt_green.png"));
    EXPECT_TRUE(IsShowingFrame(s.get(), green));
    EXPECT_EQ(s->getImageName(), "wgt_green.png");
    // An unknown name has to be reported by the return value and must leave the sprite as it was,
    // which the next check confirms.
    EXPECT_FALSE(SetSpriteFrame(s.get(), "wgt_no_such_frame.png"));
    EXPECT_TRUE(IsShowingFrame(s.get(), green));  // unchanged
    RefPtr<Sprite> missing(SpriteWithFrameName("wgt_no_such_frame.png"));
    EXPECT_EQ(missing->getTexture(), nullptr);  // empty but usable

    // The automation's `load` reaches the sheet loader.
    EXPECT_TRUE(LoadAsset("wgt_sheet.plist", &error)) << error;
}

// Each sheet fails at a different stage: no file, not a property list, cut off in the middle, a
// bad number, a rectangle off the picture, and a texture that does not exist. Both the cache and
// LoadAsset must refuse all of them.
TEST(SpriteSheet, MissingOrMalformedSheetsAreErrorsNamingTheFile) {
    MakeSheet();
    WriteText("wgt_garbage.plist", "this is not a property list");
    WriteText("wgt_unclosed.plist", "<plist><dict><key>frames</key><dict><key>a</key><dict>");
    // The frame's width is the letter x, so the XML is sound and only the parsing of the rectangle
    // can fail.
    WriteText("wgt_badrect.plist",
              "<plist><dict><key>frames</key><dict><key>wgt_a.png</key><dict><key>frame</key><string>{{0,0},{x,2}}"
              "</string></dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
              "<key>textureFileName</key><string>wgt_sheet.png</string></dict></dict></plist>");
    // The rectangle starts at x = 2 and is 9 wide, so it ends at 11 while the picture is 4 wide.
    WriteText("wgt_outside.plist",
              "<plist><dict><key>frames</key><dict><key>wgt_big.png</key><dict><key>frame</key><string>{{2,0},{9,2}}"
              "</string></dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
              "<key>textureFileName</key><string>wgt_sheet.png</string></dict></dict></plist>");
    // The empty frame list leaves the missing texture as the only thing to complain about.
    WriteText("wgt_notexture.plist",
              "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>2</integer>"
              "<key>textureFileName</key><string>wgt_nowhere.png</string></dict></dict></plist>");
    for (const char* name : {"wgt_no_such_sheet.plist", "wgt_garbage.plist", "wgt_unclosed.plist", "wgt_badrect.plist",
                             "wgt_outside.plist", "wgt_notexture.plist"}) {
        // A fresh string for each sheet, so a name found in it cannot be left over from the sheet
        // before.
        std::string error;
        EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile(name, &error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_FALSE(LoadAsset(name, &error)) << name;
    }
    // The rectangle was readable and only its bounds were wrong; a refused sheet must not leave
    // such a frame behind in the shared cache.
    EXPECT_FALSE(SpriteFrameCache::shared().hasSpriteFrame("wgt_big.png"));
}

TEST(SpriteSheet, AnimateWalksTheFramesAndRestoresTheFirstWhenAsked) {
    MakeSheet();
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("wgt_sheet.plist"));
    SpriteFrame* red = SpriteFrameCache::shared().getSpriteFrameByName("wgt_red.png");
    SpriteFrame* green = SpriteFrameCache::shared().getSpriteFrameByName("wgt_green.png");
    for (bool restore : {false, true}) {
        RefPtr<Sprite> s(SpriteWithFrame(red));
        // Two frames of 0.5 s each give the duration of 1 s checked below: red from 0 to 0.5 s,
        // green from there on.
        Animation* anim = Animation::createWithSpriteFrames({red, green}, 0.5f);
        anim->setRestoreOriginalFrame(restore);
        RefPtr<Animate> a(Animate::create(anim));
        EXPECT_FLOAT_EQ(a->getDuration(), 1.0f);
        a->startWithTarget(s.get());
        // Starts the clock at zero, so the following steps add up to 0.25, 0.75 and 1.25 s.
        a->step(0.0f);
        a->step(0.25f);
        EXPECT_TRUE(IsShowingFrame(s.get(), red));
        a->step(0.5f);  // 0.75 s
        EXPECT_TRUE(IsShowingFrame(s.get(), green));
        a->step(0.5f);  // past the end
        EXPECT_TRUE(a->isDone());
        // After the end the sprite stays on the last frame, green, unless the animation was told
        // to restore the frame it had at the start, red.
        EXPECT_TRUE(IsShowingFrame(s.get(), restore ? red : green)) << restore;
    }
}

// ---------------------------------------------------------------------------
// With GL: real pixels
// ---------------------------------------------------------------------------

namespace {

class WidgetsGL : public gltest::GLTest {
protected:
    // A plain quad of colour c, w x h, centred at (x, y).
    static RefPtr<Sprite> Block(Color3B c, float w, float h, float x, float y) {
        // The sprite has no picture, so its size comes from the texture rectangle and what is seen
        // is the plain colour. The caller's RefPtr or a parent node has to keep it alive.
        RefPtr<Sprite> s(Sprite::create());
        s->setTextureRect(Rect(0, 0, w, h));
        s->setColor(c);
        s->setPosition(x, y);
        return s;
    }
};

}  // namespace

TEST_F(WidgetsGL, BatchOfASheetDrawsInOneCall) {
    MakeSheet();
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("wgt_sheet.plist"));
    RefPtr<SpriteBatchNode> batch(SpriteBatchNode::create("wgt_sheet.png", 29));
    // The frames touch in the sheet and are drawn ten times larger; linear filtering would mix red
    // and green along their common border.
    batch->getTexture()->setLinearFilter(false);
    for (int i = 0; i < 29; ++i) {
        // The colours alternate, so the single draw call counted below has to cover both frames of
        // the sheet. Each sprite is 20 points wide at a spacing of 21, and the last one ends at
        // 618, still inside the view.
        Sprite* s = SpriteWithFrameName(i % 2 ? "wgt_green.png" : "wgt_red.png");
        s->setScale(10);
        s->setPosition(20 + 21 * i, 300);
        batch->addChild(s);
    }
    render({batch.get()});
    EXPECT_EQ(Renderer::shared().lastFrameStats().drawCalls, 1);
    EXPECT_EQ(Renderer::shared().lastFrameStats().quads, 29);
    expectNear(at(20, 300), kRed, 1, "first sprite");
    expectNear(at(41, 300), kGreen, 1, "second sprite");

    batch->setBlendFunc(BlendFunc::additive());  // the glow of the pulse wave
    RefPtr<Sprite> under = Block(Color3B(0, 0, 255), 100, 100, 20, 300);
    // The blue block goes first because additive blending adds to what is already there: red (255,
    // 0, 0) over blue (0, 0, 255) gives (255, 0, 255).
    render({under.get(), batch.get()});
    expectNear(at(20, 300), {255, 0, 255, 255}, 2, "additive over blue");
}

TEST_F(WidgetsGL, RadialTimerAtAQuarterFillsExactlyTheTopRight) {
    WritePicture("wgt_white.png", 100, 100, [](int, int) { return kWhite; });
    RefPtr<ProgressTimer> t(ProgressTimer::create(Sprite::create("wgt_white.png")));
    t->setScale(2);
    t->setPosition(320, 568);  // covers 220..420 x 468..668
    struct Case {
        float percent;
        int x, y;
        bool lit;
    };
    // The fill runs clockwise from the top, y growing upwards: 25% is the top right quarter, 50%
    // adds the bottom right, 75% the bottom left and 100% the rest. The second row samples 2
    // points either side of the two edges of the quarter: x = 322 is lit and 318 is not, y = 570
    // is lit and 566 is not.
    const Case cases[] = {
        {25, 370, 618, true},  {25, 270, 618, false}, {25, 370, 518, false}, {25, 270, 518, false},
        {25, 322, 660, true},  {25, 318, 660, false}, {25, 410, 570, true},  {25, 410, 566, false},
        {50, 370, 518, true},  {50, 270, 518, false}, {75, 270, 518, true},  {75, 270, 618, false},
        {100, 270, 618, true}, {0, 370, 618, false},
    };
    // One timer serves all cases, so its shape must be rebuilt on each change, including the drop
    // from 100 to 0 at the end.
    for (const Case& c : cases) {
        t->setPercentage(c.percent);
        render({t.get()});
        expectNear(at(c.x, c.y), c.lit ? kWhite : kBlack, 2,
                   std::to_string(c.percent) + "% at " + std::to_string(c.x) + "," + std::to_string(c.y));
    }
    // The action moves it.
    RefPtr<ProgressFromTo> a(ProgressFromTo::create(1.0f, 0, 100));
    // Half of a one-second run from 0 to 100 must leave the timer at 50.
    a->startWithTarget(t.get());
    a->step(0);
    a->step(0.5f);
    EXPECT_NEAR(t->getPercentage(), 50, 0.01);
}

TEST_F(WidgetsGL, ClipShowsOnlyTheStencilAndTheInvertedClipShowsTheHole) {
    // The stencil: a 40 x 40 picture whose left half is transparent.
    WritePicture("wgt_halfstencil.png", 40, 40, [](int x, int) { return x < 20 ? Rgba{0, 0, 0, 0} : kWhite; });
    for (bool inverted : {false, true}) {
        RefPtr<Sprite> stencil(Sprite::create("wgt_halfstencil.png"));
        // The 40-pixel picture becomes 200 points wide, and its transparent half, 20 pixels, ends
        // 100 points in, at x = 320.
        stencil->setScale(5);
        stencil->setPosition(320, 568);  // covers 220..420; opaque from 320 to 420
        RefPtr<ClippingNode> clip(ClippingNode::create(stencil.get()));
        clip->setInverted(inverted);
        // At threshold 0 the pixels with alpha 0 do not count as stencil and the opaque ones do,
        // so the clip follows the picture's shape and not its rectangle.
        clip->setAlphaThreshold(0);
        // The red block fills the whole view, so a black sample can only mean that it was clipped
        // there.
        clip->addChild(Block(Color3B(255, 0, 0), 640, 1136, 320, 568).get());
        render({clip.get()});
        const std::string what = inverted ? "inverted " : "plain ";
        expectNear(at(370, 568), inverted ? kBlack : kRed, 1, what + "opaque stencil part");
        expectNear(at(270, 568), inverted ? kRed : kBlack, 1, what + "transparent stencil part");
        expectNear(at(100, 100), inverted ? kRed : kBlack, 1, what + "far outside");
    }
    // A stencil that moves and scales with actions (the tutorial's spotlight).
    RefPtr<Sprite> spot = Block(Color3B(255, 255, 255), 10, 10, 100, 100);
    RefPtr<ClippingNode> clip(ClippingNode::create(spot.get()));
    clip->setInverted(true);
    clip->addChild(Block(Color3B(0, 0, 0), 640, 1136, 320, 568).get());
    RefPtr<Sprite> under = Block(Color3B(0, 255, 0), 640, 1136, 320, 568);
    // Both actions run side by side for one second, taking the 10-point block to 200 points and to
    // the centre, where it covers 220..420 x 468..668.
    RefPtr<Spawn> move(Spawn::create(ScaleTo::create(1, 20), MoveTo::create(1, Vec2(320, 568))));
    move->startWithTarget(spot.get());
    move->step(0);
    move->step(1);
    render({under.get(), clip.get()});
    expectNear(at(320, 568), kGreen, 1, "the hole moved to the centre");
    expectNear(at(320 + 90, 568), kGreen, 1, "and grew to 200 points");
    expectNear(at(100, 100), kBlack, 1, "the veil elsewhere");
    // That hole is one plain rectangle: the veil is drawn only around it
    // (no stencil marked, nothing filled in the hole), and a hole over the
    // whole screen fills nothing.
    const double screen = 640.0 * 1136.0, hole = 200.0 * 200.0;
    // The green block fills the screen and the veil fills it except for the hole: 2 * 727040 -
    // 40000 = 1414080 pixels.
    EXPECT_NEAR(Renderer::shared().lastFrameStats().pixels, 2 * screen - hole, 1);
    // The block is now 2000 points wide and high around the centre, more than the view in both
    // directions, so only the green block's 727040 pixels remain.
    spot->setScale(200);
    render({under.get(), clip.get()});
    expectNear(at(100, 100), kGreen, 1, "a hole over everything");
    EXPECT_NEAR(Renderer::shared().lastFrameStats().pixels, screen, 1);
}

TEST_F(WidgetsGL, PageTurnBendsThePageFromTheBottomRight) {
    RefPtr<NodeGrid> page(NodeGrid::create());
    page->addChild(Block(Color3B(255, 0, 0), 640, 1136, 320, 568).get());
    RefPtr<PageTurn3D> turn(PageTurn3D::create(1.0f, Size(32, 32)));
    turn->startWithTarget(page.get());
    turn->update(0.0f);
    render({page.get()});
    expectNear(at(630, 10), kRed, 1, "flat at the start");

    // update() takes the finished fraction of the turn, not seconds, so this is the page at 30%.
    turn->update(0.3f);
    EXPECT_TRUE(page->isGridActive());
    render({page.get()});
    expectNear(at(20, 1100), kRed, 1, "the far corner still lies flat");
    // The bottom-right corner has lifted away from its place...
    expectNear(at(632, 6), kBlack, 1, "the lifted corner");
    // ...and the mesh really moved in 3D.
    bool lifted = false;
    // A grid of 32 x 32 tiles has 33 x 33 corners, hence the inclusive bounds. One raised corner
    // is enough.
    for (int j = 0; j <= 32; ++j)
        for (int i = 0; i <= 32; ++i) lifted = lifted || page->vertex(i, j).z > 0;
    EXPECT_TRUE(lifted);

    turn->update(1.0f);
    render({page.get()});
    expectNear(at(320, 568), kBlack, 1, "turned away");
    // Plays the turn from its end to its start, so one full second brings the turned page back to
    // fraction 0. The grid must then be switched off, as the last check shows.
    RefPtr<ReverseTime> back(ReverseTime::create(PageTurn3D::create(1.0f, Size(32, 32))));
    back->startWithTarget(page.get());
    back->step(0);
    back->step(1.0f);
    render({page.get()});
    expectNear(at(630, 10), kRed, 1, "back flat after the reverse");
    EXPECT_FALSE(page->isGridActive());
}

TEST_F(WidgetsGL, ATurningPageIsDrawnOnceOverItsOwnTilesAndLetsItsPictureGo) {
    // A 200 x 200 page in the middle of the view, its picture kept while it turns.
    RefPtr<NodeGrid> page(NodeGrid::create());
    // Lets the node reuse the picture of its children from frame to frame. The two renders below
    // differ only in the fraction of the turn, so the second one can bend the same picture.
    page->setContentStatic(true);
    page->addChild(Block(Color3B(255, 0, 0), 200, 200, 320, 568).get());
    RefPtr<PageTurn3D> turn(PageTurn3D::create(1.0f, Size(32, 32)));
    turn->startWithTarget(page.get());
    turn->update(0.1f);
    render({page.get()});
    // Copied by value, because the next render replaces the renderer's statistics.
    const RenderStats first = Renderer::shared().lastFrameStats();
    expectNear(at(300, 600), kRed, 1, "the flat part");
    EXPECT_TRUE(page->hasPicture());
    turn->update(0.12f);
    render({page.get()});
    const RenderStats second = Renderer::shared().lastFrameStats();
    expectNear(at(300, 600), kRed, 1, "the flat part from the kept picture");
    // The first frame draws the red block into the picture and then the mesh; the second needs the
    // mesh alone, one call fewer.
    EXPECT_EQ(second.drawCalls, first.drawCalls - 1) << "the page itself is drawn only on the first frame";
    // Only the tiles over the page: 20 x 35.5-point tiles, 11 x 7 of them here.
    EXPECT_LT(second.pixels, 12 * 20 * 8 * 35.5) << "not the whole view's mesh";
    // Finishing the turn must release the kept picture, even though the content is still marked
    // static.
    turn->update(1.0f);
    EXPECT_FALSE(page->hasPicture()) << "the turn is over";
}

TEST_F(WidgetsGL, APageTurningWithTheDepthTestOnStaysInFrontOfWhatLiesBelow) {
    // A book's next page drawn first, then the top page turning over it.
    RefPtr<Sprite> below = Block(Color3B(0, 255, 0), 640, 1136, 320, 568);
    RefPtr<NodeGrid> page(NodeGrid::create());
    page->addChild(Block(Color3B(255, 0, 0), 640, 1136, 320, 568).get());
    RefPtr<PageTurn3D> turn(PageTurn3D::create(1.0f, Size(32, 32)));
    turn->startWithTarget(page.get());
    turn->update(0.3f);
    // Set only around this render. The renderer is shared, so a depth test left on would carry
    // over into the tests that run later.
    Renderer::shared().setDepthTest(true);
    render({below.get(), page.get()});
    Renderer::shared().setDepthTest(false);
    // The lower page is drawn first, and the parts of the upper page that have not lifted must
    // still win over it with depth testing on.
    expectNear(at(20, 1100), kRed, 1, "the flat part of the turning page covers the page below");
    expectNear(at(632, 6), kGreen, 1, "the page below shows where the corner lifted");
}

TEST_F(WidgetsGL, BlurProgramBlursAnEdgeAndABrokenOneFallsBack) {
    // 64 x 16: white left half, black right half.
    WritePicture("wgt_edge.png", 64, 16, [](int x, int) { return x < 32 ? kWhite : kBlack; });
    std::string log;
    RefPtr<ShaderProgram> blur(ShaderProgram::createFromFiles("shader.vsh", "shader.fsh", &log));
    ASSERT_TRUE(blur) << log;
    // The kernel: a Gaussian over 20 taps, centre weight making it sum to 1.
    std::vector<Vec2> weights(64);
    const int n = 20;
    weights[0] = Vec2(1, 0);
    for (int i = 1; i < n; ++i) {
        const float x = float(i) / float(n - 1);
        const float g = 1.0f / (float(n) * 0.8355428f) * std::exp(-x * x * 4.4999995f);
        weights[size_t(i)] = Vec2(g, 0);
        // Every tap but the centre counts twice, once on each side, so twice its weight is taken
        // off the centre and the total stays 1. For i = 1, g is about 0.0591 and the centre falls
        // from 1 to about 0.882. A total other than 1 would brighten or darken the whole picture.
        weights[0].x -= 2 * g;
    }
    // The size of one texel in texture coordinates, so it must match the 64 x 16 picture. With
    // direction (1, 0) the blur runs across the vertical edge.
    blur->setUniformVec2("pixelSize", Vec2(1.0f / 64, 1.0f / 16));
    blur->setUniformVec2("direction", Vec2(1, 0));
    blur->setUniformInt("radius", n);
    blur->setUniformVec2Array("weights", weights);

    RefPtr<Sprite> s(Sprite::create("wgt_edge.png"));
    // Keeps the enlarged edge hard, so any softening comes from the shader, and the plain program
    // can be checked right beside the edge at the end.
    s->getTexture()->setLinearFilter(false);
    s->setScale(4);
    s->setPosition(320, 568);  // covers 192..448; the edge at x = 320
    s->setShaderProgram(blur.get());
    render({s.get()});
    // At scale 4, x = 318 falls in texel 31, the last white one, and x = 322 in texel 32, the
    // first black one. The far points lie over 30 texels from the edge, out of reach of taps that
    // go 19 texels to each side.
    const Rgba nearEdge = at(318, 568), farLeft = at(196, 568), farRight = at(444, 568);
    EXPECT_GT(nearEdge.r, 60);
    EXPECT_LT(nearEdge.r, 250);
    EXPECT_GT(at(322, 568).r, 5);  // light spilled over the edge
    EXPECT_LT(at(322, 568).r, nearEdge.r);
    EXPECT_GT(farLeft.r, 150);
    EXPECT_LT(farRight.r, 40);

    // A program that does not compile reports the log; the sprite keeps the plain one.
    log.clear();
    // The vertex source names something undeclared, so compiling fails; the result must be null
    // and the log filled.
    EXPECT_EQ(ShaderProgram::createFromSource("void main() { nonsense }", "void main(){}", &log), nullptr);
    EXPECT_FALSE(log.empty());
    // Null puts the sprite back on the plain program, and the edge must be sharp again.
    s->setShaderProgram(nullptr);
    render({s.get()});
    expectNear(at(318, 568), kWhite, 1, "plain program: a sharp edge");
    expectNear(at(322, 568), kBlack, 1, "plain program: a sharp edge");
}

TEST_F(WidgetsGL, DrawNodeDotsAndRenderTextureSprites) {
    RefPtr<DrawNode> dots(DrawNode::create());
    dots->drawDot(Vec2(100, 100), 20, Color4F(1, 1, 1, 1));
    dots->drawDot(Vec2(200, 100), 20, Color4F(1, 1, 1, 0.5f));
    render({dots.get()});
    expectNear(at(100, 100), kWhite, 1, "opaque dot");
    // 25 points above the centre of a dot with radius 20.
    expectNear(at(100, 125), kBlack, 1, "outside the dot");
    // White at half alpha over black gives 0.5 * 255, about 128, while the frame itself stays
    // opaque.
    expectNear(at(200, 100), {128, 128, 128, 255}, 2, "half-transparent dot");

    // A 64 x 32 render texture: red in its bottom-left quarter, cleared green.
    RefPtr<RenderTexture> rt(RenderTexture::create(64, 32));
    ASSERT_TRUE(rt);
    // Covers 0..32 x 0..16 of the 64 x 32 target. Only one quarter is coloured, so a flipped or
    // mirrored picture would show.
    RefPtr<Sprite> red = Block(Color3B(255, 0, 0), 32, 16, 16, 8);
    Renderer& r = Renderer::shared();
    // The frame is opened by hand because the texture has to be filled and then drawn within the
    // same frame, in that order.
    r.beginFrame(kW, kH, Rect(0, 0, kW, kH), Size(kW, kH), Color4F(0, 0, 0, 1));
    rt->renderNode(red.get(), Color4F(0, 1, 0, 1));
    rt->setScale(5);
    rt->setPosition(320, 568);  // covers 160..480 x 488..648
    rt->visit(r, Affine::identity());
    r.endFrame();
    // Fills the fixture's own buffer, which render() was not there to do, so that at() reads this
    // frame.
    ASSERT_TRUE(r.readPixels(&frame_, &w_, &h_));
    expectNear(at(200, 500), kRed, 1, "upright: red at the bottom left");
    expectNear(at(440, 630), kGreen, 1, "green at the top right");
    std::vector<uint8_t> px;
    ASSERT_TRUE(rt->readPixels(&px));
    // Rows are stored from the top, so the bottom row of 32 is number 31. Offset 0 is the red byte
    // of its first pixel; px[1] below is the green byte of the top left one.
    EXPECT_EQ(px[(31 * 64) * 4 + 0], 255);  // last row (bottom of the picture) starts red
    EXPECT_EQ(px[1], 255);                  // first row (top) starts green
}

TEST_F(WidgetsGL, ScrollViewClipsItsContainerToTheView) {
    Node* container = Node::create();
    container->setContentSize(Size(400, 1000));
    RefPtr<ScrollView> sv(ScrollView::create(Size(400, 300), container));
    sv->setPosition(100, 100);  // window 100..500 x 100..400
    container->addChild(Block(Color3B(255, 0, 0), 400, 1000, 200, 500).get());
    // Moves the 1000-point container down until its top meets the top of the 300-point window, an
    // offset of -700. It then reaches from y = -600 to 400.
    sv->setContentOffset(sv->minContainerOffset());
    render({sv.get()});
    expectNear(at(300, 250), kRed, 1, "inside the window");
    expectNear(at(300, 450), kBlack, 1, "above the window (the container's top is at the window's top)");
    expectNear(at(300, 50), kBlack, 1, "below the window");
    expectNear(at(50, 250), kBlack, 1, "left of the window");
    sv->setClippingToBounds(false);
    render({sv.get()});
    // The same point was black with clipping on. The container reaches well below the window, so
    // this pair of checks shows that the clipping hid it.
    expectNear(at(300, 50), kRed, 1, "no clipping: the container shows below the window");
}
