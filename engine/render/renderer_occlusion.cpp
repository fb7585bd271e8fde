// renderer_occlusion.cpp - occluders: the rectangles of the screen that
// opaque pictures drawn later in the frame will cover (Renderer::addOccluder).
//
// Until an occluder's owner says its turn has come (passOccluder), a quad or
// a triangle mesh lying inside it is left out, and an unturned quad of one
// colour is cut into the pieces around it; what is left out is counted in
// RenderStats::occludedPixels. The picture is the same, since what is left
// out would have been painted over. Only the whole pixels an occluder covers
// count, so no pixel it would only partly paint is lost.
#include "engine/render/renderer.h"
#include "engine/render/renderer_internal.h"

namespace bf {

namespace {

// Pieces one quad may be cut into around the occluders.
constexpr int kMaxQuadPieces = 32;

bool Contains(const Box& outer, const Box& inner) {
    return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

// True when the boxes share some area (not just an edge).
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The parts of `piece` outside `hole` (which it overlaps): below and above
// it across the piece's width, then left and right of it between them.
int CutAround(const Box& piece, const Box& hole, Box* out) {
    int n = 0;
    const float y0 = std::max(piece.y0, hole.y0), y1 = std::min(piece.y1, hole.y1);
    if (hole.y0 > piece.y0) out[n++] = {piece.x0, piece.y0, piece.x1, y0};
    if (hole.y1 < piece.y1) out[n++] = {piece.x0, y1, piece.x1, piece.y1};
    if (hole.x0 > piece.x0) out[n++] = {piece.x0, y0, hole.x0, y1};
    if (hole.x1 < piece.x1) out[n++] = {hole.x1, y0, piece.x1, y1};
    return n;
}

// The corners of a quad that covers its bounding box exactly, in one
// colour, with texture coordinates that follow the position linearly: any
// piece of its box can be drawn as a quad of its own showing the same pixels.
struct QuadCorners {
    Box box;
    Vertex v00, v10, v01, v11;  // at (x0, y0), (x1, y0), (x0, y1), (x1, y1)

    Vertex at(float x, float y) const {
        const float sx = (x - box.x0) / (box.x1 - box.x0), sy = (y - box.y0) / (box.y1 - box.y0);
        Vertex v = v00;
        v.x = x;
        v.y = y;
        v.u = (1 - sy) * ((1 - sx) * v00.u + sx * v10.u) + sy * ((1 - sx) * v01.u + sx * v11.u);
        v.v = (1 - sy) * ((1 - sx) * v00.v + sx * v10.v) + sy * ((1 - sx) * v01.v + sx * v11.v);
        return v;
    }
    Quad piece(const Box& b) const {
        Quad q;
        q.bl = at(b.x0, b.y0);
        q.br = at(b.x1, b.y0);
        q.tl = at(b.x0, b.y1);
        q.tr = at(b.x1, b.y1);
        return q;
    }
};

bool SameColourAndDepth(const Vertex& a, const Vertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && a.z == b.z;
}

bool UnturnedOfOneColour(const Quad& q, QuadCorners* out) {
    const Vertex* v[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 1; i < 4; ++i)
        if (!SameColourAndDepth(*v[0], *v[i])) return false;
    const Box box = BoundsOf(q);
    if (!(box.x1 > box.x0) || !(box.y1 > box.y0)) return false;
    const Vertex* corner[4] = {nullptr, nullptr, nullptr, nullptr};  // 00, 10, 01, 11
    for (const Vertex* p : v) {
        const bool left = p->x == box.x0, right = p->x == box.x1, bottom = p->y == box.y0, top = p->y == box.y1;
        if (!(left || right) || !(bottom || top)) return false;  // not at a corner: turned
        const int index = (right ? 1 : 0) + (top ? 2 : 0);
        if (corner[index]) return false;
        corner[index] = p;
    }
    // Opposite corners' texture coordinates add up alike when they are linear in the position.
    constexpr float kTolerance = 1e-5f;
    if (std::fabs(corner[0]->u + corner[3]->u - corner[1]->u - corner[2]->u) > kTolerance ||
        std::fabs(corner[0]->v + corner[3]->v - corner[1]->v - corner[2]->v) > kTolerance)
        return false;
    out->box = box;
    out->v00 = *corner[0];
    out->v10 = *corner[1];
    out->v01 = *corner[2];
    out->v11 = *corner[3];
    return true;
}

}  // namespace

bool Renderer::Impl::insidePendingOccluder(const Box& box) const {
    for (int i = 0; i < occluderCount; ++i)
        if (occluders[i].pending && Contains(occluders[i].box, box)) return true;
    return false;
}

void Renderer::addOccluder(const Rect& worldRect, const void* owner) {
    Impl& m = *impl_;
    if (!owner || m.occluderCount >= kMaxOccluders || m.projections.empty()) return;
    // Only the pixels whose centres lie inside count; pixel k of a row spans
    // [k, k + 1) from the viewport's edge. A centre on the edge may be left
    // to a neighbour by the rasteriser, so it does not count.
    // What lies outside the view covers nothing.
    const Impl::Projection& frame = m.projections.front();
    auto firstInside = [](float edge, float perPoint) { return std::floor(edge * perPoint - 0.5f) + 1; };
    auto endInside = [](float edge, float perPoint) { return std::ceil(edge * perPoint - 0.5f); };
    const float px0 = firstInside(std::max(worldRect.minX(), frame.area.minX()), frame.pixelsPerPointX);
    const float px1 = endInside(std::min(worldRect.maxX(), frame.area.maxX()), frame.pixelsPerPointX);
    const float py0 = firstInside(std::max(worldRect.minY(), frame.area.minY()), frame.pixelsPerPointY);
    const float py1 = endInside(std::min(worldRect.maxY(), frame.area.maxY()), frame.pixelsPerPointY);
    if (!(px1 > px0) || !(py1 > py0)) return;
    Impl::Occluder& o = m.occluders[m.occluderCount++];
    o.box = {px0 / frame.pixelsPerPointX, py0 / frame.pixelsPerPointY, px1 / frame.pixelsPerPointX,
             py1 / frame.pixelsPerPointY};
    o.owner = owner;
    o.pending = true;
    ++m.pendingOccluders;
    ++current_.occluders;
}

void Renderer::passOccluder(const void* owner) {
    Impl& m = *impl_;
    for (int i = 0; i < m.occluderCount; ++i) {
        Impl::Occluder& o = m.occluders[i];
        if (o.owner != owner || !o.pending) continue;
        o.pending = false;
        --m.pendingOccluders;
    }
}

bool Renderer::occludersPending() const { return impl_->pendingOccluders > 0; }

// A quad inside a pending occluder is left out. An unturned quad of one
// colour is cut around them: the pieces below and above each occluder run
// the quad's whole width, those beside it fill the rows between, and each
// piece shows the part of the picture it covers.
void Renderer::recordUnoccluded(Texture2D* texture, ShaderProgram* batchProgram, ShaderProgram* program,
                                BlendFunc blend, const Quad& q) {
    Impl& m = *impl_;
    const Box whole = BoundsOf(q);
    const double pixelsPerSquarePoint = double(m.projection().pixelsPerSquarePoint);
    if (m.insidePendingOccluder(whole)) {
        current_.occludedPixels += double(PolygonArea(q.bl, q.br, q.tr, q.tl)) * pixelsPerSquarePoint;
        return;
    }
    // A sharp (nearest) texture is not cut: a pixel centre on the edge of two
    // texels may take either, and a piece could choose otherwise than the whole.
    QuadCorners corners;
    if ((texture && !texture->linearFilter()) || !UnturnedOfOneColour(q, &corners)) {
        recordQuad(texture, batchProgram, program, blend, q);
        return;
    }
    Box pieces[kMaxQuadPieces];
    int count = 1;
    pieces[0] = whole;
    for (int i = 0; i < m.occluderCount; ++i) {
        const Impl::Occluder& o = m.occluders[i];
        if (!o.pending) continue;
        const Box& hole = o.box;
        for (int k = 0; k < count;) {
            Box around[4];
            const int made = Overlap(pieces[k], hole) ? CutAround(pieces[k], hole, around) : -1;
            if (made < 0 || count - 1 + made > kMaxQuadPieces) {
                ++k;  // untouched, or no room left for its pieces: drawn whole
                continue;
            }
            // The piece goes; what is left of it lies outside this hole.
            pieces[k] = pieces[--count];
            for (int j = 0; j < made; ++j) pieces[count++] = around[j];
        }
    }
    double kept = 0;
    for (int k = 0; k < count; ++k) {
        recordQuad(texture, batchProgram, program, blend, corners.piece(pieces[k]));
        kept += double(pieces[k].x1 - pieces[k].x0) * double(pieces[k].y1 - pieces[k].y0);
    }
    const double wholeArea = double(whole.x1 - whole.x0) * double(whole.y1 - whole.y0);
    current_.occludedPixels += std::max(0.0, wholeArea - kept) * pixelsPerSquarePoint;
}

}  // namespace bf
