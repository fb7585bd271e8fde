// test_render.cpp - the renderer, textures, the texture cache, images and
// sprites: batching counts without GL, and real pixels drawn on the headless
// GL context (skipped where no offscreen GL exists).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/image.h"
#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/effects.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame.h"
#include "engine/ui/widgets.h"
#include "gl_fixture.h"
#include "scratch_dir.h"

using namespace bf;

namespace {

using gltest::DrawFrame;
using gltest::kScreenH;
using gltest::kScreenW;
using gltest::Rgba;

// A folder of test pictures, added to the resource search path once.
const std::string& PictureDir() {
    // Function statics are built on the first call, in this order, and the initialiser of dir
    // needs scratch to exist. The lambda runs once per process, so later calls return the same
    // folder without adding the search path again.
    static ScratchDir scratch("render");  // removed when the test program ends
    static std::string dir = [] {
        // With the folder on the search path the tests can pass bare names such as "quad.png" to
        // Sprite::create and the texture cache, while files are written under the full path.
        files::addSearchPath(scratch.str());
        return scratch.str();
    }();
    return dir;
}

// Writes a PNG of the given pixels (rows top to bottom) under `name`.
void WritePicture(const std::string& name, int w, int h, const std::vector<Rgba>& px) {
    // WritePng gets a bare pointer plus w and h, so px has to hold w * h entries. Colours go in
    // with straight alpha, in r, g, b, a order. A failed ASSERT here returns from this helper
    // alone; the calling test is marked as failed but runs on.
    std::vector<uint8_t> bytes;
    for (const Rgba& p : px) bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    ASSERT_TRUE(WritePng(PictureDir() + "/" + name, bytes.data(), w, h));
}

// With every channel at 0 or 255 and alpha at 255, these read back the same whether premultiplied
// or not, so a wrong colour in a probe points at the wrong texel or draw rather than at rounding.
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// quad.png: 2 x 2, red top-left, green top-right, blue bottom-left, white bottom-right.
const std::string& QuadPicture() {
    // The picture is written on the first use and the name is then kept, so many tests can share
    // the one cached texture. Its filter setting is shared too, which is why tests that switch it
    // to linear switch it back.
    static std::string name = [] {
        WritePicture("quad.png", 2, 2, {kRed, kGreen, kBlue, kWhite});
        return std::string("quad.png");
    }();
    return name;
}

// A sprite of `file`, nearest-filtered, scaled to `size` points, centred at (cx, cy).
RefPtr<Sprite> MakeSprite(const std::string& file, float size, float cx, float cy) {
    // The filter belongs to the texture, not to the sprite, so this also changes other sprites
    // showing the same file; a test that wants linear filtering sets it after calling this.
    RefPtr<Sprite> s(Sprite::create(file));
    if (s->getTexture()) s->getTexture()->setLinearFilter(false);
    // The scale is size divided by the picture's width, applied to both axes, so the height
    // follows the picture's shape: quad.png is 2 wide, and size 200 gives scale 100 and a 200 x
    // 200 square. A missing picture has width 0; the lower bound of 1 keeps the division defined.
    s->setScale(size / std::max(1.0f, s->getContentSize().width));
    s->setPosition(cx, cy);
    return s;
}

// The two ways geometry reaches the renderer.
enum class Path { Quads, Triangles };
const char* PathName(Path p) { return p == Path::Quads ? "quads" : "triangles"; }
// Every order of the two paths, for one draw after another.
struct PathPair {
    Path first, second;
    std::string name() const { return std::string(PathName(first)) + " then " + PathName(second); }
};
// Looping over these four pairs checks that a batch opened by one path is continued or broken by
// the other on the same terms, which a test of a single path would not show.
const PathPair kPathPairs[] = {
    {Path::Quads, Path::Quads},
    {Path::Quads, Path::Triangles},
    {Path::Triangles, Path::Quads},
    {Path::Triangles, Path::Triangles},
};

// Starts a frame on the whole 640 x 1136 view.
void BeginFullFrame(Color4F clear = Color4F(0, 0, 0, 1)) {
    // Framebuffer, viewport and design size are equal here, so one point is one pixel and the
    // tests can compare areas in points directly with the pixel counts in the stats. The caller
    // has to close the frame with endFrame.
    Renderer::shared().beginFrame(kScreenW, kScreenH, Rect(0, 0, kScreenW, kScreenH), Size(kScreenW, kScreenH), clear);
}

// Records `area` in one colour (premultiplied by the caller) through `path`:
// one quad, or the same square as an indexed two-triangle mesh.
void DrawRect(Path path, const Rect& area, Texture2D* texture, BlendFunc blend, Rgba colour,
              ShaderProgram* program = nullptr) {
    // The four corners start as copies of one vertex, which gives them the same colour, and then
    // get their own position and texture coordinate. Positions grow upwards while v grows
    // downwards, so the top corners take v 0, the first row of the picture.
    Vertex v;
    v.r = colour.r, v.g = colour.g, v.b = colour.b, v.a = colour.a;
    Quad q{v, v, v, v};
    q.bl.x = q.tl.x = area.minX(), q.br.x = q.tr.x = area.maxX();
    q.bl.y = q.br.y = area.minY(), q.tl.y = q.tr.y = area.maxY();
    q.tl.u = q.bl.u = 0, q.tr.u = q.br.u = 1;
    q.tl.v = q.tr.v = 0, q.bl.v = q.br.v = 1;
    Renderer& r = Renderer::shared();
    if (path == Path::Quads) {
        r.drawQuads(texture, &q, 1, blend, program);
    } else {
        // The corners are stored as bl, br, tl, tr, so the indices 0 1 2 and 2 1 3 give two
        // triangles that share the edge from br to tl and turn the same way. Together they cover
        // the same area as the quad, so both paths must give equal pixels.
        const Vertex mesh[4] = {q.bl, q.br, q.tl, q.tr};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        r.drawTriangles(texture, mesh, 4, indices, 6, blend, program);
    }
}

// ---------------------------------------------------------------------------
// Without GL: recording and counting
// ---------------------------------------------------------------------------

// Puts the renderer in no-GL mode for one test and back afterwards.
class RenderNoGL : public ::testing::Test {
protected:
    // The old mode is read before it is changed, since TearDown has to put back what was there.
    // The textures and the program are made after the switch, so they come into being without GL
    // objects.
    void SetUp() override {
        wasGL_ = Renderer::shared().hasGL();
        Renderer::shared().setGLAvailable(false);
        const uint8_t px[] = {255, 255, 255, 255};
        a_ = Texture2D::createWithPixels(px, 1, 1);
        b_ = Texture2D::createWithPixels(px, 1, 1);
        std::string log;
        other_ = ShaderProgram::createFromSource("void main(){}", "void main(){}", &log);
        ASSERT_TRUE(other_);  // without GL, programs are built later
    }
    // The references are dropped and the autorelease pool is drained while the renderer is still
    // in no-GL mode, so objects made without GL are gone before GL is declared available again.
    // When the program had no GL to begin with, the mode stays off.
    void TearDown() override {
        a_ = b_ = nullptr;
        other_ = nullptr;
        DrainAutoreleasePool();
        if (wasGL_) Renderer::shared().setGLAvailable(true);
    }
    bool wasGL_ = false;
    // Two white 1 x 1 textures and a second program, to vary batch state with.
    RefPtr<Texture2D> a_, b_;
    RefPtr<ShaderProgram> other_;
};

}  // namespace

TEST(Image, PngRoundTripAndGarbageRefused) {
    // Three pixels with different alphas. The second has alpha 0 but strong colours: a codec that
    // premultiplied, or cleared the colour of transparent pixels, would return other bytes and
    // fail the exact comparison below.
    const std::vector<uint8_t> px = {1, 2, 3, 4, 250, 251, 252, 0, 9, 8, 7, 128};
    const std::string path = PictureDir() + "/round.png";
    ASSERT_TRUE(WritePng(path, px.data(), 3, 1));
    std::vector<uint8_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(path, &back, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(back, px);

    std::string error;
    // Undecodable bytes, a missing file and a folder that does not exist are all reported by a
    // false result, and the decoder also fills in the error text.
    EXPECT_FALSE(DecodeImage("definitely not a png", &back, &w, &h, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadPng(PictureDir() + "/missing.png", &back, &w, &h));
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", px.data(), 3, 1));
}

TEST_F(RenderNoGL, TextureKeepsStraightPixelsAndKnowsOpacity) {
    // Premultiplied, the first pixel's 200 at alpha 128 would be stored as 100, so comparing the
    // raw bytes settles which form the texture keeps. That one translucent pixel is also enough to
    // make the whole texture not opaque, though the second has alpha 255.
    const uint8_t half[] = {200, 100, 50, 128, 10, 20, 30, 255};
    RefPtr<Texture2D> t(Texture2D::createWithPixels(half, 2, 1));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixels(), std::vector<uint8_t>(half, half + 8));  // not premultiplied
    EXPECT_FALSE(t->isOpaque());
    EXPECT_EQ(t->glName(), 0u);
    const uint8_t solid[] = {1, 2, 3, 255};
    EXPECT_TRUE(RefPtr<Texture2D>(Texture2D::createWithPixels(solid, 1, 1))->isOpaque());
    // Null pixels and a zero width both give a null texture instead of an empty one, so callers
    // have to test the result.
    EXPECT_EQ(Texture2D::createWithPixels(nullptr, 1, 1), nullptr);
    EXPECT_EQ(Texture2D::createWithPixels(solid, 0, 1), nullptr);
}

TEST_F(RenderNoGL, MissingOrBrokenPicturesGiveEmptySprites) {
    PictureDir();
    // The stream is a temporary, closed at the end of this statement, so the text is completely on
    // disk before the cache tries to read it as a picture.
    std::ofstream(PictureDir() + "/broken.png") << "this is no picture";
    for (const char* name : {"no_such_picture.png", "broken.png", "../escape.png"}) {
        EXPECT_EQ(TextureCache::shared().addImage(name), nullptr) << name;
        EXPECT_EQ(TextureCache::shared().addImage(name), nullptr) << name;  // remembered, logged once
        EXPECT_FALSE(TextureCache::shared().isLoaded(name));
        RefPtr<Sprite> s(Sprite::create(name));
        // Sprite::create still hands back a sprite when its picture fails to load: no texture,
        // size 0 x 0, but the requested name is kept. initWithFile is the call that reports the
        // failure, by returning false. Drawing such a sprite records no quad.
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->getTexture(), nullptr);
        EXPECT_EQ(s->getContentSize(), Size(0, 0));
        EXPECT_EQ(s->getImageName(), name);
        EXPECT_STREQ(s->typeName(), "Sprite");
        EXPECT_FALSE(RefPtr<Sprite>(Sprite::create())->initWithFile(name));
        DrawFrame({s.get()});
        EXPECT_EQ(Renderer::shared().lastFrameStats().quads, 0);
    }
}

