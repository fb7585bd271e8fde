// font_face_stb.cpp - font files and glyph bitmaps through stb_truetype (the
// browser build). Metrics are rounded to whole pixels the way FreeType's
// hinted sizes are, so lines break and align as on the desktop; outlines are
// cut from a signed distance field instead of a stroker.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/text/font_face.h"

namespace bf {
namespace font_face {

// The distance field is 8-bit: 128 is the shape's edge, and the outline's
// reach (plus one pixel of anti-aliasing) is spread over the values below.
constexpr int kEdgeValue = 128;
constexpr float kFieldRange = 127.0f;

struct FontFile {
    std::string bytes;  // stb_truetype reads the font in place
    stbtt_fontinfo info{};
};

namespace {

float scaleFor(FontFile* font, int pixelSize) { return stbtt_ScaleForMappingEmToPixels(&font->info, float(pixelSize)); }

}  // namespace

FontFile* open(const std::string& path, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot be read";
        return nullptr;
    }
    auto* font = new FontFile();
    font->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const unsigned char*>(font->bytes.data());
    const int offset = font->bytes.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, data, offset)) {
        *why = "is not a font stb_truetype can read";
        delete font;
        return nullptr;
    }
    return font;
}

bool hasGlyph(FontFile* font, char32_t cp) { return stbtt_FindGlyphIndex(&font->info, int(cp)) != 0; }

void verticalMetrics(FontFile* font, int pixelSize, float* ascender, float* descender) {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
    const float scale = scaleFor(font, pixelSize);
    *ascender = std::ceil(float(ascent) * scale);
    *descender = std::floor(float(descent) * scale);
}

float advance(FontFile* font, int pixelSize, char32_t cp) {
    int adv = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font->info, stbtt_FindGlyphIndex(&font->info, int(cp)), &adv, &bearing);
    return std::round(float(adv) * scaleFor(font, pixelSize));
}

bool rasterise(FontFile* font, int pixelSize, char32_t cp, int outlinePx, std::vector<uint8_t>* coverage, int* w,
               int* h, int* left, int* top) {
    const int glyph = stbtt_FindGlyphIndex(&font->info, int(cp));
    if (glyph == 0) return false;
    const float scale = scaleFor(font, pixelSize);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&font->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return false;

    if (outlinePx <= 0) {
        *w = x1 - x0;
        *h = y1 - y0;
        coverage->assign(size_t(*w) * size_t(*h), 0);
        stbtt_MakeGlyphBitmap(&font->info, coverage->data(), *w, *h, *w, scale, scale, glyph);
        *left = x0;
        *top = -y0;
        return true;
    }

    // Widened shape: every pixel within outlinePx of the glyph, with one
    // pixel of anti-aliased edge.
    const int reach = outlinePx + 1;
    const float perPixel = kFieldRange / float(reach);
    int xoff = 0, yoff = 0;
    unsigned char* field =
        stbtt_GetGlyphSDF(&font->info, scale, glyph, reach, kEdgeValue, perPixel, w, h, &xoff, &yoff);
    if (!field) return false;
    coverage->assign(size_t(*w) * size_t(*h), 0);
    for (size_t i = 0; i < coverage->size(); ++i) {
        const float inside = (float(field[i]) - float(kEdgeValue)) / perPixel;  // pixels, > 0 inside
        const float c = std::clamp(inside + float(outlinePx) + 0.5f, 0.0f, 1.0f);
        (*coverage)[i] = uint8_t(std::lround(c * 255.0f));
    }
    stbtt_FreeSDF(field, nullptr);
    *left = xoff;
    *top = -yoff;
    return true;
}

}  // namespace font_face
}  // namespace bf
