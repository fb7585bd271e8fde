// font_atlas.h - (internal to the label module) font faces and the shared
// glyph atlas.
//
// Fonts are opened once per file. Glyph bitmaps (plain fill, stroked outline,
// box-blurred shadow) are rasterised on first use and packed into shared RGBA
// pages: white pixels whose alpha is the glyph's coverage, so a quad's vertex
// colour gives the glyph its colour. Every label of every font shares the
// pages, so labels batch together into few draw calls.
#pragma once

#include <cstdint>
#include <string>

namespace bf {

class Texture2D;

namespace font_atlas {

// Side of one atlas page in pixels.
constexpr int kPageSize = 1024;

// An opened font file; owned by the atlas for the life of the process.
struct Face;

// Opens (once) the font called `fontFile`: a resource name resolved through
// files::fullPath, or an absolute path to an existing file. Returns null and
// logs an error naming the file (only the first time) when it cannot be used.
Face* faceFor(const std::string& fontFile);

// Adds a face searched, in the order added, for characters a label's own
// font lacks (e.g. "￥" in a font without it).
void addFallback(Face* face);
// Forgets every fallback face (the faces stay open).
void clearFallbacks();

// Vertical metrics of a face at a pixel size, in pixels (descender < 0).
struct Metrics {
    float ascender = 0;
    float descender = 0;
};
Metrics metrics(Face* face, int pixelSize);

// Horizontal advance of a character in pixels, from the first face that has
// it (the face, then the fallbacks); the missing-glyph box's advance when none does.
float advance(Face* face, int pixelSize, char32_t cp);

// One bitmap in the atlas. `left`/`top` place its top-left corner relative to
// the pen position on the baseline (top is upwards). Empty when w or h is 0.
struct Image {
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;  // rectangle in the page, pixels, y down
    int left = 0, top = 0;
    bool empty() const { return w <= 0 || h <= 0 || page < 0; }
};

// The glyph of `cp`, stroked with `outlinePx` (0 = the plain fill) and box
// blurred by `blurPx` (0 = sharp), from the first face that has it. Empty
// for characters with no ink (space) or no glyph in any face.
Image image(Face* face, int pixelSize, char32_t cp, int outlinePx, int blurPx);

// Number of pages begun so far.
int pageCount();

// The texture of a page with every glyph packed so far (uploads what changed).
Texture2D* pageTexture(int page);

}  // namespace font_atlas
}  // namespace bf
