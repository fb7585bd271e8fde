// font_face.h - (internal to the label module) one opened font file and the
// glyph bitmaps drawn from it.
//
// The atlas (font_atlas.cpp) packs and caches; this file only reads fonts and
// rasterises. Two implementations exist behind the same functions: FreeType
// on the desktop (font_face_freetype.cpp) and stb_truetype in the browser
// build (font_face_stb.cpp), where FreeType's C source is not at hand. Both
// size a face by its em square in pixels, as FreeType's pixel sizes do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bf {
namespace font_face {

// An opened font file (OpenType, TrueType, or face 0 of a collection).
struct FontFile;

// Opens the font at `path`; null with a reason in *why when it cannot be
// read or is not a scalable font. The file stays open for the process.
FontFile* open(const std::string& path, std::string* why);

// True when the font maps `cp` to a glyph of its own.
bool hasGlyph(FontFile* font, char32_t cp);

// Ascender (up, > 0) and descender (down, < 0) at a pixel size, in pixels.
void verticalMetrics(FontFile* font, int pixelSize, float* ascender, float* descender);

// Horizontal advance of `cp` in pixels (the missing-glyph box's when absent).
float advance(FontFile* font, int pixelSize, char32_t cp);

// The glyph of `cp` as 8-bit coverage, w x h, rows top to bottom; `left` and
// `top` place its top-left corner relative to the pen on the baseline (top
// upwards). `outlinePx` > 0 widens the shape by that many pixels on every
// side (the outline drawn behind a label's fill). False when it has no ink.
bool rasterise(FontFile* font, int pixelSize, char32_t cp, int outlinePx, std::vector<uint8_t>* coverage, int* w,
               int* h, int* left, int* top);

}  // namespace font_face
}  // namespace bf