TEST_F(RenderNoGL, SpriteTakesTheWholePictureCentredOnItsAnchor) {
    RefPtr<Sprite> s(Sprite::create(QuadPicture()));
    ASSERT_TRUE(s->getTexture());
    EXPECT_EQ(s->getContentSize(), Size(2, 2));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getTexture(), TextureCache::shared().get(QuadPicture()));
    EXPECT_EQ(s->getImageName(), QuadPicture());
    s->setPosition(100, 200);
    s->setScale(10);
    Quad q;
    // The 2 x 2 picture at scale 10 is 20 x 20 points. With the anchor in the middle and the
    // position at (100, 200) it reaches 10 points to each side, which gives 90..110 across and
    // 190..210 upwards.
    ASSERT_TRUE(s->buildQuad(s->nodeToWorldTransform(), &q));
    EXPECT_FLOAT_EQ(q.bl.x, 90);
    EXPECT_FLOAT_EQ(q.bl.y, 190);
    EXPECT_FLOAT_EQ(q.tr.x, 110);
    EXPECT_FLOAT_EQ(q.tr.y, 210);
    // Top-left corner shows texture row 0 (the picture's top).
    EXPECT_FLOAT_EQ(q.tl.u, 0);
    EXPECT_FLOAT_EQ(q.tl.v, 0);
    EXPECT_FLOAT_EQ(q.br.u, 1);
    EXPECT_FLOAT_EQ(q.br.v, 1);

    s->setOpacity(128);
    s->setColor(Color3B(255, 0, 100));
    // Opacity and tint are multiplied into the vertex colour here: red is 255 * 128 / 255 = 128
    // and blue is 100 * 128 / 255 = 50.2, stored as 50. The identity transform is enough because
    // only colours are checked.
    ASSERT_TRUE(s->buildQuad(Affine::identity(), &q));
    EXPECT_EQ(q.bl.a, 128);
    EXPECT_EQ(q.bl.r, 128);  // premultiplied
    EXPECT_EQ(q.bl.g, 0);
    EXPECT_EQ(q.bl.b, 50);
}

TEST_F(RenderNoGL, BatchesBreakOnlyWhenTextureBlendOrProgramChange) {
    Texture2D* a = a_.get();
    Texture2D* b = b_.get();
    ShaderProgram* other = other_.get();

    // One way of changing the state of a hundred otherwise equal sprites. vary gets the sprite and
    // its index before the sprite joins the tree; drawCalls is the number of batches the sequence
    // must fall into.
    struct Case {
        const char* what;
        std::function<void(Sprite*, int)> vary;
        int drawCalls;
    };
    // A batch ends where neighbouring sprites differ. Alternating states differ at each of the 99
    // borders, giving 100 batches; two runs of 50 give 2; one sprite with its own program at index
    // 50 splits the row into 50, 1 and 49, giving 3.
    const Case cases[] = {
        {"one texture", [](Sprite*, int) {}, 1},
        {"alternating textures", [&](Sprite* s, int i) { s->setTexture(i % 2 ? a : b); }, 100},
        {"two runs of textures", [&](Sprite* s, int i) { s->setTexture(i < 50 ? a : b); }, 2},
        {"alternating blend",
         [](Sprite* s, int i) {
             if (i % 2) s->setBlendFunc(BlendFunc::additive());
         },
         100},
        {"program in the middle",
         [&](Sprite* s, int i) {
             if (i == 50) s->setShaderProgram(other);
         },
         3},
    };
    for (const Case& c : cases) {
        RefPtr<Node> root(Node::create());
        for (int i = 0; i < 100; ++i) {
            Sprite* s = Sprite::createWithTexture(a);
            s->setScale(20);
            // Ten columns and ten rows, 60 points apart, put the centres at 20 to 560. The
            // 20-point sprites therefore lie wholly on the screen and do not overlap, so none is
            // skipped and the quad count must be exactly 100.
            s->setPosition(20.0f + float(i % 10) * 60, 20.0f + float(i / 10) * 60);
            c.vary(s, i);
            root->addChild(s);
        }
        DrawFrame({root.get()});
        EXPECT_EQ(Renderer::shared().lastFrameStats().drawCalls, c.drawCalls) << c.what;
        EXPECT_EQ(Renderer::shared().lastFrameStats().quads, 100) << c.what;
    }
}

TEST_F(RenderNoGL, QuadsAndTrianglesBreakBatchesOnTheSameRule) {
    Texture2D* a = a_.get();
    Texture2D* b = b_.get();
    ShaderProgram* other = other_.get();
    // Alpha 128 makes both pieces blend. With the same colour on both sides, the batch can break
    // only over the state named in the case and not over opacity, which is tested separately
    // below.
    const Rgba glass{100, 100, 100, 128};
    struct Draw {
        Texture2D* texture;
        BlendFunc blend;
        ShaderProgram* program;
    };
    struct Case {
        const char* what;
        Draw first, second;
        int drawCalls;
    };
    // Each pair differs in at most one of texture, blend and program, so a wrong count names the
    // rule that failed. No texture at all counts as a different texture.
    const Case cases[] = {
        {"same state", {a, BlendFunc::premultiplied(), nullptr}, {a, BlendFunc::premultiplied(), nullptr}, 1},
        {"texture", {a, BlendFunc::premultiplied(), nullptr}, {b, BlendFunc::premultiplied(), nullptr}, 2},
        {"texture to none",
         {a, BlendFunc::premultiplied(), nullptr},
         {nullptr, BlendFunc::premultiplied(), nullptr},
         2},
        {"blend", {a, BlendFunc::premultiplied(), nullptr}, {a, BlendFunc::additive(), nullptr}, 2},
        {"program", {a, BlendFunc::premultiplied(), nullptr}, {a, BlendFunc::premultiplied(), other}, 2},
    };
    for (const Case& c : cases)
        for (const PathPair& paths : kPathPairs) {
            const std::string what = std::string(c.what) + ", " + paths.name();
            Renderer& r = Renderer::shared();
            BeginFullFrame();
            DrawRect(paths.first, Rect(10, 10, 50, 50), c.first.texture, c.first.blend, glass, c.first.program);
            DrawRect(paths.second, Rect(100, 10, 50, 50), c.second.texture, c.second.blend, glass, c.second.program);
            r.endFrame();
            EXPECT_EQ(r.lastFrameStats().drawCalls, c.drawCalls) << what;
        }

    // A uniform set between two draws of one program reaches only the second.
    Renderer& r = Renderer::shared();
    // Here both draws use the same texture, blend and program, so without the uniform they would
    // be one batch. A batch is drawn with one set of uniform values, so changing u_level has to
    // close the first batch before the second draw is recorded.
    for (Path path : {Path::Quads, Path::Triangles}) {
        BeginFullFrame();
        DrawRect(path, Rect(10, 10, 50, 50), a, BlendFunc::premultiplied(), glass, other);
        other->setUniformFloat("u_level", 0.5f);
        DrawRect(path, Rect(100, 10, 50, 50), a, BlendFunc::premultiplied(), glass, other);
        r.endFrame();
        EXPECT_EQ(r.lastFrameStats().drawCalls, 2) << "uniform change, " << PathName(path);
    }

    // An opaque piece draws unblended on its own, but joins a batch that blends
    // the same texture (the pixels are the same); a blended piece never joins
    // an unblended batch.
    const Rgba solid{100, 100, 100, 255};
    struct OpacityCase {
        const char* what;
        Rgba first, second;
        int drawCalls;
        double blendedShare;  // of the two pieces' pixels
    };
    // Each square is 50 x 50, so the pair fills 5000 pixels. When a blended piece follows an
    // opaque one it opens its own batch, and 2500 of 5000 pixels are blended, 0.5. When the opaque
    // piece joins a blended batch it counts as blended as well, 1.0.
    const OpacityCase opacityCases[] = {
        {"opaque after opaque", solid, solid, 1, 0.0},
        {"opaque after blended", glass, solid, 1, 1.0},
        {"blended after opaque", solid, glass, 2, 0.5},
    };
    for (const OpacityCase& c : opacityCases)
        for (const PathPair& paths : kPathPairs) {
            const std::string what = std::string(c.what) + ", " + paths.name();
            BeginFullFrame();
            DrawRect(paths.first, Rect(10, 10, 50, 50), a, BlendFunc::premultiplied(), c.first);
            DrawRect(paths.second, Rect(100, 10, 50, 50), a, BlendFunc::premultiplied(), c.second);
            r.endFrame();
            EXPECT_EQ(r.lastFrameStats().drawCalls, c.drawCalls) << what;
            EXPECT_NEAR(r.lastFrameStats().blendedPixels / r.lastFrameStats().pixels, c.blendedShare, 1e-6) << what;
        }
}

TEST_F(RenderNoGL, StencilClipsNestUpToTheirLimitAndClipsEndWithTheirTarget) {
    Renderer& r = Renderer::shared();
    BeginFullFrame();
    // Pushes succeed up to the limit, and the next returns false without adding a level. A refused
    // push therefore must not be paired with a pop: exactly kMaxStencilClipDepth pops bring the
    // depth back to 0.
    for (int i = 0; i < kMaxStencilClipDepth; ++i) EXPECT_TRUE(r.pushStencilClip(false)) << i;
    EXPECT_FALSE(r.pushStencilClip(false));
    EXPECT_EQ(r.stencilClipDepth(), kMaxStencilClipDepth);
    for (int i = 0; i < kMaxStencilClipDepth; ++i) r.popStencilClip();
    EXPECT_EQ(r.stencilClipDepth(), 0);
    r.popStencilClip();  // one pop too many changes nothing
    EXPECT_EQ(r.stencilClipDepth(), 0);

    // A clip left open inside a render target ends with the target.
    RefPtr<Texture2D> target(Texture2D::createRenderTarget(8, 8));
    ASSERT_TRUE(r.pushStencilClip(false));
    r.beginStencilClipContent();
    r.beginRenderTarget(target.get(), Color4F(0, 0, 0, 0));
    // Opened and closed inside the target. The second pop finds no clip belonging to the target
    // and must not reach through to the one opened outside it, otherwise the screen content drawn
    // afterwards would lose its clip.
    ASSERT_TRUE(r.pushStencilClip(true));
    r.popStencilClip();
    r.popStencilClip();  // the target has none left: the outer clip stays
    EXPECT_EQ(r.stencilClipDepth(), 1);
    // This clip is left open on purpose. endRenderTarget has to discard it and come back to the
    // depth of 1 that held before the target began.
    ASSERT_TRUE(r.pushStencilClip(true));
    r.endRenderTarget();
    EXPECT_EQ(r.stencilClipDepth(), 1);
    r.popStencilClip();
    r.endFrame();
    // A new frame starts with none, whatever the last one left.
    ASSERT_TRUE(r.pushStencilClip(false));
    BeginFullFrame();
    EXPECT_EQ(r.stencilClipDepth(), 0);
    r.endFrame();
}

TEST_F(RenderNoGL, InvisibleAndOffScreenSpritesAreSkipped) {
    struct Case {
        const char* what;
        Vec2 position;
        uint8_t opacity;
        int quads;
    };
    // The square is 100 points wide around its position. At x 0 it spans -50..50 and still shows,
    // so it is recorded; at -100 it ends at -50, at 700 it starts at 650, past the 640 edge, and
    // at y 1300 it starts at 1250, above 1136. Opacity 0 skips it though it lies on the screen.
    const Case cases[] = {
        {"on screen", {320, 568}, 255, 1},         {"half off the left edge", {0, 568}, 255, 1},
        {"transparent", {320, 568}, 0, 0},         {"left of the screen", {-100, 568}, 255, 0},
        {"above the screen", {320, 1300}, 255, 0}, {"right of the screen", {700, 100}, 255, 0},
    };
    for (const Case& c : cases) {
        RefPtr<Sprite> s(Sprite::create());
        s->setTextureRect(Rect(0, 0, 100, 100));  // a plain quad
        s->setPosition(c.position);
        s->setOpacity(c.opacity);
        DrawFrame({s.get()});
        EXPECT_EQ(Renderer::shared().lastFrameStats().quads, c.quads) << c.what;
    }
}

