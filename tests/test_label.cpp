// test_label.cpp - TTF labels: line breaking (Japanese, Latin, explicit
// breaks), line height, alignment, letter sprites and their indices, UTF-8,
// a missing font, and headless drawings of outlined text (also when a
// label's glyph images lie on different atlas pages).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base.h"
#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/text/font_atlas.h"
#include "engine/text/label.h"

using namespace bf;

namespace {

const char* const kFont = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf";
// Has the characters M+ lacks ("￥", "♡").
const char* const kFallbackFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

// A label kept alive for the length of one test.
struct Held {
    RefPtr<Label> label;
    Label* operator->() const { return label.get(); }
    Label* get() const { return label.get(); }
};

Held make(const std::string& text, float size = 30, Size box = Size(0, 0), TextHAlignment h = TextHAlignment::Left,
          TextVAlignment v = TextVAlignment::Top) {
    Held held{RefPtr<Label>(Label::createWithTTF(text, kFont, size, box, h, v))};
    return held;
}

// Width of one character on its own (its advance) at a size.
float advanceOf(const std::string& ch, float size) { return make(ch, size)->getContentSize().width; }

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Wrapping and lines
// ---------------------------------------------------------------------------

TEST(Label, FontLoadsAndMeasures) {
    Held l = make("あいう", 30);
    ASSERT_TRUE(l->hasFont());
    EXPECT_EQ(l->getFontFile(), kFont);
    EXPECT_FLOAT_EQ(l->getFontSize(), 30);
    // Kana of this font are one em wide.
    EXPECT_NEAR(l->getContentSize().width, 90, 1.0f);
    EXPECT_GT(l->getContentSize().height, 30);
    EXPECT_EQ(l->getStringNumLines(), 1);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST(Label, JapaneseWrapsBetweenAnyCharactersInsideTheBox) {
    const float adv = advanceOf("あ", 30);
    ASSERT_GT(adv, 0);
    struct Case {
        int chars;
        int perLine;
        int lines;
    };
    const Case cases[] = {{10, 10, 1}, {11, 10, 2}, {25, 10, 3}, {30, 7, 5}, {1, 3, 1}};
    for (const Case& c : cases) {
        const float width = adv * float(c.perLine) + 0.5f;
        Held l = make(repeat("あ", c.chars), 30, Size(width, 0));
        EXPECT_EQ(l->getStringNumLines(), c.lines) << c.chars << " chars, " << c.perLine << " per line";
        EXPECT_FLOAT_EQ(l->getContentSize().width, width);
        for (int i = 0; i < c.chars; ++i) {
            EXPECT_EQ(l->getLetterLine(i), i / c.perLine) << "char " << i;
            EXPECT_LE(l->getLetterRect(i).maxX(), width + 0.01f) << "char " << i;
        }
    }
}

TEST(Label, ClosingPunctuationDoesNotStartALine) {
    const float adv = advanceOf("あ", 30);
    // Five kana then a full stop in a box of five: the last kana moves down with it.
    Held l = make("あいうえお。", 30, Size(adv * 5 + 0.5f, 0));
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_EQ(l->getLetterLine(3), 0);
    EXPECT_EQ(l->getLetterLine(4), 1);
    EXPECT_EQ(l->getLetterLine(5), 1);
}

// The text of each line after wrapping, from the letters' line numbers.
std::vector<std::u32string> linesOf(const Label& label, const std::u32string& text) {
    std::vector<std::u32string> lines(size_t(label.getStringNumLines()));
    for (size_t i = 0; i < text.size(); ++i) {
        const int line = label.getLetterLine(int(i));
        if (line >= 0 && size_t(line) < lines.size() && text[i] != U'\n') lines[size_t(line)] += text[i];
    }
    return lines;
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string joined(const std::vector<std::u32string>& lines) {
    std::string out;
    for (const std::u32string& l : lines) out += "[" + utf8(l) + "]";
    return out;
}

TEST(Label, JapaneseLineBreakingKeepsPunctuationBracketsAndNumbersTogether) {
    ASSERT_TRUE(Label::addFallbackFont(kFallbackFont));  // for ￥ and ¥
    struct Case {
        const char32_t* text;
        const char32_t* fits;  // the box is exactly as wide as this text
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        // Closing punctuation, the prolonged sound mark and small kana stay
        // with the character before them: that character moves down too.
        {U"あいうえお。", U"あいうえお", {U"あいうえ", U"お。"}},
        {U"あいうえ、お", U"あいうえ", {U"あいう", U"え、お"}},
        {U"あいう「え」", U"あいう「え", {U"あいう", U"「え」"}},
        {U"あいうえーと", U"あいうえ", {U"あいう", U"えーと"}},
        {U"あいうえっと", U"あいうえ", {U"あいう", U"えっと"}},
        {U"アイウエャ", U"アイウエ", {U"アイウ", U"エャ"}},
        {U"あいう”え", U"あいう", {U"あい", U"う”え"}},
        {U"あいう！？", U"あいう", {U"あい", U"う！？"}},
        {U"あいうえ!", U"あいうえ", {U"あいう", U"え!"}},
        {U"ｱｲｳｴｫ", U"ｱｲｳｴ", {U"ｱｲｳ", U"ｴｫ"}},
        // Opening brackets and currency signs stay with what follows.
        {U"あいう「えお」", U"あいう「", {U"あいう", U"「えお」"}},
        {U"あいう“えお”", U"あいう“", {U"あいう", U"“えお”"}},
        {U"あいう（え）", U"あいう（", {U"あいう", U"（え）"}},
        {U"お金￥1,500,000を貸す", U"お金￥1,500,00", {U"お金", U"￥1,500,000を", U"貸す"}},
        {U"お金¥500です", U"お金¥5", {U"お金", U"¥500", U"です"}},
        // A number with its separators is one unit.
        {U"合計１２３４５円", U"合計１２３", {U"合計", U"１２３４５", U"円"}},
        {U"合計１，５００円", U"合計１，５", {U"合計", U"１，５００", U"円"}},
        {U"は1,500,000円", U"は1,500,00", {U"は", U"1,500,000", U"円"}},
        {U"12,345", U"12,3", {U"12,3", U"45"}},
        // Without any allowed place on the line, the line breaks where it is full.
        {U"。。。。", U"。。", {U"。。", U"。。"}},
        {U"１２３４５６", U"１２３", {U"１２３", U"４５６"}},
        {U"「「「「", U"「", {U"「", U"「", U"「", U"「"}},
        // Latin still breaks at spaces only.
        {U"Hello, world!", U"Hello, worl", {U"Hello, ", U"world!"}},
    };
    for (const Case& c : cases) {
        const float width = make(utf8(c.fits), 30)->getContentSize().width + 0.5f;
        Held l = make(utf8(c.text), 30, Size(width, 0));
        EXPECT_EQ(joined(linesOf(*l.get(), c.text)), joined(c.lines))
            << utf8(c.text) << " in the width of " << utf8(c.fits);
    }
}

TEST(Label, ExplicitLineBreaksHaveNoLetterButCount) {
    Held l = make("一行目\n二行目\n\n四行目");
    EXPECT_EQ(l->getStringLength(), 12);
    EXPECT_EQ(l->getStringNumLines(), 4);
    EXPECT_EQ(l->getLetter(3), nullptr);
    EXPECT_EQ(l->getLetter(7), nullptr);
    EXPECT_EQ(l->getLetter(8), nullptr);
    ASSERT_NE(l->getLetter(9), nullptr);
    EXPECT_EQ(l->getLetterLine(9), 3);
    EXPECT_EQ(l->getLetterLine(4), 1);
    // Each line restarts at the left edge.
    EXPECT_FLOAT_EQ(l->getLetterPenPosition(4).x, 0);
    EXPECT_FLOAT_EQ(l->getLetterPenPosition(9).x, 0);
    // A trailing break opens an empty last line.
    EXPECT_EQ(make("あ\n")->getStringNumLines(), 2);
    EXPECT_EQ(make("")->getStringNumLines(), 0);
}

TEST(Label, LatinWrapsAtSpacesAndBreaksOverlongWords) {
    const float helloWorld = advanceOf("hello world", 24);
    Held l = make("hello world again", 24, Size(helloWorld + 1, 0));
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_EQ(l->getLetterLine(6), 0);   // 'w'
    EXPECT_EQ(l->getLetterLine(12), 1);  // 'a' of "again"
    EXPECT_FLOAT_EQ(l->getLetterPenPosition(12).x, 0);
    EXPECT_EQ(l->getLetter(5), nullptr);  // a space has no ink

    // A word longer than the box is cut where it overflows.
    const float w = advanceOf("abcd", 24);
    Held longWord = make("abcdefghij", 24, Size(w + 0.5f, 0));
    EXPECT_GE(longWord->getStringNumLines(), 3);
    for (int i = 0; i < 10; ++i) EXPECT_LE(longWord->getLetterRect(i).maxX(), w + 1.0f);

    // setMaxLineWidth wraps too but the width follows the widest line.
    Held maxed = make("hello world again", 24);
    maxed->setMaxLineWidth(helloWorld + 1);
    EXPECT_EQ(maxed->getStringNumLines(), 2);
    EXPECT_NEAR(maxed->getContentSize().width, helloWorld, 0.5f);
}

TEST(Label, LineHeightSetsBaselineDistanceAndHeight) {
    for (float lh : {24.0f, 31.0f, 50.0f}) {
        Held l = make("一\n二\n三", 30);
        l->setLineHeight(lh);
        EXPECT_FLOAT_EQ(l->getLineHeight(), lh);
        EXPECT_FLOAT_EQ(l->getContentSize().height, 3 * lh);
        EXPECT_NEAR(l->getLetterPenPosition(0).y - l->getLetterPenPosition(2).y, lh, 1e-3f);
        EXPECT_NEAR(l->getLetterPenPosition(2).y - l->getLetterPenPosition(4).y, lh, 1e-3f);
    }
    // The width-only box grows with the number of lines.
    Held story = make(repeat("あ", 40), 32);
    story->setLineHeight(36);
    story->setWidth(advanceOf("あ", 32) * 10 + 1);
    EXPECT_EQ(story->getStringNumLines(), 4);
    EXPECT_FLOAT_EQ(story->getContentSize().height, 4 * 36);
}

TEST(Label, AlignmentPlacesLinesInTheBox) {
    const Size box(400, 300);
    const float lineW = advanceOf("あいう", 30);
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float penX;
    };
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0},
        {TextHAlignment::Center, TextVAlignment::Center, (400 - lineW) / 2},
        {TextHAlignment::Right, TextVAlignment::Bottom, 400 - lineW},
    };
    for (const Case& c : cases) {
        Held l = make("あいう", 30, box, c.h, c.v);
        l->setLineHeight(40);
        EXPECT_EQ(l->getContentSize(), box);
        EXPECT_NEAR(l->getLetterPenPosition(0).x, c.penX, 0.01f);
        const Rect r = l->getLetterRect(1);
        if (c.v == TextVAlignment::Top) {
            EXPECT_GT(r.maxY(), 300 - 40);
        } else if (c.v == TextVAlignment::Bottom) {
            EXPECT_LT(r.minY(), 40);
        } else {
            EXPECT_NEAR(r.midY(), 150, 12);
        }
    }
    // Lines of different widths centre on each other.
    Held two = make("あ\nあいう", 30, Size(0, 0), TextHAlignment::Center);
    EXPECT_NEAR(two->getLetterPenPosition(0).x, lineW / 3, 0.01f);
    two->setAlignment(TextHAlignment::Right);
    EXPECT_NEAR(two->getLetterPenPosition(0).x, lineW * 2 / 3, 0.01f);
}

