// label.h - text labels drawn from TTF/OTF fonts.
//
// A Label lays out a UTF-8 string in a font file at a size: text colour, an
// outline (stroked glyphs drawn beneath the fill), a shadow (offset, optionally
// blurred), horizontal and vertical alignment inside an optional box with
// wrapping, a line height, and per-letter sprites that callers can colour,
// fade and animate one by one.
//
// Wrapping: Latin words break at spaces; Japanese text breaks between two
// characters except where the usual rules forbid it: no line starts with
// closing punctuation, a closing bracket or quote, the prolonged sound mark
// or a small kana (、。」ーっャ , . ! ? ) ...), no line ends with an opening
// bracket or quote or a currency sign (「（“ ( ￥ $ ...), and a number with
// its separators (1,500,000) is not split. A line without any allowed place
// (a word longer than the line) breaks where it is full.
//
// Geometry: the content size is the box when dimensions are set (width 0 =
// unbounded, height 0 = as tall as the text), else the text's own size
// (widest line x number of lines x line height). The anchor is the centre.
//
// Letters: getLetter(i) gives the sprite of character i (counted in Unicode
// code points, line breaks included), made on first request and added to the
// label as a child at the glyph's place (anchor at the glyph's centre). Its
// colour starts as the text colour and is the fill colour; the outline and
// shadow stay in their own colours and fade with the letter's opacity.
// Characters without ink (line breaks, spaces) have no letter.
//
// Opacity and colour: changing the label's opacity or colour (directly or from
// a cascading parent) passes the new value on to every letter; a letter's own
// setOpacity/setColor then applies to that letter alone. So a letter can fade
// in from 0 to 255 inside a label that was created at opacity 0.
//
// Drawing: all glyphs of all labels come from shared atlas pages; a label
// records its quads in three passes (shadows, outlines, fills), each pass
// complete before the next even when its glyphs lie on several pages,
// normally as one draw call, which the renderer merges with neighbouring labels.
//
// A missing font logs an error naming the file; the label then shows nothing
// (and has no letters) but behaves normally otherwise.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace bf {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Outline width used when a caller does not give one.
constexpr int kDefaultOutlineWidth = 1;

class LabelLetter;
namespace font_atlas {
struct Face;
}

class Label : public Node {
public:
    // fontFile is a resource name ("fonts/some-face.ttf") or an absolute
    // path to an existing file; fontSize is in points.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                Size dimensions = Size(0, 0), TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    ~Label() override;

    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment);
    const char* typeName() const override { return "Label"; }

    // --- text and font --------------------------------------------------------
    // Replaces the text; existing letter sprites are removed (ask again).
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Changes font file and size at once (letters are removed as by setString).
    void setTTF(const std::string& fontFile, float fontSize);
    void setFontSize(float fontSize) { setTTF(fontFile_, fontSize); }
    float getFontSize() const { return fontSize_; }
    const std::string& getFontFile() const { return fontFile_; }
    // True when the font file could be opened.
    bool hasFont() const { return face_ != nullptr; }

    // --- colours and effects ----------------------------------------------------
    // Fill colour of the glyphs (alpha multiplies the label's opacity). Letters
    // that exist take the new colour too.
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return textColor_; }
    // Stroked outline of `width` points around every glyph, beneath the fill.
    void enableOutline(Color4B color, int width = kDefaultOutlineWidth);
    // Copy of the glyphs (or of their outline) moved by `offset` points and
    // blurred by `blur` points, beneath everything else.
    void enableShadow(Color4B color, Size offset = Size(2, -2), int blur = 0);
    // Removes outline and shadow.
    void disableEffect();
    void disableOutline();
    void disableShadow();
    bool isOutlineEnabled() const { return outlineWidth_ > 0; }
    int getOutlineWidth() const { return outlineWidth_; }
    Color4B getOutlineColor() const { return outlineColor_; }
    bool isShadowEnabled() const { return shadowEnabled_; }
    Color4B getShadowColor() const { return shadowColor_; }
    Size getShadowOffset() const { return shadowOffset_; }
    int getShadowBlur() const { return shadowBlur_; }

    // --- layout -------------------------------------------------------------------
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // The box the text is wrapped and aligned in (0 = unbounded / follows text).
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    // Fixed width with wrapping; the height follows the text.
    void setWidth(float width) { setDimensions(width, 0); }
    // Wraps at this width without fixing the content width (0 = no limit);
    // a box width, when set, wins.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    // Distance between the baselines of two lines, points; <= 0 restores the
    // font's own line height.
    void setLineHeight(float height);
    float getLineHeight() const;

    // Lines after wrapping (0 for an empty text).
    int getStringNumLines() const { return numLines_; }
    // Characters (code points) of the text, line breaks included.
    int getStringLength() const { return int(codepoints_.size()); }

    // --- letters ------------------------------------------------------------------
    // The sprite of character `index`; null for characters without ink and
    // for indices out of range.
    Sprite* getLetter(int index);
    // Where character `index` is drawn: its glyph rectangle in the label's
    // space (points); empty for characters without ink.
    Rect getLetterRect(int index) const;
    // Position of character `index` on its line: the pen point on the
    // baseline, label space; (0,0) out of range.
    Vec2 getLetterPenPosition(int index) const;
    // Line (0 = first) the character `index` is on; -1 out of range.
    int getLetterLine(int index) const;

    // --- process-wide -------------------------------------------------------------
    // Pixels per point that glyphs are rasterised at (the director's content
    // scale); labels laid out afterwards use it. Default 1.
    static void setRenderScale(float scale);
    static float getRenderScale();
    // Adds a font searched (in the order added) for characters a label's own
    // font lacks; labels laid out afterwards use it. False when it cannot be opened.
    static bool addFallbackFont(const std::string& fontFile);
    // Forgets every fallback font; labels laid out afterwards use only their own.
    static void removeFallbackFonts();

    // --- node overrides ------------------------------------------------------------
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(Color3B parentColor) override;
    void draw(Renderer& renderer, const Affine& transform) override;