// A picture knows where its drawn pixels lie and its largest fully opaque
// rectangle, for any rectangle of whole pixels in it; its pixels changing
// changes the answers.
TEST_F(RenderNoGL, TexturesKnowWhereTheirPixelsShowAndWhereTheyAreOpaque) {
    // 10 x 8, rows top to bottom: transparent but for x 2..7, y 1..6, opaque
    // except a translucent pixel at (4, 2).
    std::vector<uint8_t> px(10 * 8 * 4, 0);
    // Builds the picture described above. The translucent pixel at (4, 2) counts as visible but
    // not as opaque, so it makes the two answers differ.
    for (int y = 1; y <= 6; ++y)
        for (int x = 2; x <= 7; ++x) {
            uint8_t* p = &px[size_t(y * 10 + x) * 4];
            p[0] = 200, p[3] = (x == 4 && y == 2) ? 128 : 255;
        }
    RefPtr<Texture2D> t(Texture2D::createWithPixels(px.data(), 10, 8));
    struct Case {
        const char* what;
        Rect rect, visible, core;
    };
    // In the whole picture the pixel at (4, 2) leaves rows 3..6 as the largest opaque block, 6 x 4
    // = 24, against 3 x 6 = 18 to its right. In the left half, 2 x 6 and 3 x 4 both hold 12 pixels
    // and the tall one is expected, so another choice between equals fails here. Rectangles that
    // are not whole pixels of the picture come back untrimmed, with an empty core.
    const Case cases[] = {
        {"the whole picture", Rect(0, 0, 10, 8), Rect(2, 1, 6, 6), Rect(2, 3, 6, 4)},
        {"its left half", Rect(0, 0, 5, 8), Rect(2, 1, 3, 6), Rect(2, 1, 2, 6)},
        {"a transparent corner", Rect(8, 0, 2, 8), Rect(), Rect()},
        {"not whole pixels", Rect(0.5f, 0, 5, 8), Rect(0.5f, 0, 5, 8), Rect()},
        {"beyond the picture", Rect(5, 0, 10, 8), Rect(5, 0, 10, 8), Rect()},
    };
    for (const Case& c : cases) {
        for (int again = 0; again < 2; ++again) {  // worked out, then kept
            EXPECT_EQ(t->visibleBounds(c.rect).origin, c.visible.origin) << c.what;
            EXPECT_EQ(t->visibleBounds(c.rect).size, c.visible.size) << c.what;
            EXPECT_EQ(t->opaqueCore(c.rect).origin, c.core.origin) << c.what;
            EXPECT_EQ(t->opaqueCore(c.rect).size, c.core.size) << c.what;
        }
    }
    // Rows 0..7 made opaque: the whole picture is its own core.
    const unsigned version = t->pixelsVersion();
    // Both answers have been asked for already, so this checks that new pixels replace the kept
    // results. The changed version number is what lets a holder of older results notice that they
    // no longer apply.
    std::vector<uint8_t> solid(10 * 8 * 4, 255);
    t->updateRows(0, 8, solid.data());
    EXPECT_NE(t->pixelsVersion(), version);
    EXPECT_EQ(t->opaqueCore(Rect(0, 0, 10, 8)).size, Size(10, 8));
    EXPECT_EQ(t->visibleBounds(Rect(0, 0, 10, 8)).size, Size(10, 8));
    // A render target keeps no pixels: anything may be drawn, nothing is known opaque.
    RefPtr<Texture2D> target(Texture2D::createRenderTarget(16, 16));
    // The cautious answer for unknown content: all of it may be visible, so nothing may be
    // trimmed, and none of it is known to be opaque, so it may not hide anything.
    EXPECT_EQ(target->visibleBounds(Rect(0, 0, 16, 16)).size, Size(16, 16));
    EXPECT_EQ(target->opaqueCore(Rect(0, 0, 16, 16)).size, Size(0, 0));
}

// A quad under an occluder still to come is cut around the whole pixels it
// will cover, or left out when it lies inside; once the occluder's turn has
// come, quads are drawn whole again. Quads that are turned, shaded or of a
// sharp texture are only left out, never cut; drawing into a render target
// is never touched.
TEST_F(RenderNoGL, QuadsUnderAnOccluderAreCutAroundItUntilItsTurn) {
    // quads and pixels are what must remain after the occluder has been taken out of the quad.
    // turned, shaded, sharp and inTarget each select one condition under which the quad may not be
    // cut into pieces.
    struct Case {
        const char* what;
        Rect quad, occluder;
        bool turned, shaded, sharp, inTarget;
        int quads;
        double pixels;
    };
    const double screen = double(kScreenW) * kScreenH;
    // Turned quads are the square sheared by k both ways: a little larger.
    constexpr float k = 0.05f;
    // Moving each corner by k times its offset along the other axis multiplies the area by 1 + k *
    // k. For k = 0.05 the 2500 pixels become 2506.25, a difference the 0.01 tolerance below would
    // notice.
    const double turned = 50 * 50 * (1 + double(k) * k);
    // A hole leaves four pieces around it, and a band across the full width leaves two, above and
    // below. The band from -10 to 690 takes away only its 640 pixels on the screen, so 640 * 50 =
    // 32000 are saved. Quads that cannot be cut stay one quad with their full area unless they lie
    // wholly inside.
    const Case cases[] = {
        {"a hole in the middle", Rect(0, 0, kScreenW, kScreenH), Rect(100, 200, 200, 300), false, false, false, false,
         4, screen - 200 * 300},
        {"a band across", Rect(0, 0, kScreenW, kScreenH), Rect(-10, 100, 700, 50), false, false, false, false, 2,
         screen - kScreenW * 50},
        {"a band of part pixels", Rect(0, 0, kScreenW, kScreenH), Rect(0, 10.3f, kScreenW, 10.4f), false, false, false,
         false, 2, screen - kScreenW * 11},  // rows 10..20: centres 10.5..20.5 lie inside 10.3..20.7
        {"all of it", Rect(100, 100, 50, 50), Rect(90, 90, 100, 100), false, false, false, false, 0, 0},
        {"elsewhere", Rect(100, 100, 50, 50), Rect(300, 300, 100, 100), false, false, false, false, 1, 50 * 50},
        {"turned, across it", Rect(100, 100, 50, 50), Rect(0, 120, kScreenW, 10), true, false, false, false, 1, turned},
        {"turned, inside it", Rect(100, 100, 50, 50), Rect(0, 0, kScreenW, kScreenH), true, false, false, false, 0, 0},
        {"shaded", Rect(100, 100, 50, 50), Rect(0, 120, kScreenW, 10), false, true, false, false, 1, 50 * 50},
        {"of a sharp texture", Rect(0, 0, kScreenW, kScreenH), Rect(100, 200, 200, 300), false, false, true, false, 1,
         screen},
        {"of a sharp texture, inside it", Rect(100, 100, 50, 50), Rect(90, 90, 100, 100), false, false, true, false, 0,
         0},
        {"into a render target", Rect(0, 0, 64, 64), Rect(0, 0, 64, 64), false, false, false, true, 1, 64 * 64},
    };
    Renderer& r = Renderer::shared();
    // Used for its address: addOccluder files the area under this pointer and passOccluder finds
    // it again by the same pointer. The value of the integer plays no part.
    int owner = 0;
    for (const Case& c : cases) {
        Vertex v;
        Quad q{v, v, v, v};
        q.bl.x = q.tl.x = c.quad.minX(), q.br.x = q.tr.x = c.quad.maxX();
        q.bl.y = q.br.y = c.quad.minY(), q.tl.y = q.tr.y = c.quad.maxY();
        q.tr.u = q.br.u = 1, q.bl.v = q.br.v = 1;
        if (c.turned) {  // the same square a little turned about its centre
            const float cx = c.quad.midX(), cy = c.quad.midY();
            for (Vertex* p : {&q.bl, &q.br, &q.tl, &q.tr}) {
                // Both offsets are taken before the vertex is moved, because the new x needs the
                // old y and the new y needs the old x.
                const float dx = p->x - cx, dy = p->y - cy;
                p->x = cx + dx - k * dy, p->y = cy + dy + k * dx;
            }
        }
        // One corner with another red makes the colour run across the quad, so it no longer counts
        // as a quad of a single colour.
        if (c.shaded) q.tl.r = 10;
        RefPtr<Texture2D> target(Texture2D::createRenderTarget(64, 64));
        // Set for each case because a_ is shared by the whole loop; a sharp case would otherwise
        // change the meaning of the cases after it.
        a_->setLinearFilter(!c.sharp);
        BeginFullFrame();
        // The occluder is announced before the quad beneath it is drawn. That order is what lets
        // the renderer leave pixels out, as it learns in advance what will cover them.
        r.addOccluder(c.occluder, &owner);
        EXPECT_TRUE(r.occludersPending()) << c.what;
        if (c.inTarget) r.beginRenderTarget(target.get(), Color4F(0, 0, 0, 0));
        r.drawQuads(a_.get(), &q, 1, BlendFunc::premultiplied());
        if (c.inTarget) r.endRenderTarget();
        // The stats are copied in the middle of the frame, since the second draw below adds to the
        // running counts and is compared with this copy.
        const RenderStats under = r.currentStats();
        EXPECT_EQ(under.occluders, 1) << c.what;
        EXPECT_EQ(under.quads, c.quads) << c.what;
        EXPECT_NEAR(under.pixels, c.pixels, 0.01) << c.what;
        // What is drawn and what is left out must add up to the quad's area: with the hole, 667040
        // + 60000 = 727040, the full screen. Turned quads have another area than their rectangle,
        // and a target's pixels are not the screen's, so neither is checked this way.
        if (!c.turned && !c.inTarget)
            EXPECT_NEAR(under.pixels + under.occludedPixels,
                        std::min(screen, double(c.quad.size.width) * c.quad.size.height), 0.01)
                << c.what;
        // Its turn: from now on the quad is drawn whole.
        r.passOccluder(&owner);
        EXPECT_FALSE(r.occludersPending()) << c.what;
        r.drawQuads(a_.get(), &q, 1, BlendFunc::premultiplied());
        EXPECT_EQ(r.currentStats().quads, c.quads + 1) << c.what;
        r.endFrame();
    }
    a_->setLinearFilter(true);
    // A triangle mesh inside an occluder is left out; one across it is drawn.
    BeginFullFrame();
    // The first mesh spans 10..110 and lies inside the 300-point occluder, so none of its vertices
    // are recorded. The second spans 250..350 across the edge and keeps its 4 vertices, as meshes
    // are not cut into pieces.
    r.addOccluder(Rect(0, 0, 300, 300), &owner);
    DrawRect(Path::Triangles, Rect(10, 10, 100, 100), a_.get(), BlendFunc::premultiplied(), {255, 255, 255, 255});
    EXPECT_EQ(r.currentStats().vertices, 0);
    DrawRect(Path::Triangles, Rect(250, 10, 100, 100), a_.get(), BlendFunc::premultiplied(), {255, 255, 255, 255});
    EXPECT_EQ(r.currentStats().vertices, 4);
    r.endFrame();
    // The next frame starts without occluders.
    BeginFullFrame();
    EXPECT_FALSE(r.occludersPending());
    r.endFrame();
}