// ---------------------------------------------------------------------------
// Letters, UTF-8, failures
// ---------------------------------------------------------------------------

TEST(Label, CharactersMissingFromTheFontComeFromTheFallback) {
    // Whatever earlier tests (or a launched game) added, start without fallbacks.
    Label::removeFallbackFonts();
    RefPtr<Label> before(Label::createWithTTF("♡", kFont, 30, Size(0, 0)));
    ASSERT_EQ(before->getLetter(0), nullptr) << "the font itself has no ♡";
    EXPECT_FALSE(Label::addFallbackFont("/nonexistent/fallback.otf"));
    ASSERT_TRUE(Label::addFallbackFont(kFallbackFont));
    Held after = make("♡", 30);
    ASSERT_NE(after->getLetter(0), nullptr);
    EXPECT_GT(after->getContentSize().width, 10);
    // Characters the font has still come from it: widths are unchanged.
    EXPECT_NEAR(advanceOf("あ", 30), 30, 0.5f);
}

TEST(Label, LettersAreChildSpritesAtTheirGlyph) {
    ASSERT_TRUE(Label::addFallbackFont(kFallbackFont));
    Held l = make("￥1,000", 34);
    EXPECT_EQ(l->getStringLength(), 6);
    Sprite* first = l->getLetter(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), l.get());
    EXPECT_EQ(l->getLetter(0), first);  // made once
    const Rect r = l->getLetterRect(0);
    EXPECT_NEAR(first->getPosition().x, r.midX(), 1e-3f);
    EXPECT_NEAR(first->getPosition().y, r.midY(), 1e-3f);
    EXPECT_EQ(l->getLetter(-1), nullptr);
    EXPECT_EQ(l->getLetter(6), nullptr);
    // The letter's colour starts as the text colour; setTextColor follows.
    l->setTextColor(Color4B(166, 55, 57, 255));
    EXPECT_EQ(first->getColor(), Color3B(166, 55, 57));
    // setString drops the letters.
    l->setString("abc");
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(l->getStringLength(), 3);
}

