// font_atlas.cpp - faces by name with their fallbacks, the blurred shadow,
// and the shared atlas pages the labels draw from. Reading fonts and
// rasterising glyphs is font_face's.
#include "engine/text/font_atlas.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/text/font_face.h"

namespace bf {
namespace font_atlas {

// Empty pixels kept around every glyph so linear filtering never picks up a
// neighbour.
constexpr int kGlyphPadding = 2;
// Upper bound for pixel sizes, outline widths and blur radii (keeps a glyph
// inside one page and the blur loops short).
constexpr int kMaxPixelSize = 400;
// A glyph one em wide at all three limits takes 400 + 2*32 + 2*32 pixels plus 2*2 of padding, 532
// in all, against a page side of 1024. Glyphs can be wider than their em, so pack() still checks
// the real size.
constexpr int kMaxOutlinePx = 32;
constexpr int kMaxBlurPx = 32;

struct Face {
    font_face::FontFile* file = nullptr;
    std::string path;
};

namespace {

// ---------------------------------------------------------------------------
// Library and faces
// ---------------------------------------------------------------------------

// Faces by the name they were asked for; null entries remember failures.
std::map<std::string, std::unique_ptr<Face>>& faces() {
    // The map holds pointers, so a Face keeps its address as entries are added. The cache keys and
    // the fallback list rely on that, since they store bare Face pointers.
    static std::map<std::string, std::unique_ptr<Face>> m;
    return m;
}

std::vector<Face*>& fallbacks() {
    static std::vector<Face*> list;
    return list;
}

// The face that draws `cp`: `face` itself, else the first fallback having it.
Face* faceWith(Face* face, char32_t cp) {
    // The requested face wins even when a fallback has the character too. When nobody has it the
    // same face comes back, so advance() measures its missing-glyph box and image() gets no ink.
    if (font_face::hasGlyph(face->file, cp)) return face;
    for (Face* f : fallbacks())
        if (f != face && font_face::hasGlyph(f->file, cp)) return f;
    return face;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    // S_ISREG turns away directories, which stat() accepts just as readily as files.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---------------------------------------------------------------------------
// Atlas pages: shelf packing into RGBA pixels, uploaded on demand
// ---------------------------------------------------------------------------

struct Page {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(kPageSize) * kPageSize * 4, 0);
    RefPtr<Texture2D> texture;
    // The open shelf: shelfX is the next free column, shelfY its top row, shelfH its tallest box
    // so far.
    int shelfX = 0, shelfY = 0, shelfH = 0;
    // A minimum above the maximum means nothing is waiting. These start values also let the first
    // min/max in pack() take the glyph's own rows.
    int dirtyMinY = kPageSize, dirtyMaxY = -1;  // rows changed since the last upload
};

std::vector<std::unique_ptr<Page>>& pages() {
    // Pages are appended and not removed, so the page index stored in a cached Image stays valid.
    static std::vector<std::unique_ptr<Page>> p;
    return p;
}

// Finds room for a w x h box (padding included); false when this page is full.
bool placeOnPage(Page& page, int w, int h, int* x, int* y) {
    // Starts a new shelf under the tallest box of the old one. With shelfX at 1000, a 30 wide box
    // would end at 1030, past 1024, so it moves to column 0. The width left on the old shelf is
    // given up.
    if (page.shelfX + w > kPageSize) {
        page.shelfY += page.shelfH;
        page.shelfX = 0;
        page.shelfH = 0;
    }
    // Tested after the shelf change, so h is measured from the row the box would really use. On
    // false, pack() begins another page and does not return to this one.
    if (page.shelfY + h > kPageSize) return false;
    *x = page.shelfX;
    *y = page.shelfY;
    page.shelfX += w;
    // The open shelf can still grow taller, because nothing has been placed below it yet.
    page.shelfH = std::max(page.shelfH, h);
    return true;
}

// Copies an 8-bit coverage bitmap into the atlas; fills page/x/y of *out.
bool pack(const std::vector<uint8_t>& coverage, int w, int h, Image* out) {
    const int boxW = w + 2 * kGlyphPadding, boxH = h + 2 * kGlyphPadding;
    // Must come before a page is added: a box larger than an empty page would otherwise leave a
    // blank page behind on each attempt.
    if (boxW > kPageSize || boxH > kPageSize) return false;
    auto& list = pages();
    int x = 0, y = 0;
    int pageIndex = -1;
    // Tries just the newest page; gaps left on earlier pages are not searched.
    if (!list.empty() && placeOnPage(*list.back(), boxW, boxH, &x, &y)) {
        pageIndex = int(list.size()) - 1;
    } else {
        list.push_back(std::make_unique<Page>());
        if (!placeOnPage(*list.back(), boxW, boxH, &x, &y)) return false;
        pageIndex = int(list.size()) - 1;
    }
    Page& page = *list[size_t(pageIndex)];
    // The glyph sits inside its padded box, and Image records this inner corner. The border keeps
    // the zeros the page was created with, so it is neither written nor marked dirty.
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
    // Pads the bitmap so the blur can spread past the old edges; image() shifts left and top by
    // the same radius to keep the glyph in place.
    const int nw = *w + 2 * radius, nh = *h + 2 * radius;
    std::vector<int> a(size_t(nw) * size_t(nh), 0), b(a.size(), 0);
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x)
            a[size_t(y + radius) * size_t(nw) + size_t(x + radius)] = (*coverage)[size_t(y) * size_t(*w) + size_t(x)];
    // Pixels beyond the border count as zero but the divisor stays the full window, so edges fade
    // out. With radius 1, a lone 255 becomes 0 255 0 after padding, and the horizontal step turns
    // it into 85 85 85.
    const int window = 2 * radius + 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < nh; ++y) {
            int sum = 0;
            // Primes the sum for x = 0. From then on each step drops the pixel leaving the window
            // and adds the one entering, so the cost per pixel does not depend on the radius.
            for (int x = -radius; x <= radius; ++x)
                if (x >= 0 && x < nw) sum += a[size_t(y) * size_t(nw) + size_t(x)];
            for (int x = 0; x < nw; ++x) {
                b[size_t(y) * size_t(nw) + size_t(x)] = sum / window;
                const int out = x - radius, in = x + radius + 1;
                if (out >= 0) sum -= a[size_t(y) * size_t(nw) + size_t(out)];
                if (in < nw) sum += a[size_t(y) * size_t(nw) + size_t(in)];
            }
        }
        // The vertical half reads b and writes a, so each pass starts from a and the final result
        // is in a.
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

using ImageKey = std::tuple<Face*, int, char32_t, int, int>;
// The key is face, pixel size, character, outline and blur, where face is the one that really
// draws the character. Labels in different fonts thus share the glyphs of a common fallback.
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
    // A remembered failure is found here as null, so a bad name is neither tried nor logged again,
    // even if the file appears later.
    if (it != m.end()) return it->second.get();
    std::string path;
    // An absolute path skips the resource lookup. If it names no regular file, path stays empty
    // and takes the "not found" branch below.
    if (!fontFile.empty() && fontFile[0] == '/') {
        if (isRegularFile(fontFile)) path = fontFile;
    } else {
        path = files::fullPath(fontFile);
    }
    std::unique_ptr<Face> face;
    std::string why;
    if (path.empty()) {
        logError("label: font file \"%s\" not found", fontFile.c_str());
    } else if (font_face::FontFile* file = font_face::open(path, &why)) {
        face = std::make_unique<Face>();
        face->file = file;
        face->path = path;
    } else {
        logError("label: font file \"%s\" (%s) %s", fontFile.c_str(), path.c_str(), why.c_str());
    }
    // Read before the move, which leaves `face` empty.
    Face* result = face.get();
    m[fontFile] = std::move(face);
    return result;
}

void addFallback(Face* face) {
    // Null is ignored, and a face added twice keeps its first place in the search order.
    if (face && std::find(fallbacks().begin(), fallbacks().end(), face) == fallbacks().end())
        fallbacks().push_back(face);
}

// The caches need no clearing: their keys name the resolved face, and the choice of face is made
// again on each call.
void clearFallbacks() { fallbacks().clear(); }

Metrics metrics(Face* face, int pixelSize) {
    Metrics out;
    if (!face || pixelSize <= 0) return out;
    // The same cap is applied in advance() and image(), so a request for 500 px is measured and
    // drawn at 400 alike.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    font_face::verticalMetrics(face->file, pixelSize, &out.ascender, &out.descender);
    return out;
}

float advance(Face* face, int pixelSize, char32_t cp) {
    if (!face || pixelSize <= 0) return 0;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    // The face is resolved before the key is built, so a fallback added later takes effect even if
    // the missing-glyph advance was already cached.
    face = faceWith(face, cp);
    const AdvanceKey key{face, pixelSize, cp};
    auto& m = advances();
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    const float adv = font_face::advance(face->file, pixelSize, cp);
    m[key] = adv;
    return adv;
}

Image image(Face* face, int pixelSize, char32_t cp, int outlinePx, int blurPx) {
    if (!face || pixelSize <= 0) return {};
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    face = faceWith(face, cp);
    // Clamped before the key is made, so outlines of 40 and 32 share one entry and one place in
    // the atlas.
    outlinePx = std::clamp(outlinePx, 0, kMaxOutlinePx);
    blurPx = std::clamp(blurPx, 0, kMaxBlurPx);
    const ImageKey key{face, pixelSize, cp, outlinePx, blurPx};
    auto& m = images();
    auto it = m.find(key);
    if (it != m.end()) return it->second;

    Image img;
    std::vector<uint8_t> coverage;
    int w = 0, h = 0, left = 0, top = 0;
    if (font_face::rasterise(face->file, pixelSize, cp, outlinePx, &coverage, &w, &h, &left, &top)) {
        if (blurPx > 0) {
            boxBlur(&coverage, &w, &h, blurPx);
            // The bitmap grew by blurPx on each side, so its corner moves out: with a blur of 4,
            // left 2 and top 20 become -2 and 24.
            left -= blurPx;
            top += blurPx;
        }
        img.left = left;
        img.top = top;
        if (!pack(coverage, w, h, &img)) {
            logError("label: glyph U+%04X at %d px does not fit into the atlas", unsigned(cp), pixelSize);
            // Clears the left and top already set, so the caller gets a plain empty image.
            img = Image();
        }
    }
    // Empty results are stored too, so a space or a glyph that does not fit is not rasterised
    // again.
    m[key] = img;
    return img;
}

int pageCount() { return int(pages().size()); }

Texture2D* pageTexture(int index) {
    auto& list = pages();
    if (index < 0 || index >= int(list.size())) return nullptr;
    Page& page = *list[size_t(index)];
    // The first request uploads the whole page, which covers all pending rows. If creation fails
    // the texture stays null and the next call tries again from the full pixels.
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
    // Sends full-width rows. For dirty rows 100 to 119 that is 20 rows, starting at byte 100 *
    // 1024 * 4 = 409600.
    page.texture->updateRows(page.dirtyMinY, rows, &page.rgba[size_t(page.dirtyMinY) * kPageSize * 4]);
    page.dirtyMinY = kPageSize;
    page.dirtyMaxY = -1;
    return page.texture.get();
}

}  // namespace font_atlas
}  // namespace bf