// Only occluders still to come leave anything out: with one occluder's turn
// come and another still pending, what lies inside the first is drawn (it
// goes on top of that picture) and only what lies inside the second is left
// out, on both recording paths.
TEST_F(RenderNoGL, WhatLiesInsideAnOccluderWhoseTurnHasComeIsDrawnWhileAnotherIsPending) {
    Renderer& r = Renderer::shared();
    int drawnOwner = 0, pendingOwner = 0;
    const Rect drawnArea(0, 0, 300, 300), pendingArea(320, 600, 300, 300);
    for (Path path : {Path::Quads, Path::Triangles}) {
        SCOPED_TRACE(PathName(path));
        BeginFullFrame();
        r.addOccluder(drawnArea, &drawnOwner);
        r.addOccluder(pendingArea, &pendingOwner);
        r.passOccluder(&drawnOwner);
        ASSERT_TRUE(r.occludersPending());
        DrawRect(path, Rect(10, 10, 100, 100), a_.get(), BlendFunc::premultiplied(), {255, 255, 255, 255});
        EXPECT_EQ(r.currentStats().vertices, 4) << "inside the occluder already drawn";
        EXPECT_EQ(r.currentStats().occludedPixels, 0);
        DrawRect(path, Rect(330, 610, 100, 100), a_.get(), BlendFunc::premultiplied(), {255, 255, 255, 255});
        EXPECT_EQ(r.currentStats().vertices, 4) << "inside the occluder still to come";
        EXPECT_NEAR(r.currentStats().occludedPixels, 100 * 100, 0.01);
        r.endFrame();
    }
}

TEST_F(RenderNoGL, ScissorsCutTheFillEstimateAndLeaveOutWhatLiesOutside) {
    Renderer& r = Renderer::shared();
    BeginFullFrame();
    r.pushScissor(Rect(100, 100, 200, 200));
    DrawRect(Path::Quads, Rect(400, 400, 100, 100), a_.get(), BlendFunc::premultiplied(), kWhite);
    DrawRect(Path::Triangles, Rect(400, 400, 100, 100), a_.get(), BlendFunc::premultiplied(), kWhite);
    EXPECT_EQ(r.currentStats().vertices, 0) << "outside the scissor: left out";
    DrawRect(Path::Quads, Rect(200, 100, 200, 200), a_.get(), BlendFunc::premultiplied(), kWhite);
    DrawRect(Path::Triangles, Rect(200, 100, 200, 200), a_.get(), BlendFunc::premultiplied(), kWhite);
    EXPECT_NEAR(r.currentStats().pixels, 2 * 100 * 200, 1) << "half of each lies inside";
    r.popScissor();
    DrawRect(Path::Quads, Rect(200, 100, 200, 200), a_.get(), BlendFunc::premultiplied(), kWhite);
    EXPECT_NEAR(r.currentStats().pixels, 2 * 100 * 200 + 200 * 200, 1) << "whole again after the pop";
    r.endFrame();
}

TEST_F(RenderNoGL, ARenderTargetTellsTheBoundsOfWhatWasDrawnIntoIt) {
    Renderer& r = Renderer::shared();
    RefPtr<Texture2D> target(Texture2D::createRenderTarget(64, 64));
    BeginFullFrame();
    Rect area;
    EXPECT_FALSE(r.renderTargetDrawnArea(&area)) << "no target open";
    r.beginRenderTarget(target.get(), Color4F(0, 0, 0, 0));
    EXPECT_FALSE(r.renderTargetDrawnArea(&area)) << "nothing drawn yet";
    DrawRect(Path::Quads, Rect(2, 3, 5, 6), a_.get(), BlendFunc::premultiplied(), kWhite);
    DrawRect(Path::Triangles, Rect(20, 30, 4, 4), a_.get(), BlendFunc::premultiplied(), kWhite);
    ASSERT_TRUE(r.renderTargetDrawnArea(&area));
    EXPECT_EQ(area.origin, Vec2(2, 3));
    EXPECT_EQ(area.size, Size(22, 31));
    r.endRenderTarget();
    r.endFrame();
}

TEST_F(RenderNoGL, AsyncLoadCompletesOnTheRequestedPollOnTheMainThread) {
    WritePicture("sheet.png", 2, 2, {kRed, kGreen, kBlue, kWhite});
    TextureCache& cache = TextureCache::shared();
    // The cache is shared between tests. Removing the entry makes sure the requests below start a
    // real load, whatever ran earlier.
    cache.removeTexture("sheet.png");
    // Makes loads finish on the third poll, so the test can look at the state in between. The loop
    // below covers polls 1 and 2, in which no callback may run and the texture may not be visible
    // in the cache yet.
    cache.setAsyncCompletionPolls(3);
    int calls = 0;
    Texture2D* got = nullptr;
    cache.addImageAsync("sheet.png", [&](Texture2D* t) { ++calls, got = t; });
    cache.addImageAsync("sheet.png", [&](Texture2D*) { ++calls; });  // shares the load
    int missing = 0;
    // A file that cannot be loaded still gets its callback, with a null texture. Code that counts
    // finished loads would otherwise wait for ever.
    cache.addImageAsync("not_there.png", [&](Texture2D* t) { missing += t == nullptr; });
    for (int poll = 1; poll <= 2; ++poll) {
        cache.pollAsync();
        EXPECT_EQ(calls, 0) << "poll " << poll;
        EXPECT_FALSE(cache.isLoaded("sheet.png"));
    }
    cache.pollAsync();
    // Back to 0 because the setting lives in the shared cache. The request for the loaded picture
    // below also relies on it, as it expects delivery on the very next poll.
    cache.setAsyncCompletionPolls(0);
    EXPECT_EQ(calls, 2);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got, cache.get("sheet.png"));
    EXPECT_EQ(got->pixelWidth(), 2);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(cache.pendingAsyncCount(), 0);

    // Already loaded: delivered at the next poll, not inside the call.
    bool again = false;
    // A caller can rely on the callback running after addImageAsync has returned, even for a
    // picture already in the cache, so state set right after the call is in place when the
    // callback runs.
    cache.addImageAsync("sheet.png", [&](Texture2D* t) { again = t == got; });
    EXPECT_FALSE(again);
    cache.pollAsync();
    EXPECT_TRUE(again);
}

// ---------------------------------------------------------------------------
// With GL: real pixels
// ---------------------------------------------------------------------------

namespace {

// The base fixture supplies what these tests work with: render() draws nodes and leaves the
// picture in frame_, w_ and h_, at() reads one pixel of it, and expectNear() compares with a
// tolerance. Code that drives the renderer itself has to call readPixels before using at().
class RenderGL : public gltest::GLTest {};

// Adds `child` to `root`, inside a clipping layout over the whole screen when `clipped`.
void AddChildClipped(Node* root, Node* child, bool clipped) {
    if (!clipped) {
        root->addChild(child);
        return;
    }
    // The layout is as large as the screen, so it hides nothing that would have shown there. What
    // changes for the child is the mere fact of being inside a clip, and that is what the callers
    // test.
    auto* clip = Layout::create();
    clip->setContentSize(Size(kScreenW, kScreenH));
    clip->setClippingEnabled(true);
    clip->addChild(child);
    root->addChild(clip);
}

}  // namespace

TEST_F(RenderGL, PlainQuadOverClearColourAndDarkSideBars) {
    Renderer& r = Renderer::shared();
    // A viewport narrower than the framebuffer: the rest is side bar.
    r.beginFrame(kScreenW, kScreenH, Rect(40, 0, 560, kScreenH), Size(kScreenW, kScreenH), Color4F(0, 0, 1, 1));
    Vertex v;
    v.r = 255, v.g = 0, v.b = 0, v.a = 255;
    Quad q{v, v, v, v};
    q.bl.x = 0, q.bl.y = 0;
    q.br.x = 320, q.br.y = 0;
    q.tl.x = 0, q.tl.y = 568;
    q.tr.x = 320, q.tr.y = 568;
    r.drawQuads(nullptr, &q, 1, BlendFunc::premultiplied());
    r.endFrame();
    ASSERT_TRUE(r.readPixels(&frame_, &w_, &h_));
    // The quad is the single counted draw call; clearing the view and darkening the bars do not
    // appear in the count.
    EXPECT_EQ(r.lastFrameStats().drawCalls, 1);
    expectNear(at(10, 500), {13, 13, 15, 255}, 2, "left bar");
    expectNear(at(630, 500), {13, 13, 15, 255}, 2, "right bar");
    expectNear(at(100, 100), kRed, 1, "quad");  // design (0..320) maps to pixels 40..320
    expectNear(at(500, 1000), kBlue, 1, "clear colour");
}