TEST(Label, LabelOpacityAndColourReachTheLetters) {
    Held l = make("あいう");
    Sprite* a = l->getLetter(0);
    Sprite* b = l->getLetter(1);
    ASSERT_TRUE(a && b);
    l->setOpacity(128);
    EXPECT_EQ(a->getDisplayedOpacity(), 128);
    l->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(b->getDisplayedColor(), Color3B(255, 0, 0));
    // A letter's own fade works even inside a label made invisible first.
    l->setOpacity(0);
    b->setOpacity(0);
    b->setOpacity(255);
    EXPECT_EQ(b->getDisplayedOpacity(), 255);
    EXPECT_EQ(a->getDisplayedOpacity(), 0);
}

TEST(Label, CountsCodePointsOfMultiByteText) {
    struct Case {
        const char* text;
        int length;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"軍資金", 3},
        {"あ\nい", 3},
        {"♡", 1},
        {"😀a", 2},  // four-byte sequence
        {"a\xff"
         "b",
         3},              // a stray byte counts as one replacement character
        {"\xe3\x81", 2},  // a sequence cut short
    };
    for (const Case& c : cases) EXPECT_EQ(make(c.text)->getStringLength(), c.length) << c.text;
}

TEST(Label, MissingFontShowsNothingButWorks) {
    RefPtr<Label> l(Label::createWithTTF("あいう\nえお", "fonts/no-such-font.ttf", 30));
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->hasFont());
    EXPECT_EQ(l->getStringLength(), 6);
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_EQ(l->getLetter(0), nullptr);
    l->enableOutline(Color4B(0, 0, 0, 255), 2);
    l->setString("x");
    l->draw(Renderer::shared(), Affine::identity());
    RefPtr<Label> abs(Label::createWithTTF("x", "/nonexistent/font.otf", 30));
    ASSERT_TRUE(abs);
    EXPECT_FALSE(abs->hasFont());
}

