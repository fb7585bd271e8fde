// font_atlas.cpp - FreeType faces, glyph rasterising (fill, outline, blurred
// shadow) and the shared atlas pages the labels draw from.
#include "engine/text/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace bf {
namespace font_atlas {

// Empty pixels kept around every glyph so linear filtering never picks up a
// neighbour.
constexpr int kGlyphPadding = 2;
// Upper bound for pixel sizes, outline widths and blur radii (keeps a glyph
// inside one page and the blur loops short).
constexpr int kMaxPixelSize = 400;
constexpr int kMaxOutlinePx = 32;
constexpr int kMaxBlurPx = 32;

struct Face {
    FT_Face ft = nullptr;
    std::string path;
    int currentPixelSize = 0;
};

namespace {

// ---------------------------------------------------------------------------
// Library and faces
// ---------------------------------------------------------------------------

FT_Library library() {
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

// Faces by the name they were asked for; null entries remember failures.
std::map<std::string, std::unique_ptr<Face>>& faces() {
    static std::map<std::string, std::unique_ptr<Face>> m;
    return m;
}

std::vector<Face*>& fallbacks() {
    static std::vector<Face*> list;
    return list;
}

// The face that draws `cp`: `face` itself, else the first fallback having it.
Face* faceWith(Face* face, char32_t cp) {
    if (FT_Get_Char_Index(face->ft, FT_ULong(cp)) != 0) return face;
    for (Face* f : fallbacks())
        if (f != face && FT_Get_Char_Index(f->ft, FT_ULong(cp)) != 0) return f;
    return face;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Selects the pixel size on the face (FreeType keeps one current size).
bool selectSize(Face* face, int pixelSize) {
    if (face->currentPixelSize == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(face->ft, 0, FT_UInt(pixelSize)) != 0) return false;
    face->currentPixelSize = pixelSize;
    return true;
}

// ---------------------------------------------------------------------------
// Atlas pages: shelf packing into RGBA pixels, uploaded on demand
// ---------------------------------------------------------------------------

struct Page {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(kPageSize) * kPageSize * 4, 0);
    RefPtr<Texture2D> texture;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    int dirtyMinY = kPageSize, dirtyMaxY = -1;  // rows changed since the last upload
};

std::vector<std::unique_ptr<Page>>& pages() {
    static std::vector<std::unique_ptr<Page>> p;
    return p;
}

// Finds room for a w x h box (padding included); false when this page is full.
bool placeOnPage(Page& page, int w, int h, int* x, int* y) {
    if (page.shelfX + w > kPageSize) {
        page.shelfY += page.shelfH;
        page.shelfX = 0;
        page.shelfH = 0;
    }
    if (page.shelfY + h > kPageSize) return false;
    *x = page.shelfX;
    *y = page.shelfY;
    page.shelfX += w;
    page.shelfH = std::max(page.shelfH, h);
    return true;
}

// Copies an 8-bit coverage bitmap into the atlas; fills page/x/y of *out.
bool pack(const std::vector<uint8_t>& coverage, int w, int h, Image* out) {
    const int boxW = w + 2 * kGlyphPadding, boxH = h + 2 * kGlyphPadding;
    if (boxW > kPageSize || boxH > kPageSize) return false;
    auto& list = pages();
    int x = 0, y = 0;
    int pageIndex = -1;
    if (!list.empty() && placeOnPage(*list.back(), boxW, boxH, &x, &y)) {
        pageIndex = int(list.size()) - 1;
    } else {
        list.push_back(std::make_unique<Page>());
        if (!placeOnPage(*list.back(), boxW, boxH, &x, &y)) return false;
        pageIndex = int(list.size()) - 1;
    }
    Page& page = *list[size_t(pageIndex)];
    const int gx = x + kGlyphPadding, gy = y + kGlyphPadding;
    for (int row = 0; row < h; ++row) {
        uint8_t* dst = &page.rgba[(size_t(gy + row) * kPageSize + size_t(gx)) * 4];
        const uint8_t* src = &coverage[size_t(row) * size_t(w)];
        for (int col = 0; col < w; ++col) {
            dst[col * 4 + 0] = 255;
            dst[col * 4 + 1] = 255;
            dst[col * 4 + 2] = 255;
            dst[col * 4 + 3] = src[col];
        }
    }
    page.dirtyMinY = std::min(page.dirtyMinY, gy);
    page.dirtyMaxY = std::max(page.dirtyMaxY, gy + h - 1);
    out->page = pageIndex;
    out->x = gx;
    out->y = gy;
    out->w = w;
    out->h = h;
    return true;
}

// ---------------------------------------------------------------------------
// Rasterising
// ---------------------------------------------------------------------------

// Box blur of a coverage bitmap, horizontally then vertically, twice (close
// to a gaussian). The bitmap grows by `radius` on every side.
void boxBlur(std::vector<uint8_t>* coverage, int* w, int* h, int radius) {
    const int nw = *w + 2 * radius, nh = *h + 2 * radius;
    std::vector<int> a(size_t(nw) * size_t(nh), 0), b(a.size(), 0);
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x)
            a[size_t(y + radius) * size_t(nw) + size_t(x + radius)] = (*coverage)[size_t(y) * size_t(*w) + size_t(x)];
    const int window = 2 * radius + 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < nh; ++y) {
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                if (x >= 0 && x < nw) sum += a[size_t(y) * size_t(nw) + size_t(x)];
            for (int x = 0; x < nw; ++x) {
                b[size_t(y) * size_t(nw) + size_t(x)] = sum / window;
                const int out = x - radius, in = x + radius + 1;
                if (out >= 0) sum -= a[size_t(y) * size_t(nw) + size_t(out)];
                if (in < nw) sum += a[size_t(y) * size_t(nw) + size_t(in)];
            }
        }
        for (int x = 0; x < nw; ++x) {
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                if (y >= 0 && y < nh) sum += b[size_t(y) * size_t(nw) + size_t(x)];
            for (int y = 0; y < nh; ++y) {
                a[size_t(y) * size_t(nw) + size_t(x)] = sum / window;
                const int out = y - radius, in = y + radius + 1;
                if (out >= 0) sum -= b[size_t(out) * size_t(nw) + size_t(x)];
                if (in < nh) sum += b[size_t(in) * size_t(nw) + size_t(x)];
            }
        }
    }
    coverage->assign(a.size(), 0);
    for (size_t i = 0; i < a.size(); ++i) (*coverage)[i] = uint8_t(std::min(255, a[i]));
    *w = nw;
    *h = nh;
}