TEST_F(RenderGL, SpriteQuadrantsFollowTheFlips) {
    struct Case {
        bool flipX, flipY;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    // The probes sit 50 pixels from the sprite's centre on both axes, in the middle of each
    // 100-pixel texel, well away from the borders. y is counted from the bottom of the picture, so
    // 618 is the upper row.
    const Case cases[] = {
        {false, false, kRed, kGreen, kBlue, kWhite},
        {true, false, kGreen, kRed, kWhite, kBlue},
        {false, true, kBlue, kWhite, kRed, kGreen},
        {true, true, kWhite, kBlue, kGreen, kRed},
    };
    for (const Case& c : cases) {
        RefPtr<Sprite> s = MakeSprite(QuadPicture(), 200, 320, 568);  // covers 220..420 x 468..668
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        render({s.get()});
        const std::string what =
            std::string("flipX ") + (c.flipX ? "on" : "off") + ", flipY " + (c.flipY ? "on" : "off");
        expectNear(at(270, 618), c.topLeft, 1, what + ": top left");
        expectNear(at(370, 618), c.topRight, 1, what + ": top right");
        expectNear(at(270, 518), c.bottomLeft, 1, what + ": bottom left");
        expectNear(at(370, 518), c.bottomRight, 1, what + ": bottom right");
        expectNear(at(200, 568), {0, 0, 0, 255}, 1, what + ": outside");
    }
}

TEST_F(RenderGL, NearestKeepsTexelsSharpLinearBlendsThem) {
    RefPtr<Sprite> s = MakeSprite(QuadPicture(), 200, 320, 568);
    // Just left of the vertical middle of the top row: red next to green.
    render({s.get()});
    // The border between the red and green texels is at x 320 and each is 100 pixels wide. Nearest
    // filtering keeps pure red at 318. Linear filtering mixes between the texel centres at 270 and
    // 370, so close to the middle both channels come out near one half.
    Rgba sharp = at(318, 660);
    EXPECT_GT(sharp.r, 250);
    EXPECT_LT(sharp.g, 5);
    s->getTexture()->setLinearFilter(true);
    render({s.get()});
    Rgba soft = at(318, 660);
    EXPECT_GT(soft.r, 100);
    EXPECT_GT(soft.g, 100);
    // The picture is shared through the cache, so the filter is put back for the tests that
    // follow.
    s->getTexture()->setLinearFilter(false);
}

TEST_F(RenderGL, OpacityTintAndAdditiveBlending) {
    struct Case {
        const char* what;
        uint8_t opacity;
        Color3B color;
        BlendFunc blend;
        Color4F clear;
        Rgba expected;
    };
    // Clear blue of 0.5 reads back as 128. An opaque picture drawn normally replaces it, while the
    // additive one keeps it next to its own red, giving (200, 0, 128). Without blending,
    // half-opaque white writes its premultiplied 128 straight over the blue; blended, the blue
    // channel would have ended at 255.
    const Case cases[] = {
        {"opaque white", 255, Color3B::white(), BlendFunc::premultiplied(), {0, 0, 0, 1}, {255, 255, 255, 255}},
        {"half opacity", 128, Color3B::white(), BlendFunc::premultiplied(), {0, 0, 0, 1}, {128, 128, 128, 255}},
        {"tinted red", 255, Color3B(255, 0, 0), BlendFunc::premultiplied(), {0, 0, 0, 1}, {255, 0, 0, 255}},
        {"normal over blue", 255, Color3B(200, 0, 0), BlendFunc::premultiplied(), {0, 0, 0.5f, 1}, {200, 0, 0, 255}},
        {"additive over blue", 255, Color3B(200, 0, 0), BlendFunc::additive(), {0, 0, 0.5f, 1}, {200, 0, 128, 255}},
        {"no blending", 128, Color3B::white(), BlendFunc::disabled(), {0, 0, 1, 1}, {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        RefPtr<Sprite> s(Sprite::create());
        s->setTextureRect(Rect(0, 0, 100, 100));
        s->setPosition(320, 568);
        s->setOpacity(c.opacity);
        s->setColor(c.color);
        s->setBlendFunc(c.blend);
        render({s.get()}, c.clear);
        expectNear(at(320, 568), c.expected, 2, c.what);
    }

    // The same through a texture: a white picture at half opacity.
    WritePicture("white.png", 1, 1, {kWhite});
    RefPtr<Sprite> t = MakeSprite("white.png", 100, 320, 568);
    t->setOpacity(128);
    render({t.get()});
    expectNear(at(320, 568), {128, 128, 128, 255}, 2, "textured, half opacity");
}

// A full-screen black dimmer taken into the frame leaves the picture it would
// draw (within rounding) without its fill; one that does not cover the
// screen, is turned, coloured or hidden in a clip is drawn as it is.
TEST_F(RenderGL, DimmerTakenInLeavesThePictureItWouldDraw) {
    WritePicture("dim_glass.png", 1, 1, {{255, 128, 0, 128}});
    struct Case {
        const char* what;
        Size size;
        float rotation;
        Color3B color;
        bool clipped;
        bool takenIn;
    };
    // The turned veil is three times the screen in both directions, so it still covers the screen
    // at 10 degrees: it is refused for being turned, not for leaving a gap. The clipped one
    // likewise has the right size and colour, which leaves the clip as the reason.
    const Case cases[] = {
        {"covers the screen", Size(kScreenW, kScreenH), 0, Color3B::black(), false, true},
        {"larger than the screen", Size(kScreenW + 200, kScreenH + 400), 0, Color3B::black(), false, true},
        {"half the screen", Size(kScreenW, kScreenH / 2), 0, Color3B::black(), false, false},
        {"turned", Size(kScreenW * 3, kScreenH * 3), 10, Color3B::black(), false, false},
        {"red", Size(kScreenW, kScreenH), 0, Color3B(255, 0, 0), false, false},
        {"in a clip", Size(kScreenW, kScreenH), 0, Color3B::black(), true, false},
    };
    for (const Case& c : cases) {
        // The scene: an opaque picture, a translucent one, an additive quad,
        // then the veil and a half-transparent picture over it.
        RefPtr<Node> root(Node::create());
        RefPtr<Sprite> opaque = MakeSprite(QuadPicture(), 400, 320, 500);
        RefPtr<Sprite> glass = MakeSprite("dim_glass.png", 300, 250, 700);
        // Over the white quadrant the glow is already capped at 255, and the veil at opacity 200
        // leaves 55 of that. Dimming both parts first and then adding would give 55 + 43 = 98 in
        // blue, far outside the tolerance, so this quad checks that the cap survives.
        RefPtr<Sprite> glow(Sprite::create());
        glow->setTextureRect(Rect(0, 0, 200, 200));
        glow->setColor(Color3B(0, 90, 200));
        glow->setBlendFunc(BlendFunc::additive());
        glow->setPosition(420, 420);
        Dimmer* veil = Dimmer::create(c.size);
        veil->setPosition(320, 568);
        veil->setRotation(c.rotation);
        veil->setColor(c.color);
        veil->setOpacity(200);
        RefPtr<Sprite> above = MakeSprite("dim_glass.png", 200, 400, 300);
        for (Node* n :
             {static_cast<Node*>(opaque.get()), static_cast<Node*>(glass.get()), static_cast<Node*>(glow.get())})
            root->addChild(n);
        AddChildClipped(root.get(), veil, c.clipped);
        root->addChild(above.get());
        const Node* const roots[] = {root.get()};
        // The search must return this very veil when it can be taken in, and not this veil
        // otherwise. It is asked before any drawing, so the decision is tested apart from the
        // picture.
        EXPECT_EQ(Dimmer::findScreenDimmer(const_cast<Node* const*>(roots), 1, Rect(0, 0, kScreenW, kScreenH)) == veil,
                  c.takenIn)
            << c.what;

        const Color4F clear(0.2f, 0.4f, 0.6f, 1);
        // The same tree is drawn twice, the last argument switching the taking in off and then on.
        // frame_ and the stats are overwritten by the second render, so the first results are
        // copied out before it.
        render({root.get()}, clear, false);
        const std::vector<uint8_t> filled = frame_;
        const RenderStats plain = Renderer::shared().lastFrameStats();
        render({root.get()}, clear, true);
        const RenderStats taken = Renderer::shared().lastFrameStats();
        EXPECT_EQ(taken.dimmersTakenIn, c.takenIn ? 1 : 0) << c.what;
        // A screen less, but for the additive quad's cap (200 x 200 points).
        if (c.takenIn) EXPECT_NEAR(plain.pixels - taken.pixels, plain.screenPixels - 200 * 200, 2) << c.what;
        // The largest difference over all channels of all pixels. Rounding in a different order
        // may shift a channel slightly, so 2 is accepted; a misplaced or missing dimming would
        // show up much larger.
        int worst = 0;
        for (size_t i = 0; i < filled.size(); ++i) worst = std::max(worst, std::abs(int(filled[i]) - int(frame_[i])));
        EXPECT_LE(worst, 2) << c.what << ": a channel differs by " << worst;
    }
}

// Pictures packed into one texture, in two rows when one row would be too
// wide: sprites made from their file names share it, draw in one call and
// show the same pixels as the pictures on their own.
TEST_F(RenderGL, PackedPicturesShowAsThemselvesInOneDrawCall) {
    // Sized so that the first row overflows: this width plus the 2 and 600 of the others is 102
    // more than kMaxPackedWidth, even before any gap between pictures. The width follows the
    // limit, so the test still holds if the limit is changed.
    const int wide = SpriteFrameCache::kMaxPackedWidth - 500;
    WritePicture("pack_wide.png", wide, 20, std::vector<Rgba>(size_t(wide) * 20, kRed));
    WritePicture("pack_quad.png", 2, 2, {kRed, kGreen, kBlue, kWhite});
    WritePicture("pack_row2.png", 600, 20, std::vector<Rgba>(600 * 20, kBlue));
    ASSERT_TRUE(SpriteFrameCache::shared().addImagesAsOneTexture({"pack_wide.png", "pack_quad.png", "pack_row2.png"}));
    SpriteFrame* second = SpriteFrameCache::shared().packedFrame("pack_row2.png");
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->getRect().origin.y, 0) << "the third picture starts a second row";
    // The scale comes from the sprite's content size, so these sizes come out right only if a
    // packed sprite reports its own picture's size and not that of the large texture: 200 / 2 =
    // 100 for this one.
    RefPtr<Sprite> quad = MakeSprite("pack_quad.png", 200, 200, 400);
    RefPtr<Sprite> row = MakeSprite("pack_row2.png", 600, 320, 800);
    RefPtr<Sprite> strip = MakeSprite("pack_wide.png", float(wide), 320, 1000);
    EXPECT_EQ(quad->getTexture(), row->getTexture());
    EXPECT_EQ(quad->getTexture(), strip->getTexture());
    EXPECT_EQ(quad->getImageName(), "pack_quad.png");
    render({quad.get(), row.get(), strip.get()});
    // Sharing one texture is what allows this; three separate files would take three calls. The
    // colour probes then check that each sprite still reads its own part of it.
    EXPECT_EQ(Renderer::shared().lastFrameStats().drawCalls, 1);
    expectNear(at(150, 450), {255, 0, 0, 255}, 2, "top-left red");
    expectNear(at(250, 450), {0, 255, 0, 255}, 2, "top-right green");
    expectNear(at(150, 350), {0, 0, 255, 255}, 2, "bottom-left blue");
    expectNear(at(250, 350), {255, 255, 255, 255}, 2, "bottom-right white");
    expectNear(at(320, 800), {0, 0, 255, 255}, 2, "the second row's picture");
    expectNear(at(320, 1000), {255, 0, 0, 255}, 2, "the wide picture");
}

// A sheet frame trimmed to its drawn part (one transparent pixel kept around
// it) shows the same pixels as the whole frame, flipped or not, sharp or
// filtered, and fills less.
TEST_F(RenderGL, TrimmedFrameShowsTheWholeFramesPicture) {
    constexpr Rgba kClear{0, 0, 0, 0};
    // 8 x 6, drawn only at x 1..3, y 1..2 (rows top to bottom).
    std::vector<Rgba> px(8 * 6, kClear);
    // Six pixels whose arrangement changes under either flip, so a trimmed part placed on the
    // wrong side shows up. The last one is translucent, to compare blended pixels as well.
    const Rgba drawn[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kRed, {0, 255, 0, 128}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) px[size_t((1 + y) * 8 + 1 + x)] = drawn[y][x];
    WritePicture("trim_sheet.png", 8, 6, px);
    Texture2D* texture = TextureCache::shared().addImage("trim_sheet.png");
    ASSERT_NE(texture, nullptr);
    // The trimmed frame: x 0..4, y 0..3; its centre (2.5, 2) lies (-1.5, +1) from (4, 3).
    const std::string sheet =
        "<plist><dict><key>frames</key><dict>"
        "<key>trim_whole</key><dict><key>frame</key><string>{{0,0},{8,6}}</string>"
        "<key>sourceSize</key><string>{8,6}</string></dict>"
        "<key>trim_part</key><dict><key>frame</key><string>{{0,0},{5,4}}</string>"
        "<key>offset</key><string>{-1.5,1}</string><key>sourceSize</key><string>{8,6}</string></dict>"
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithText(sheet, texture, "trim test"));
    struct Case {
        bool flipX, flipY, linear;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                          {true, true, false},   {false, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        const std::string what = std::string("flipX ") + (c.flipX ? "on" : "off") + ", flipY " +
            (c.flipY ? "on" : "off") + (c.linear ? ", filtered" : ", sharp");
        texture->setLinearFilter(c.linear);
        std::vector<uint8_t> frames[2];
        double fill[2] = {0, 0};
        const char* names[2] = {"trim_whole", "trim_part"};
        for (int i = 0; i < 2; ++i) {
            RefPtr<Sprite> s(SpriteWithFrameName(names[i]));
            // The trimmed frame reports the untrimmed size. Anchor, scaling and flips therefore
            // work from the same 8 x 6 box for both frames, and the offset places the smaller part
            // within it.
            EXPECT_EQ(s->getContentSize(), Size(8, 6)) << what;
            s->setScale(37.0f);
            // The filtered cases are turned as well, so the edges run across the pixel grid. The
            // transparent pixel kept around the drawn part matters there: filtering at the edge
            // fades into it just as it does in the whole frame.
            s->setRotation(c.linear ? 7.0f : 0.0f);
            s->setPosition(317, 571);
            s->setFlippedX(c.flipX);
            s->setFlippedY(c.flipY);
            render({s.get()}, Color4F(0.2f, 0.4f, 0.6f, 1));
            frames[i] = frame_;
            fill[i] = Renderer::shared().lastFrameStats().pixels;
        }
        int worst = 0;
        for (size_t i = 0; i < frames[0].size(); ++i)
            worst = std::max(worst, std::abs(int(frames[0][i]) - int(frames[1][i])));
        EXPECT_LE(worst, 2) << what << ": a channel differs by " << worst;
        // The part has 5 x 4 = 20 of the frame's 8 x 6 = 48 pixels, about 0.42 of the fill, which
        // leaves a little room below one half.
        EXPECT_LT(fill[1], fill[0] * 0.5) << what;
    }
    texture->setLinearFilter(false);
}

// Opaque pictures drawn later leave out what they cover: the frame shows the
// same pixels with fewer fragments. Plates and panels with transparent or
// filtered edges, packed beside translucent pictures or flipped, cut what
// lies under them (a filtered, stretched background among it); turned ones,
// translucent ones, ones in a clip or with a global z leave it all drawn.
TEST_F(RenderGL, WhatOpaquePicturesCoverIsLeftOutWithTheSamePicture) {
    // A busy opaque background, a glass picture, a panel with rounded
    // transparent corners, and an opaque panel packed beside a glass one.
    std::vector<Rgba> back(32 * 32);
    // Neighbouring texels get very different colours, so a background cut into pieces with
    // slightly wrong texture coordinates would differ visibly from the uncut one. Alpha is 255
    // throughout, which makes the background an occluder too.
    for (size_t i = 0; i < back.size(); ++i)
        back[i] = {uint8_t(i * 37 % 256), uint8_t(i * 91 % 256), uint8_t(i * 13 % 256), 255};
    WritePicture("occ_back.png", 32, 32, back);
    WritePicture("occ_glass.png", 2, 2, {{255, 0, 0, 100}, {0, 255, 0, 160}, {0, 0, 255, 60}, {255, 255, 0, 200}});
    std::vector<Rgba> panel(100 * 60, {40, 160, 90, 255});
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            // dx and dy are the distances to the nearest side. Along the top row, x 0 to 5 is
            // transparent, x 6 has alpha 128 and from x 7 on the panel is opaque; the other
            // corners mirror this, so the opaque core is smaller than the picture.
            const int dx = std::min(x, 99 - x), dy = std::min(y, 59 - y);
            if (dx + dy < 6) panel[size_t(y * 100 + x)].a = 0;
            if (dx + dy == 6) panel[size_t(y * 100 + x)].a = 128;
        }
    WritePicture("occ_panel.png", 100, 60, panel);
    std::vector<Rgba> stripes(100 * 50);
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 100) % 2 ? kWhite : Rgba{200, 30, 30, 255};
    WritePicture("occ_packed_panel.png", 100, 50, stripes);
    WritePicture("occ_packed_glass.png", 40, 40, std::vector<Rgba>(40 * 40, {0, 0, 255, 90}));
    // The shared texture as a whole is not opaque because of the glass beside the panel. The panel
    // can hide what is under it only if opacity is judged for its own rectangle in the texture.
    ASSERT_TRUE(SpriteFrameCache::shared().addImagesAsOneTexture({"occ_packed_glass.png", "occ_packed_panel.png"}));

    // The plate is a plain colour without a picture, the rounded panel has a texture to itself,
    // and the packed panel is one part of a shared texture. They reach the question of what is
    // opaque in three different ways.
    enum class Cover { Plate, RoundedPanel, PackedPanel };
    struct Case {
        const char* what;
        Cover cover;
        float rotation;
        uint8_t opacity;
        bool clipped, globalZ, additive;
        bool leavesOut;
    };
    // The refused cases each change one thing about a cover that would otherwise count. Opacity
    // 254 is the closest value below opaque: what lies beneath still shows through a little, so it
    // must be drawn.
    const Case cases[] = {
        {"a plate across the screen", Cover::Plate, 0, 255, false, false, false, true},
        {"a rounded panel, stretched and filtered", Cover::RoundedPanel, 0, 255, false, false, false, true},
        {"a packed panel, flipped", Cover::PackedPanel, 0, 255, false, false, false, true},
        {"a plate turned a little", Cover::Plate, 5, 255, false, false, false, false},
        {"a plate not quite opaque", Cover::Plate, 0, 254, false, false, false, false},
        {"a plate in a clip", Cover::Plate, 0, 255, true, false, false, false},
        {"a plate with a global z", Cover::Plate, 0, 255, false, true, false, false},
        {"an additive panel", Cover::RoundedPanel, 0, 255, false, false, true, false},
    };
    for (const Case& c : cases) {
        RefPtr<Node> root(Node::create());
        Sprite* background = Sprite::create("occ_back.png");
        background->getTexture()->setLinearFilter(true);
        // The 32-pixel picture is stretched by 20 across and 35.5 upwards to fill the screen. With
        // linear filtering its colours change from pixel to pixel, which makes it a hard case for
        // cutting.
        background->setScale(kScreenW / 32.0f, kScreenH / 32.0f);
        background->setPosition(kScreenW * 0.5f, kScreenH * 0.5f);
        root->addChild(background);
        // Under the cover: glass, a turned glass, an additive glow, a radial timer.
        for (int i = 0; i < 6; ++i) {
            Sprite* glass = MakeSprite("occ_glass.png", 90, 80.0f + 95 * i, 560.0f + 40 * (i % 3)).get();
            glass->setRotation(i == 2 ? 30.0f : 0.0f);
            if (i == 4) glass->setBlendFunc(BlendFunc::additive());
            root->addChild(glass);
        }
        ProgressTimer* timer = ProgressTimer::create(MakeSprite("occ_glass.png", 1, 0, 0).get());
        timer->setPercentage(70);
        timer->setScale(60);
        timer->setPosition(330, 600);
        root->addChild(timer);
        // The cover, around y 600.
        Node* cover = nullptr;
        if (c.cover == Cover::Plate) {
            // The plate is 740 wide and starts at -50, so it reaches past both sides of the
            // screen, and it spans y 510 to 690.
            cover = LayerColor::create(Color4B(30, 60, 90, 255), kScreenW + 100, 180);
            cover->setPosition(-50, 510);
            cover->setAnchorPoint(Vec2(0.5f, 0.5f));
        } else {
            auto* sprite = Sprite::create(c.cover == Cover::RoundedPanel ? "occ_panel.png" : "occ_packed_panel.png");
            sprite->getTexture()->setLinearFilter(true);
            sprite->setScale(c.cover == Cover::RoundedPanel ? 4.3f : 3.7f, 2.9f);
            sprite->setFlippedX(c.cover == Cover::PackedPanel);
            sprite->setFlippedY(c.cover == Cover::PackedPanel);
            if (c.additive) sprite->setBlendFunc(BlendFunc::additive());
            // The fractional position and scales put the panel's edges between pixels, so parts of
            // edge pixels are not fully covered. The renderer has to leave those in place beneath
            // and may cut only whole covered pixels.
            sprite->setPosition(321.3f, 600.6f);
            cover = sprite;
        }
        cover->setRotation(c.rotation);
        cover->setOpacity(c.opacity);
        if (c.globalZ) cover->setGlobalZOrder(1);
        AddChildClipped(root.get(), cover, c.clipped);
        // Over the cover: a glass picture across its edge.
        root->addChild(MakeSprite("occ_glass.png", 120, 500, 680).get());

        const Color4F clear(0.2f, 0.4f, 0.6f, 1);
        // The last argument switches leaving out covered parts off and then on, for the same tree.
        // The third stays false so that no dimmer handling mixes into the comparison.
        render({root.get()}, clear, false, false);
        const std::vector<uint8_t> whole = frame_;
        const RenderStats drawn = Renderer::shared().lastFrameStats();
        render({root.get()}, clear, false, true);
        const RenderStats skipped = Renderer::shared().lastFrameStats();
        EXPECT_EQ(drawn.occluders, 0) << c.what;
        EXPECT_EQ(skipped.occluders, c.leavesOut ? 2 : 1) << c.what << " (the background is one)";
        if (c.leavesOut) {
            EXPECT_GT(skipped.occludedPixels, 0) << c.what;
            // Pixels are moved from drawn to left out and not lost: the two counts of the second
            // run add up to the fill of the first. The small tolerance is for fractional edges.
            EXPECT_NEAR(skipped.pixels + skipped.occludedPixels, drawn.pixels, 2) << c.what;
        } else {
            EXPECT_EQ(skipped.occludedPixels, 0) << c.what;
            EXPECT_NEAR(skipped.pixels, drawn.pixels, 0.01) << c.what;
        }
        int worst = 0;
        for (size_t i = 0; i < whole.size(); ++i) worst = std::max(worst, std::abs(int(whole[i]) - int(frame_[i])));
        EXPECT_LE(worst, 1) << c.what << ": a channel differs by " << worst;
    }
}