TEST(Label, OutlineAndShadowKeepLayoutAndLetters) {
    Held plain = make("あいう", 30);
    Held fx = make("あいう", 30);
    fx->enableOutline(Color4B(0, 0, 0, 255), 2);
    fx->enableShadow(Color4B(166, 166, 166, 255), Size(2, -4), 2);
    EXPECT_EQ(fx->getContentSize(), plain->getContentSize());
    EXPECT_TRUE(fx->isOutlineEnabled());
    EXPECT_TRUE(fx->isShadowEnabled());
    ASSERT_NE(fx->getLetter(2), nullptr);
    fx->disableEffect();
    EXPECT_FALSE(fx->isOutlineEnabled());
    EXPECT_FALSE(fx->isShadowEnabled());
    EXPECT_NE(fx->getLetter(2), nullptr);
}

// ---------------------------------------------------------------------------
// Drawing (headless GL)
// ---------------------------------------------------------------------------

namespace {

// Opens an offscreen GL window; null when this machine has none.
std::unique_ptr<Backend> openHeadless(int w, int h) {
    auto backend = CreateSdlBackend();
    BackendConfig config;
    config.headless = true;
    config.width = w;
    config.height = h;
    std::string error;
    if (!backend->open(config, &error) || !backend->hasGL()) return nullptr;
    return backend;
}

struct Frame {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    const uint8_t* at(int x, int yFromBottom) const {
        return &rgba[(size_t(h - 1 - yFromBottom) * size_t(w) + size_t(x)) * 4];
    }
};

// Background of the drawing tests: a colour no mix of white and black gives.
const uint8_t kBackground[3] = {51, 153, 230};

bool isBackground(const uint8_t* p) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(kBackground[c])) > 6) return false;
    return true;
}

