// font_face_freetype.cpp - font files and glyph bitmaps through FreeType
// (the desktop build): hinted metrics, outlines from FreeType's stroker.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>

#include "engine/core/log.h"
#include "engine/text/font_face.h"

namespace bf {
namespace font_face {

struct FontFile {
    FT_Face ft = nullptr;
    // The size last set on `ft`; 0 means none yet, so callers must pass sizes above 0.
    int currentPixelSize = 0;
};

namespace {

FT_Library library() {
    // The initialiser runs once. A failure is kept as null, so it is logged a single time and
    // open() then refuses each font.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            logError("label: FreeType could not be initialised");
            l = nullptr;
        }
        return l;
    }();
    return lib;
}

// Selects the pixel size on the face (FreeType keeps one current size).
bool selectSize(FontFile* font, int pixelSize) {
    // Skips FreeType's rescaling when the size is unchanged. This holds as long as sizes are set
    // through this function alone.
    if (font->currentPixelSize == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(font->ft, 0, FT_UInt(pixelSize)) != 0) return false;
    font->currentPixelSize = pixelSize;
    return true;
}

}  // namespace

FontFile* open(const std::string& path, std::string* why) {
    if (!library()) {
        *why = "FreeType is not available";
        return nullptr;
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(library(), path.c_str(), 0, &ft) != 0 || !ft) {
        *why = "cannot be read";
        return nullptr;
    }
    if (!(ft->face_flags & FT_FACE_FLAG_SCALABLE)) {
        *why = "is not a scalable font";
        // The face is already open here, so it has to be closed before giving up.
        FT_Done_Face(ft);
        return nullptr;
    }
    // Characters are looked up by their Unicode value, which needs this charmap to be current.
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    auto* font = new FontFile();
    font->ft = ft;
    return font;
}

// Index 0 is the font's missing glyph, so it counts as absent.
bool hasGlyph(FontFile* font, char32_t cp) { return FT_Get_Char_Index(font->ft, FT_ULong(cp)) != 0; }

void verticalMetrics(FontFile* font, int pixelSize, float* ascender, float* descender) {
    *ascender = *descender = 0;
    // The outputs are zeroed first, so a size that cannot be set yields 0 and 0. FreeType gives
    // these metrics in 1/64 pixel: 1216 is 19 pixels.
    if (!selectSize(font, pixelSize)) return;
    *ascender = float(font->ft->size->metrics.ascender) / 64.0f;
    *descender = float(font->ft->size->metrics.descender) / 64.0f;
}

float advance(FontFile* font, int pixelSize, char32_t cp) {
    if (!selectSize(font, pixelSize)) return 0;
    const FT_UInt index = FT_Get_Char_Index(font->ft, FT_ULong(cp));
    // An absent character has index 0, which loads the missing-glyph box and gives its advance.
    // The flags match those in rasterise(), so spacing and bitmap come from the same hinted
    // outline.
    if (FT_Load_Glyph(font->ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return 0;
    return float(font->ft->glyph->advance.x) / 64.0f;
}

bool rasterise(FontFile* font, int pixelSize, char32_t cp, int outlinePx, std::vector<uint8_t>* coverage, int* w,
               int* h, int* left, int* top) {
    if (!selectSize(font, pixelSize)) return false;
    const FT_UInt index = FT_Get_Char_Index(font->ft, FT_ULong(cp));
    // Unlike advance(), this draws no missing-glyph box.
    if (index == 0) return false;
    if (FT_Load_Glyph(font->ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_Glyph glyph = nullptr;
    // Takes a copy out of the face's slot; from here each exit has to release it.
    if (FT_Get_Glyph(font->ft->glyph, &glyph) != 0) return false;
    if (outlinePx > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library(), &stroker) == 0) {
            // The radius is in 1/64 pixel, so 3 pixels is 192, and it reaches that far to either
            // side of the contour.
            FT_Stroker_Set(stroker, FT_Fixed(outlinePx) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            // The final 1 frees the unstroked glyph and puts the new one in `glyph`.
            FT_Glyph_Stroke(&glyph, stroker, 1);
            FT_Stroker_Done(stroker);
        }
    }
    // On success the outline is replaced by a bitmap glyph, which makes the cast below valid. On
    // failure the old glyph is still ours to free.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bm = bitmapGlyph->bitmap;
    *w = int(bm.width);
    *h = int(bm.rows);
    *left = bitmapGlyph->left;
    *top = bitmapGlyph->top;
    // A space renders as a 0 x 0 bitmap. Other pixel modes are refused because the copy below
    // takes one byte per pixel.
    bool ink = *w > 0 && *h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY;
    if (ink) {
        coverage->assign(size_t(*w) * size_t(*h), 0);
        for (int row = 0; row < *h; ++row) {
            // FreeType's rows may be padded, so they are stepped by pitch; it is signed, hence
            // ptrdiff_t. The output is packed at exactly w bytes per row.
            const unsigned char* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
            std::copy(src, src + *w, coverage->begin() + ptrdiff_t(row) * *w);
        }
    }
    // Frees the buffer `bm` refers to, so it must follow the copy.
    FT_Done_Glyph(glyph);
    return ink;
}

}  // namespace font_face
}  // namespace bf