// A big filtered picture is drawn without its margins of transparent
// pixels: the same pixels as its whole quad, flipped or not, turned, in the
// default or an additive blend, for less fill. A sharp one, or one in a
// blend where a transparent source still changes the picture (a multiply),
// is drawn whole.
TEST_F(RenderGL, BigPicturesLeaveOutTheirTransparentMargins) {
    // 120 x 100, drawn only at x 30..79, y 20..69 (rows top to bottom), in
    // colours and alphas that change from pixel to pixel.
    std::vector<Rgba> px(120 * 100, {0, 0, 0, 0});
    // Alpha runs from 60 to 249, so no pixel in the drawn part is transparent or fully opaque.
    // With colours differing from pixel to pixel, a shift of the trimmed quad would change the
    // result.
    for (int y = 20; y < 70; ++y)
        for (int x = 30; x < 80; ++x)
            px[size_t(y * 120 + x)] = {uint8_t(x * 3), uint8_t(y * 3), uint8_t(x * y % 256),
                                       uint8_t(60 + (x + y) % 190)};
    WritePicture("margins.png", 120, 100, px);
    struct Case {
        const char* what;
        bool flipX, flipY, linear;
        float rotation;
        BlendFunc blend;
        bool trimmed;
    };
    // The result is the source times what is already there, and nothing is added. A transparent
    // source pixel is 0 after premultiplying and turns the background black, so here the margins
    // are part of the picture and must be drawn.
    const BlendFunc multiply{BlendFactor::DstColor, BlendFactor::Zero};
    const Case cases[] = {
        {"plain", false, false, true, 0, BlendFunc::premultiplied(), true},
        {"flipped across", true, false, true, 0, BlendFunc::premultiplied(), true},
        {"sharp", false, false, false, 0, BlendFunc::premultiplied(), false},
        {"flipped both ways, turned", true, true, true, 23, BlendFunc::premultiplied(), true},
        {"additive", false, true, true, 0, BlendFunc::additive(), true},
        {"multiplied", false, false, true, 0, multiply, false},
    };
    for (const Case& c : cases) {
        RefPtr<Sprite> s(Sprite::create("margins.png"));
        s->getTexture()->setLinearFilter(c.linear);
        // Different scales for the two axes and a fractional position keep the trimmed edges off
        // the pixel grid, where an error in the trimmed texture coordinates would show.
        s->setScale(3.3f, 4.1f);
        s->setRotation(c.rotation);
        s->setPosition(317.4f, 571.2f);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setBlendFunc(c.blend);
        const Color4F clear(0.2f, 0.4f, 0.6f, 1);
        render({s.get()}, clear);
        const std::vector<uint8_t> trimmed = frame_;
        const double trimmedFill = Renderer::shared().lastFrameStats().pixels;
        // The whole quad, recorded as it is.
        Renderer& r = Renderer::shared();
        // For comparison the sprite's full quad is handed to drawQuads directly, which goes round
        // the trimming done when the sprite draws itself. The clear colour, blend and transform
        // are the same, so the two pictures must agree.
        Quad q;
        ASSERT_TRUE(s->buildQuad(s->nodeToWorldTransform(), &q));
        r.beginFrame(kScreenW, kScreenH, Rect(0, 0, kScreenW, kScreenH), Size(kScreenW, kScreenH), clear);
        r.drawQuads(s->getTexture(), &q, 1, c.blend);
        r.endFrame();
        ASSERT_TRUE(r.readPixels(&frame_, &w_, &h_));
        const double wholeFill = r.lastFrameStats().pixels;
        int worst = 0;
        for (size_t i = 0; i < trimmed.size(); ++i) worst = std::max(worst, std::abs(int(trimmed[i]) - int(frame_[i])));
        EXPECT_LE(worst, 1) << c.what << ": a channel differs by " << worst;
        // The drawn 50 x 50 part plus one transparent pixel on each side is 2704 of 12000 pixels,
        // about 0.23 of the whole, so 0.3 leaves room for rounding. The untrimmed cases must have
        // exactly the full fill.
        if (c.trimmed)
            EXPECT_LT(trimmedFill, wholeFill * 0.3) << c.what;  // 52 x 52 of 120 x 100 pixels
        else
            EXPECT_NEAR(trimmedFill, wholeFill, 0.01) << c.what;
    }
}