// Draws one label centred in a frame and reads the frame back.
Frame render(Label* label, int w, int h) {
    Renderer& r = Renderer::shared();
    r.beginFrame(w, h, Rect(0, 0, float(w), float(h)), Size(float(w), float(h)),
                 Color4F(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1));
    label->setPosition(Vec2(w / 2.0f, h / 2.0f));
    label->visit(r, Affine::identity());
    r.endFrame();
    Frame f;
    EXPECT_TRUE(r.readPixels(&f.rgba, &f.w, &f.h));
    return f;
}

}  // namespace

TEST(LabelDrawing, OutlineIsDarkAroundWhiteFillInOneDrawCall) {
    const int w = 320, h = 120;
    auto backend = openHeadless(w, h);
    if (!backend) GTEST_SKIP() << "no offscreen GL here";
    Renderer::shared().setGLAvailable(true);
    struct GLOff {
        ~GLOff() { Renderer::shared().setGLAvailable(false); }
    } glOff;

    Held l = make("回収", 64);
    l->setTextColor(Color4B(255, 255, 255, 255));
    l->enableOutline(Color4B(0, 0, 0, 255), 3);
    Frame f = render(l.get(), w, h);
    ASSERT_EQ(f.w, w);
    EXPECT_EQ(Renderer::shared().lastFrameStats().drawCalls, 1);

    // Scan the glyph area: white fill pixels must exist, and two pixels
    // away from any of them (well inside a 3 px outline) the background never
    // shows.
    int white = 0, dark = 0, whiteNextToBackground = 0;
    const int reach = 2;
    for (int y = reach; y < h - reach; ++y)
        for (int x = reach; x < w - reach; ++x) {
            const uint8_t* p = f.at(x, y);
            const bool isWhite = p[0] > 240 && p[1] > 240 && p[2] > 240;
            if (isWhite) ++white;
            if (p[0] < 30 && p[1] < 30 && p[2] < 30) ++dark;
            if (isWhite)
                for (int d = 0; d < 4; ++d) {
                    const int dx = d == 0 ? reach : d == 1 ? -reach : 0, dy = d == 2 ? reach : d == 3 ? -reach : 0;
                    const uint8_t* q = f.at(x + dx, y + dy);
                    if (isBackground(q)) ++whiteNextToBackground;
                }
        }
    EXPECT_GT(white, 300);
    EXPECT_GT(dark, 300);
    EXPECT_EQ(whiteNextToBackground, 0) << "fill touches the background: no outline around it";

    // A letter coloured blue changes its fill, not the outline.
    l->getLetter(0)->setColor(Color3B(0, 0, 255));
    Frame g = render(l.get(), w, h);
    int blue = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) {
            const uint8_t* p = g.at(x, y);
            if (p[2] > 230 && p[0] < 30 && p[1] < 30) ++blue;
        }
    EXPECT_GT(blue, 100);

    // Fading the letter out removes its outline too: only background is left where it was.
    l->getLetter(0)->setOpacity(0);
    Frame k = render(l.get(), w, h);
    int darkLeft = 0;
    const float splitX = l->getLetterRect(1).minX() + (w / 2.0f - l->getContentSize().width / 2) - 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < int(splitX); ++x) {
            const uint8_t* p = k.at(x, y);
            if (!isBackground(p)) ++darkLeft;
        }
    EXPECT_EQ(darkLeft, 0);
}