// Renders the glyph of `cp` into 8-bit coverage; false when it has no ink.
bool rasterise(Face* face, int pixelSize, char32_t cp, int outlinePx, std::vector<uint8_t>* coverage, int* w, int* h,
               int* left, int* top) {
    if (!selectSize(face, pixelSize)) return false;
    const FT_UInt index = FT_Get_Char_Index(face->ft, FT_ULong(cp));
    if (index == 0) return false;
    if (FT_Load_Glyph(face->ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->ft->glyph, &glyph) != 0) return false;
    if (outlinePx > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library(), &stroker) == 0) {
            FT_Stroker_Set(stroker, FT_Fixed(outlinePx) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            FT_Glyph_Stroke(&glyph, stroker, 1);
            FT_Stroker_Done(stroker);
        }
    }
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
    bool ink = *w > 0 && *h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY;
    if (ink) {
        coverage->assign(size_t(*w) * size_t(*h), 0);
        for (int row = 0; row < *h; ++row) {
            const unsigned char* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
            std::copy(src, src + *w, coverage->begin() + ptrdiff_t(row) * *w);
        }
    }
    FT_Done_Glyph(glyph);
    return ink;
}

using ImageKey = std::tuple<Face*, int, char32_t, int, int>;
std::map<ImageKey, Image>& images() {
    static std::map<ImageKey, Image> m;
    return m;
}