TEST_F(RenderGL, TranslucentPicturesArePremultipliedOnUpload) {
    WritePicture("glass.png", 1, 1, {{255, 0, 0, 128}});
    // Uploaded with straight alpha, the red would reach the screen at 255 instead of 128, as the
    // premultiplied blend does not multiply the source by its alpha again.
    RefPtr<Sprite> s = MakeSprite("glass.png", 100, 320, 568);
    render({s.get()}, Color4F(0, 0, 1, 1));
    // Half red over blue: (128, 0, 127).
    expectNear(at(320, 568), {128, 0, 127, 255}, 2, "half-transparent red over blue");
    EXPECT_EQ(s->getTexture()->pixels()[3], 128);
    EXPECT_EQ(s->getTexture()->pixels()[0], 255);  // straight alpha kept for hit tests
}

TEST_F(RenderGL, TranslucentDrawAfterAnOpaqueOneStillBlends) {
    // An opaque background drawn first switches blending off; the glass drawn
    // over it must switch it back on with the right function.
    WritePicture("glass2.png", 1, 1, {{255, 0, 0, 128}});
    WritePicture("solid.png", 1, 1, {{0, 0, 255, 255}});
    RefPtr<Sprite> back = MakeSprite("solid.png", 400, 320, 568);
    RefPtr<Sprite> glass = MakeSprite("glass2.png", 100, 320, 568);
    // The second frame starts with the blend state that the first one left behind, so drawing
    // twice also catches state wrongly remembered across frames.
    for (int frame = 0; frame < 2; ++frame) {
        render({back.get(), glass.get()});
        expectNear(at(320, 568), {128, 0, 127, 255}, 2, "glass over the opaque background");
        // The background covers y 368 to 768 and the glass only 518 to 618, so at y 400 the
        // background shows on its own.
        expectNear(at(320, 400), {0, 0, 255, 255}, 2, "background");
    }
}

TEST_F(RenderGL, TrianglesHonourTextureAndBlendLikeQuads) {
    // Two squares drawn one after the other, each through either path: the
    // second must show its own texture and blend whatever the first used.
    const uint8_t redPx[] = {255, 0, 0, 255}, greenPx[] = {0, 255, 0, 255};
    RefPtr<Texture2D> red(Texture2D::createWithPixels(redPx, 1, 1));
    RefPtr<Texture2D> green(Texture2D::createWithPixels(greenPx, 1, 1));
    const Rgba white = kWhite, darkRed{200, 0, 0, 255}, glass{128, 0, 0, 128}, blue{0, 0, 255, 255};
    struct Draw {
        Texture2D* texture;
        BlendFunc blend;
        Rgba colour;    // premultiplied vertex colour
        Rgba expected;  // on the clear colour
    };
    struct Case {
        const char* what;
        Color4F clear;
        Draw first, second;
    };
    const Color4F black(0, 0, 0, 1), halfBlue(0, 0, 0.5f, 1);
    // On half blue the premultiplied glass leaves 127 / 255 of the 128, so it reads (128, 0, 64);
    // with blending off the same glass gives (128, 0, 0). A state carried over from the first
    // square would show in the second as one of the other values.
    const Case cases[] = {
        {"another texture",
         black,
         {red.get(), BlendFunc::premultiplied(), white, kRed},
         {green.get(), BlendFunc::premultiplied(), white, kGreen}},
        {"a texture after none",
         black,
         {nullptr, BlendFunc::premultiplied(), white, kWhite},
         {green.get(), BlendFunc::premultiplied(), white, kGreen}},
        {"no texture after one",
         black,
         {green.get(), BlendFunc::premultiplied(), white, kGreen},
         {nullptr, BlendFunc::premultiplied(), blue, kBlue}},
        {"additive after premultiplied",
         halfBlue,
         {nullptr, BlendFunc::premultiplied(), darkRed, {200, 0, 0, 255}},
         {nullptr, BlendFunc::additive(), darkRed, {200, 0, 128, 255}}},
        {"premultiplied glass after additive",
         halfBlue,
         {nullptr, BlendFunc::additive(), darkRed, {200, 0, 128, 255}},
         {nullptr, BlendFunc::premultiplied(), glass, {128, 0, 64, 255}}},
        {"unblended after blended glass",
         halfBlue,
         {red.get(), BlendFunc::premultiplied(), glass, {128, 0, 64, 255}},
         {red.get(), BlendFunc::disabled(), glass, {128, 0, 0, 255}}},
    };
    // The squares span x 100..300 and 340..540 and do not overlap. Each is therefore judged
    // against the clear colour alone, and the probes are taken at their centres.
    const Rect firstArea(100, 500, 200, 200), secondArea(340, 500, 200, 200);
    for (const Case& c : cases)
        for (const PathPair& paths : kPathPairs) {
            const std::string what = std::string(c.what) + ", " + paths.name();
            Renderer& r = Renderer::shared();
            BeginFullFrame(c.clear);
            DrawRect(paths.first, firstArea, c.first.texture, c.first.blend, c.first.colour);
            DrawRect(paths.second, secondArea, c.second.texture, c.second.blend, c.second.colour);
            r.endFrame();
            ASSERT_TRUE(r.readPixels(&frame_, &w_, &h_));
            expectNear(at(200, 600), c.first.expected, 2, what + ": first");
            expectNear(at(440, 600), c.second.expected, 2, what + ": second");
        }
}

TEST_F(RenderGL, NestedClipsIntersectAndEndWithTheirPop) {
    Renderer& r = Renderer::shared();
    const Rect screen(0, 0, kScreenW, kScreenH);
    const Rgba grey{128, 128, 128, 255};
    const Rect outer(100, 100, 300, 300), inner(250, 250, 300, 300);  // overlap 250..400
    struct Probe {
        int x, y;
        Rgba expected;
        const char* what;
    };
    // Reads the finished frame back and compares the listed points, with the kind of clip in the
    // message. It has to be called after endFrame, because readPixels needs the completed picture.
    auto check = [&](const char* kind, const std::vector<Probe>& probes) {
        ASSERT_TRUE(r.readPixels(&frame_, &w_, &h_));
        for (const Probe& p : probes) expectNear(at(p.x, p.y), p.expected, 1, std::string(kind) + ": " + p.what);
    };
    // After both clips are popped a grey fill covers the frame, so draw it
    // first and what each clip let through on top.
    const std::vector<Probe> probes = {
        {300, 300, kGreen, "inside both"},
        {150, 150, kRed, "inside the outer only"},
        {500, 500, grey, "inside the inner only: not drawn while nested"},
        {50, 50, grey, "outside both"},
    };

    // Scissors.
    BeginFullFrame();
    DrawRect(Path::Quads, screen, nullptr, BlendFunc::premultiplied(), grey);
    // Every fill covers the whole screen, so the clips alone decide what shows. At (500, 500) the
    // point is inside the inner rectangle but outside the outer one: green there would mean the
    // second scissor replaced the first instead of being cut down to the overlap.
    r.pushScissor(outer);
    DrawRect(Path::Quads, screen, nullptr, BlendFunc::premultiplied(), kRed);
    r.pushScissor(inner);
    DrawRect(Path::Triangles, screen, nullptr, BlendFunc::premultiplied(), kGreen);
    r.popScissor();
    r.popScissor();
    r.endFrame();
    check("scissor", probes);

    // Stencil clips, the inner one inverted around a hole at (500, 500).
    BeginFullFrame();
    DrawRect(Path::Quads, screen, nullptr, BlendFunc::premultiplied(), grey);
    // A stencil clip goes in three steps: push, draw the shape, then beginStencilClipContent.
    // Between the first and the last, drawing marks the shape and leaves no colour, so blue must
    // not appear in any probe.
    ASSERT_TRUE(r.pushStencilClip(false));
    DrawRect(Path::Quads, outer, nullptr, BlendFunc::premultiplied(), kBlue);  // the shape never shows
    r.beginStencilClipContent();
    DrawRect(Path::Quads, screen, nullptr, BlendFunc::premultiplied(), kRed);
    // With true the content shows where the shape was not drawn. The shape covers 0..250 on both
    // axes, so (150, 150) keeps the red of the outer clip, while (300, 300) lies beyond it and
    // turns green.
    ASSERT_TRUE(r.pushStencilClip(true));
    DrawRect(Path::Triangles, Rect(0, 0, 250, 250), nullptr, BlendFunc::premultiplied(), kBlue);
    r.beginStencilClipContent();
    DrawRect(Path::Triangles, screen, nullptr, BlendFunc::premultiplied(), kGreen);
    r.popStencilClip();
    r.popStencilClip();
    r.endFrame();
    check("stencil",
          {
              {300, 300, kGreen, "inside the outer, outside the inverted hole"},
              {150, 150, kRed, "inside the outer and the inverted hole"},
              {500, 500, grey, "outside the outer"},
              {50, 50, grey, "outside both"},
          });

    // A render target drawn inside a scissor starts unclipped, and the
    // scissor is back in force after it.
    RefPtr<Texture2D> target(Texture2D::createRenderTarget(16, 16));
    BeginFullFrame();
    DrawRect(Path::Quads, screen, nullptr, BlendFunc::premultiplied(), grey);
    r.pushScissor(outer);
    ASSERT_TRUE(r.pushStencilClip(false));
    DrawRect(Path::Quads, outer, nullptr, BlendFunc::premultiplied(), kBlue);
    r.beginStencilClipContent();
    // The target's 16 x 16 area lies at the origin, entirely outside the scissor that starts at
    // 100. If the screen's clips still applied, the green fill would leave nothing in the target.
    r.beginRenderTarget(target.get(), Color4F(0, 0, 0, 0));
    DrawRect(Path::Quads, Rect(0, 0, 16, 16), nullptr, BlendFunc::premultiplied(), kGreen);
    r.endRenderTarget();
    // Drawn after the target has ended and before the clips are popped. Red has to stay inside the
    // outer rectangle, which shows that the scissor and the stencil clip were both put back.
    DrawRect(Path::Quads, screen, nullptr, BlendFunc::premultiplied(), kRed);
    r.popStencilClip();
    r.popScissor();
    r.endFrame();
    check("after a render target",
          {{150, 150, kRed, "inside"}, {50, 50, grey, "outside"}, {500, 500, grey, "outside"}});
    ASSERT_TRUE(target->readBack());
    // Channel 1 is green. The first pixel and the last one, (15 * 16 + 15) * 4 + 1 = 1021, are
    // opposite corners of the target, so both being full means the fill was not cut on any side.
    EXPECT_EQ(target->pixels()[1], 255) << "the target was filled though the screen was clipped";
    EXPECT_EQ(target->pixels()[(15 * 16 + 15) * 4 + 1], 255);
}