namespace {

// Packs large glyphs into the atlas until a page after `page` has begun, so
// whatever is packed next lands on a later page than `page`.
void startAtlasPageAfter(int page) {
    static char32_t next = U'一';
    font_atlas::Face* face = font_atlas::faceFor(kFont);
    ASSERT_NE(face, nullptr);
    for (int i = 0; i < 1000; ++i)
        if (font_atlas::image(face, 400, next++, 0, 0).page > page) return;
    FAIL() << "the atlas never began a new page";
}

}  // namespace

// A label's fill, outline and shadow images are packed when each effect is
// first laid out; the atlas may begin a new page in between. Whatever pages
// they land on, the label must look the same as one whose images share a page.
TEST(LabelDrawing, GlyphsOnSeveralAtlasPagesDrawLikeOnePage) {
    const int w = 400, h = 100;
    auto backend = openHeadless(w, h);
    if (!backend) GTEST_SKIP() << "no offscreen GL here";
    Renderer::shared().setGLAvailable(true);
    struct GLOff {
        ~GLOff() { Renderer::shared().setGLAvailable(false); }
    } glOff;
    ASSERT_FLOAT_EQ(Label::getRenderScale(), 1.0f);

    const std::string text = "アキバの地下アイドル";
    const int outline = 2;
    // Two more names of the font file: faces are cached by name, so each gets
    // glyph images of its own, drawn alike.
    const std::string referenceFont = "/usr/share/fonts/opentype/mplus//Mplus2-Bold.otf";
    const std::string splitFont = "/usr/share/fonts/opentype/mplus/./Mplus2-Bold.otf";
    struct Case {
        const char* what;
        int size;
        bool shadow;  // the shadow (else the outline) is packed after the page break
    };
    const Case cases[] = {{"outline on a later page than the fill", 30, false},
                          {"shadow on a later page than fill and outline", 33, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto styled = [&](Label* l) {
            l->setTextColor(Color4B(255, 255, 255, 255));
            l->enableOutline(Color4B(0, 0, 0, 255), outline);
            l->enableShadow(Color4B(200, 30, 30, 255), Size(2, -3), 1);
        };
        // The reference: every image packed in one go onto one page.
        startAtlasPageAfter(font_atlas::pageCount() - 1);
        RefPtr<Label> reference(Label::createWithTTF(text, referenceFont, float(c.size)));
        styled(reference.get());
        Frame want = render(reference.get(), w, h);

        // The same label with the atlas moving to a new page between effects.
        RefPtr<Label> split(Label::createWithTTF(text, splitFont, float(c.size)));
        split->setTextColor(Color4B(255, 255, 255, 255));
        if (c.shadow) split->enableOutline(Color4B(0, 0, 0, 255), outline);
        startAtlasPageAfter(font_atlas::pageCount() - 1);
        styled(split.get());
        Frame got = render(split.get(), w, h);
        // The premise: the last effect's image is on another page than the fill.
        font_atlas::Face* face = font_atlas::faceFor(splitFont);
        const int lastPx = c.shadow ? 1 : 0;  // the shadow's blur
        ASSERT_NE(font_atlas::image(face, c.size, U'ア', 0, 0).page,
                  font_atlas::image(face, c.size, U'ア', outline, lastPx).page);

        ASSERT_EQ(got.rgba.size(), want.rgba.size());
        int differing = 0;
        for (size_t i = 0; i < got.rgba.size(); i += 4)
            for (int ch = 0; ch < 3; ++ch)
                if (std::abs(int(got.rgba[i + size_t(ch)]) - int(want.rgba[i + size_t(ch)])) > 8) {
                    ++differing;
                    break;
                }
        EXPECT_EQ(differing, 0) << "pixels that differ from the single-page drawing";
    }
}