private:
    friend class LabelLetter;

    // A bitmap in the glyph atlas (pixels; left/top from the pen point, y up).
    struct AtlasImage {
        int page = -1, x = 0, y = 0, w = 0, h = 0, left = 0, top = 0;
        bool empty() const { return page < 0 || w <= 0 || h <= 0; }
    };
    // A character after layout. Images are in atlas pixels; positions in points.
    struct Glyph {
        char32_t cp = 0;
        int line = -1;
        Vec2 pen;          // pen point on the baseline, label space
        bool ink = false;  // has a fill bitmap
        Rect fillRect;     // the fill bitmap, label space
        AtlasImage fill, outline, shadow;
    };

    Label();
    // Rasterises, wraps and places the text; updates content size and letters.
    void layout();
    // Removes every letter sprite.
    void dropLetters();
    int pixelSize() const;
    // Appends the quads of one glyph image placed relative to the fill rect.
    void emitQuad(const Affine& transform, const Glyph& g, const AtlasImage& image, Vec2 fillOrigin, Vec2 shift,
                  Color4B color, std::vector<std::vector<Quad>>* perPage) const;
    // Hands the quads of one pass to the renderer, page by page.
    void submitQuads(Renderer& renderer, const std::vector<std::vector<Quad>>& perPage) const;

    std::string text_;
    std::vector<char32_t> codepoints_;
    std::string fontFile_;
    float fontSize_ = 0;
    font_atlas::Face* face_ = nullptr;  // null when the font could not be opened

    Color4B textColor_ = Color4B(255, 255, 255, 255);
    Color4B outlineColor_ = Color4B(0, 0, 0, 255);
    int outlineWidth_ = 0;
    bool shadowEnabled_ = false;
    Color4B shadowColor_ = Color4B(0, 0, 0, 255);
    Size shadowOffset_ = Size(2, -2);
    int shadowBlur_ = 0;

    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Size dimensions_;
    float maxLineWidth_ = 0;
    float lineHeight_ = 0;  // <= 0: the font's
    int numLines_ = 0;

    std::vector<Glyph> glyphs_;                 // one per code point
    std::vector<LabelLetter*> letters_;         // one per code point, null until asked for (retained)
    std::vector<std::vector<Quad>> pageQuads_;  // one pass of draw(), per atlas page (reused)
    bool initialised_ = false;
};

}  // namespace bf