using AdvanceKey = std::tuple<Face*, int, char32_t>;
std::map<AdvanceKey, float>& advances() {
    static std::map<AdvanceKey, float> m;
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public entry points
// ---------------------------------------------------------------------------

Face* faceFor(const std::string& fontFile) {
    auto& m = faces();
    auto it = m.find(fontFile);
    if (it != m.end()) return it->second.get();
    std::string path;
    if (!fontFile.empty() && fontFile[0] == '/') {
        if (isRegularFile(fontFile)) path = fontFile;
    } else {
        path = files::fullPath(fontFile);
    }
    std::unique_ptr<Face> face;
    if (path.empty()) {
        logError("label: font file \"%s\" not found", fontFile.c_str());
    } else if (!library()) {
        logError("label: cannot open font \"%s\" without FreeType", fontFile.c_str());
    } else {
        FT_Face ft = nullptr;
        if (FT_New_Face(library(), path.c_str(), 0, &ft) != 0 || !ft) {
            logError("label: font file \"%s\" (%s) cannot be read", fontFile.c_str(), path.c_str());
        } else if (!(ft->face_flags & FT_FACE_FLAG_SCALABLE)) {
            logError("label: font file \"%s\" is not a scalable font", fontFile.c_str());
            FT_Done_Face(ft);
        } else {
            FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
            face = std::make_unique<Face>();
            face->ft = ft;
            face->path = path;
        }
    }
    Face* result = face.get();
    m[fontFile] = std::move(face);
    return result;
}

void addFallback(Face* face) {
    if (face && std::find(fallbacks().begin(), fallbacks().end(), face) == fallbacks().end())
        fallbacks().push_back(face);
}

void clearFallbacks() { fallbacks().clear(); }

Metrics metrics(Face* face, int pixelSize) {
    Metrics out;
    if (!face || pixelSize <= 0) return out;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    if (!selectSize(face, pixelSize)) return out;
    out.ascender = float(face->ft->size->metrics.ascender) / 64.0f;
    out.descender = float(face->ft->size->metrics.descender) / 64.0f;
    return out;
}

float advance(Face* face, int pixelSize, char32_t cp) {
    if (!face || pixelSize <= 0) return 0;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    face = faceWith(face, cp);
    const AdvanceKey key{face, pixelSize, cp};
    auto& m = advances();
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    float adv = 0;
    if (selectSize(face, pixelSize)) {
        const FT_UInt index = FT_Get_Char_Index(face->ft, FT_ULong(cp));
        if (FT_Load_Glyph(face->ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0)
            adv = float(face->ft->glyph->advance.x) / 64.0f;
    }
    m[key] = adv;
    return adv;
}

Image image(Face* face, int pixelSize, char32_t cp, int outlinePx, int blurPx) {
    if (!face || pixelSize <= 0) return {};
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    face = faceWith(face, cp);
    outlinePx = std::clamp(outlinePx, 0, kMaxOutlinePx);
    blurPx = std::clamp(blurPx, 0, kMaxBlurPx);
    const ImageKey key{face, pixelSize, cp, outlinePx, blurPx};
    auto& m = images();
    auto it = m.find(key);
    if (it != m.end()) return it->second;

    Image img;
    std::vector<uint8_t> coverage;
    int w = 0, h = 0, left = 0, top = 0;
    if (rasterise(face, pixelSize, cp, outlinePx, &coverage, &w, &h, &left, &top)) {
        if (blurPx > 0) {
            boxBlur(&coverage, &w, &h, blurPx);
            left -= blurPx;
            top += blurPx;
        }
        img.left = left;
        img.top = top;
        if (!pack(coverage, w, h, &img)) {
            logError("label: glyph U+%04X at %d px does not fit into the atlas", unsigned(cp), pixelSize);
            img = Image();
        }
    }
    m[key] = img;
    return img;
}

Texture2D* pageTexture(int index) {
    auto& list = pages();
    if (index < 0 || index >= int(list.size())) return nullptr;
    Page& page = *list[size_t(index)];
    if (!page.texture) {
        page.texture = Texture2D::createWithPixels(page.rgba.data(), kPageSize, kPageSize);
        if (page.texture) page.texture->setPath("<glyph atlas " + std::to_string(index) + ">");
        page.dirtyMinY = kPageSize;
        page.dirtyMaxY = -1;
        return page.texture.get();
    }
    if (page.dirtyMaxY < page.dirtyMinY) return page.texture.get();

    // New glyphs only ever fill empty space, so quads recorded earlier this
    // frame still find their glyphs after the update.
    const int rows = page.dirtyMaxY - page.dirtyMinY + 1;
    page.texture->updateRows(page.dirtyMinY, rows, &page.rgba[size_t(page.dirtyMinY) * kPageSize * 4]);
    page.dirtyMinY = kPageSize;
    page.dirtyMaxY = -1;
    return page.texture.get();
}

}  // namespace font_atlas
}  // namespace bf