TEST_F(RenderGL, FramesCountTheirStateChangesAndUploadsAndSendOnlyWhatChanged) {
    WritePicture("other.png", 1, 1, {kGreen});
    TextureCache::shared().addImage(QuadPicture())->setLinearFilter(false);
    RefPtr<Node> root(Node::create());
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::create(i == 1 ? "other.png" : QuadPicture());
        s->setScale(10);
        s->setPosition(30.0f + float(i) * 60, 30.0f);
        if (i == 2) s->setColor(Color3B(255, 0, 0));  // tinted: the colour multiply
        root->addChild(s);
    }
    std::vector<RenderStats> frames;
    for (int i = 0; i < 3; ++i) {
        render({root.get()});
        frames.push_back(Renderer::shared().lastFrameStats());
    }
    const RenderStats& f = frames.back();
    EXPECT_EQ(f.drawCalls, 3);
    EXPECT_EQ(f.bufferUploads, 2 * f.drawCalls) << "vertices and indices once per draw call";
    EXPECT_GT(f.bufferBytes, 0);
    EXPECT_EQ(f.textureUploads, 0) << "pictures are uploaded once";
    EXPECT_GT(f.stateChanges, 0);
    EXPECT_EQ(frames[1].stateChanges, frames[2].stateChanges) << "the same frame asks the same";
    // Untinted pictures and the tinted one look as they should.
    expectNear(at(35, 25), kWhite, 1, "the first picture's bottom-right texel");
    expectNear(at(90, 30), kGreen, 1, "the second picture");
    expectNear(at(155, 25), kRed, 1, "the tinted white texel");
}

TEST_F(RenderGL, HundredSpritesOfOneTextureAreOneDrawCall) {
    WritePicture("other.png", 1, 1, {kGreen});
    TextureCache::shared().addImage(QuadPicture())->setLinearFilter(false);
    for (bool alternate : {false, true}) {
        RefPtr<Node> root(Node::create());
        for (int i = 0; i < 100; ++i) {
            // With alternate set, odd sprites use the second texture, so each sprite differs from
            // the one before and none can share a batch. Without it the hundred sprites have one
            // state and go out together.
            Sprite* s = Sprite::create(alternate && i % 2 ? "other.png" : QuadPicture());
            s->setScale(10);
            s->setPosition(30.0f + float(i % 10) * 60, 30.0f + float(i / 10) * 60);
            root->addChild(s);
        }
        render({root.get()});
        EXPECT_EQ(Renderer::shared().lastFrameStats().drawCalls, alternate ? 100 : 1);
        EXPECT_EQ(Renderer::shared().lastFrameStats().quads, 100);
        // The first sprite is centred at (30, 30) and 20 points large, so (35, 25) lies in its
        // lower right quarter. It has index 0 and shows the same picture in both rounds.
        expectNear(at(35, 25), kWhite, 1, "first sprite, bottom-right texel");
    }
}

TEST_F(RenderGL, RotatedFrameShowsUpright) {
    // A 1 x 2 picture (red over green) stored turned clockwise: 2 x 1 with its
    // top (red) on the right.
    WritePicture("rotated.png", 2, 1, {kGreen, kRed});
    RefPtr<Sprite> s(Sprite::create("rotated.png"));
    s->getTexture()->setLinearFilter(false);
    // The rectangle is given in the upright size of 1 x 2, although the texture holds 2 x 1
    // pixels. The flag tells the sprite to read the pixels turned, and the content size stays
    // upright.
    s->setTextureRect(Rect(0, 0, 1, 2), true, Size(1, 2));
    EXPECT_EQ(s->getContentSize(), Size(1, 2));
    s->setScale(100);
    s->setPosition(320, 568);  // covers 270..370 x 468..668
    render({s.get()});
    expectNear(at(320, 618), kRed, 1, "top");
    expectNear(at(320, 518), kGreen, 1, "bottom");
}

TEST_F(RenderGL, RenderTargetHoldsThePictureBottomRowFirst) {
    Renderer& r = Renderer::shared();
    RefPtr<Texture2D> target(Texture2D::createRenderTarget(64, 32));
    ASSERT_TRUE(target);
    ASSERT_NE(target->glName(), 0u);
    RefPtr<Sprite> s(Sprite::create());
    // With the anchor at (0, 0) and no position set, the sprite fills 32 x 16 from the target's
    // lower left corner. A shape in just one corner shows whether the target is stored upside down
    // or mirrored.
    s->setTextureRect(Rect(0, 0, 32, 16));  // bottom-left quarter, red
    s->setAnchorPoint(Vec2(0, 0));
    s->setColor(Color3B(255, 0, 0));

    r.beginFrame(kScreenW, kScreenH, Rect(0, 0, kScreenW, kScreenH), Size(kScreenW, kScreenH), Color4F(0, 0, 0, 1));
    r.beginRenderTarget(target.get(), Color4F(0, 1, 0, 1));
    // visit records the sprite wherever the renderer is currently drawing, so between
    // beginRenderTarget and endRenderTarget it lands in the texture. After the end the same kind
    // of call draws to the screen.
    s->visit(r, Affine::identity());
    r.endRenderTarget();
    // The target as a sprite, flipped to stand upright, 10x, centred.
    RefPtr<Sprite> shown(Sprite::createWithTexture(target.get()));
    // A sprite shows texture row 0 at its top, but in a render target row 0 is the bottom of the
    // picture, so it has to be flipped to stand upright. Without the flip the red quarter would
    // appear at the top left.
    shown->setFlippedY(true);
    shown->setScale(5);
    shown->setPosition(320, 568);  // covers 160..480 x 488..648
    shown->visit(r, Affine::identity());
    r.endFrame();
    ASSERT_TRUE(r.readPixels(&frame_, &w_, &h_));
    expectNear(at(200, 500), kRed, 1, "bottom-left quarter");
    expectNear(at(440, 630), kGreen, 1, "top-right");
    expectNear(at(100, 100), {0, 0, 0, 255}, 1, "screen outside the target");

    ASSERT_TRUE(target->readBack());
    ASSERT_EQ(target->pixels().size(), size_t(64 * 32 * 4));
    const uint8_t* first = &target->pixels()[0];  // texture row 0 = bottom of the picture
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[1], 0);
    // Pixel 63 of row 31 is the last one in the buffer and the top right of the picture. The red
    // quarter does not reach it, so it holds the green clear colour.
    const uint8_t* lastRowEnd = &target->pixels()[(31 * 64 + 63) * 4];
    EXPECT_EQ(lastRowEnd[0], 0);
    EXPECT_EQ(lastRowEnd[1], 255);
}

TEST_F(RenderGL, ShaderProgramsReportErrorsAndTakeUniforms) {
    std::string log;
    // Creation fails with a null program and a reason in the log, both for source that does not
    // compile and for files that are not there. The log is cleared in between, so the second check
    // cannot pass on the first message.
    EXPECT_EQ(ShaderProgram::createFromSource("void main() { this is wrong }", "void main(){}", &log), nullptr);
    EXPECT_FALSE(log.empty());
    log.clear();
    EXPECT_EQ(ShaderProgram::createFromFiles("no_such.vsh", "no_such.fsh", &log), nullptr);
    EXPECT_FALSE(log.empty());

    const std::string vs =
        "attribute vec4 a_position; uniform mat4 u_mvp;"
        "void main() { gl_Position = u_mvp * a_position; }";
    // The shader reads neither the texture nor the vertex colour, so the pixel depends on the
    // uniforms alone. It takes its green from the second entry of the array, which shows that more
    // than the first element is passed on: 1 and 0.5 give (255, 128, 0).
    const std::string fs =
        "precision mediump float; uniform vec4 u_tint; uniform vec2 u_pair[2];"
        "void main() { gl_FragColor = u_tint + vec4(0.0, u_pair[1].y, 0.0, 0.0); }";
    RefPtr<ShaderProgram> p(ShaderProgram::createFromSource(vs, fs, &log));
    ASSERT_TRUE(p) << log;
    p->setUniformVec4("u_tint", Color4F(1, 0, 0, 1));
    p->setUniformVec2Array("u_pair", {Vec2(0, 0), Vec2(0, 0.5f)});
    RefPtr<Sprite> s(Sprite::create());
    s->setTextureRect(Rect(0, 0, 100, 100));
    s->setPosition(320, 568);
    s->setShaderProgram(p.get());
    render({s.get()});
    expectNear(at(320, 568), {255, 128, 0, 255}, 2, "custom program");
}

TEST_F(RenderGL, TexturesSurviveANewContext) {
    RefPtr<Sprite> s = MakeSprite(QuadPicture(), 200, 320, 568);
    render({s.get()});
    expectNear(at(270, 618), kRed, 1, "before");
    // Close and reopen: a new GL context; the texture uploads again from its pixels.
    Renderer::shared().setGLAvailable(false);
    backend_->close();
    EXPECT_FALSE(Renderer::shared().hasGL());
    EXPECT_EQ(s->getTexture()->glName(), 0u);
    BackendConfig config;
    config.headless = true;
    config.width = kScreenW;
    config.height = kScreenH;
    std::string error;
    ASSERT_TRUE(backend_->open(config, &error)) << error;
    Renderer::shared().setGLAvailable(backend_->hasGL());
    render({s.get()});
    expectNear(at(270, 618), kRed, 1, "after");
    expectNear(at(370, 518), kWhite, 1, "after");
}
