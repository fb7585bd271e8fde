// renderer_batch.cpp - recording quads and triangle meshes into batches, and
// drawing them.
//
// Recording appends vertices and 16-bit indices to one CPU-side buffer while
// the texture, blend function and program stay the same (joinBatch, the one
// rule for quads and triangles alike); a change of any of them (or a clip, a
// render target, the depth test, a full buffer) flushes: the buffer goes into
// one dynamic VBO + IBO and one glDrawElements. Every quad and mesh recorded
// adds its area to the frame's fill estimate (RenderStats::pixels). Quads
// recorded under an occluder still to come go through
// renderer_occlusion.cpp first.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstddef>

#include "engine/render/renderer.h"
#include "engine/render/renderer_internal.h"

namespace bf {

namespace {

// Area (points squared) of an indexed triangle mesh.
double MeshArea(const Vertex* verts, int vertexCount, const uint16_t* indices, int indexCount) {
    double area = 0;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const uint16_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) continue;
        const Vertex &a = verts[ia], &b = verts[ib], &c = verts[ic];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return area;
}

// True when a premultiplied draw of these vertices would equal an unblended one.
bool FullyOpaque(const Vertex* v, int count) {
    for (int i = 0; i < count; ++i)
        if (v[i].a != 255) return false;
    return true;
}

bool BoxOutside(const Box& b, const Rect& area) {
    return area.size.width <= 0 || area.size.height <= 0 || b.x1 <= area.minX() || b.x0 >= area.maxX() ||
        b.y1 <= area.minY() || b.y0 >= area.maxY();
}

// The share of the bounding box [minX, maxX] x [minY, maxY] inside `area`.
float ShareInside(float minX, float maxX, float minY, float maxY, const Rect& area) {
    const float w = maxX - minX, h = maxY - minY;
    if (w <= 0 || h <= 0) return 0;
    const float iw = std::min(maxX, area.maxX()) - std::max(minX, area.minX());
    const float ih = std::min(maxY, area.maxY()) - std::max(minY, area.minY());
    if (iw <= 0 || ih <= 0) return 0;
    return (iw * ih) / (w * h);
}

ShaderProgram* DefaultProgram(Texture2D* texture) {
    return texture ? ShaderProgram::positionTextureColor() : ShaderProgram::positionColor();
}

// Opaque pixels drawn with the default blend look the same unblended, and
// unblended fills are far cheaper on a software rasteriser.
BlendFunc EffectiveBlend(Texture2D* texture, ShaderProgram* program, BlendFunc blend, const Vertex* v, int count) {
    if (!program && blend == BlendFunc::premultiplied() && (!texture || texture->isOpaque()) && FullyOpaque(v, count))
        return BlendFunc::disabled();
    return blend;
}

}  // namespace

void Renderer::countFill(double points, BlendFunc blend) {
    const double pixels = points * double(impl_->projection().pixelsPerSquarePoint);
    current_.pixels += pixels;
    if (blend != BlendFunc::disabled()) current_.blendedPixels += pixels;
}

// The batch-break rule. Both recording paths come here, so a quad and a
// triangle mesh with the same state share a draw call and any difference
// starts a new one: texture, program, blend function, or no room left for
// 16-bit indices. Uniforms are part of the program's state: setting one on
// the batch's program draws the batch first (ShaderProgram::uniform). Both
// paths record indexed triangles, so the primitive never differs.
void Renderer::joinBatch(Texture2D* texture, ShaderProgram* program, BlendFunc blend, int vertexCount) {
    Impl& m = *impl_;
    const bool sameBatch = !m.indices.empty() && m.batchTexture == texture && m.batchProgram == program &&
        m.batchBlend == blend && m.vertices.size() + size_t(vertexCount) <= size_t(kMaxBatchVertices);
    if (sameBatch) return;
    flush();
    m.setBatchTexture(texture);
    m.batchProgram = program;
    m.batchBlend = blend;
    m.batchWhite = true;
}

// Opaque pieces draw unblended (EffectiveBlend), except when the batch being
// recorded blends the same texture with the blend asked for: blending fully
// opaque pixels gives the same pixels, and joining it saves a draw call.
BlendFunc Renderer::blendFor(Texture2D* texture, ShaderProgram* batchProgram, ShaderProgram* program, BlendFunc blend,
                             const Vertex* v, int count) const {
    const Impl& m = *impl_;
    const BlendFunc effective = EffectiveBlend(texture, program, blend, v, count);
    const bool joinsBlendedBatch = effective != blend && !m.indices.empty() && m.batchTexture == texture &&
        m.batchProgram == batchProgram && m.batchBlend == blend;
    return joinsBlendedBatch ? blend : effective;
}

void Renderer::drawQuads(Texture2D* texture, const Quad* quads, int count, BlendFunc blend, ShaderProgram* program) {
    Impl& m = *impl_;
    if (count <= 0) return;
    ShaderProgram* p = program ? program : DefaultProgram(texture);
    const bool occluding = m.occluding();
    for (int i = 0; i < count; ++i) {
        if (occluding)
            recordUnoccluded(texture, p, program, blend, quads[i]);
        else
            recordQuad(texture, p, program, blend, quads[i]);
    }
}

void Renderer::recordQuad(Texture2D* texture, ShaderProgram* batchProgram, ShaderProgram* program, BlendFunc blend,
                          const Quad& q) {
    Impl& m = *impl_;
    Rect area;
    const bool hasArea = m.drawArea(&area);
    const Box box = BoundsOf(q);
    if (hasArea && BoxOutside(box, area)) return;
    m.noteDrawn(box);
    const BlendFunc b = blendFor(texture, batchProgram, program, blend, &q.tl, 4);
    joinBatch(texture, batchProgram, b, 4);
    const float share = hasArea ? ShareInside(box.x0, box.x1, box.y0, box.y1, area) : 1;
    countFill(double(PolygonArea(q.bl, q.br, q.tr, q.tl) * share), b);
    const uint16_t base = uint16_t(m.vertices.size());
    // Vertex order in the buffer: bl, br, tl, tr.
    m.vertices.push_back(q.bl);
    m.vertices.push_back(q.br);
    m.vertices.push_back(q.tl);
    m.vertices.push_back(q.tr);
    if (m.dims(b)) m.dim(&m.vertices[base], 4);
    m.noteColours(&m.vertices[base], 4);
    const uint16_t idx[kIndicesPerQuad] = {
        base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
    m.indices.insert(m.indices.end(), idx, idx + kIndicesPerQuad);
    current_.quads += 1;
    current_.vertices += 4;
}

void Renderer::drawTriangles(Texture2D* texture, const Vertex* verts, int vertexCount, const uint16_t* indices,
                             int indexCount, BlendFunc blend, ShaderProgram* program) {
    Impl& m = *impl_;
    if (vertexCount <= 0 || indexCount <= 0 || vertexCount > kMaxBatchVertices) return;
    const Box bounds = BoundsOf(verts, vertexCount);
    if (m.occluding() && m.insidePendingOccluder(bounds)) {
        current_.occludedPixels +=
            MeshArea(verts, vertexCount, indices, indexCount) * double(m.projection().pixelsPerSquarePoint);
        return;
    }
    Rect reach;
    const bool hasReach = m.drawArea(&reach);
    if (hasReach && BoxOutside(bounds, reach)) return;
    m.noteDrawn(bounds);
    ShaderProgram* p = program ? program : DefaultProgram(texture);
    const BlendFunc drawn = blendFor(texture, p, program, blend, verts, vertexCount);
    joinBatch(texture, p, drawn, vertexCount);
    const uint16_t base = uint16_t(m.vertices.size());
    m.vertices.insert(m.vertices.end(), verts, verts + vertexCount);
    if (m.dims(drawn)) m.dim(&m.vertices[base], size_t(vertexCount));
    m.noteColours(&m.vertices[base], size_t(vertexCount));
    double area = 0;
    for (int i = 0; i < indexCount; ++i) {
        const uint16_t ix = indices[i] < vertexCount ? indices[i] : 0;  // a bad index must not read past the mesh
        m.indices.push_back(uint16_t(base + ix));
        if (i % 3 == 2) {
            const Vertex& a = verts[m.indices[m.indices.size() - 3] - base];
            const Vertex& b = verts[m.indices[m.indices.size() - 2] - base];
            const Vertex& c = verts[ix];
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
        }
    }
    current_.vertices += vertexCount;
    if (hasReach) area *= ShareInside(bounds.x0, bounds.x1, bounds.y0, bounds.y1, reach);
    countFill(area, drawn);
}

void Renderer::flush() {
    Impl& m = *impl_;
    if (m.indices.empty()) return;
    ++current_.drawCalls;
    if (m.capture) m.captureDraw(m.batchTexture, m.batchBlend, false, m.vertices, m.indices);
    if (m.gl) {
        m.ensureBuffers();
        // A plain picture drawn untinted needs no colour multiply.
        ShaderProgram* p = m.batchProgram;
        if (p == ShaderProgram::positionTextureColor() && m.batchWhite) p = ShaderProgram::positionTexture();
        p->use(m.projection().m);
        m.boundProgram = p;
        m.bindTexture(m.batchTexture);
        m.applyBlend(m.batchBlend);
        m.stateKnown = true;

        // The buffers stay bound and the attributes pointing into them for
        // the whole frame: new data in the same buffers needs neither again.
        if (!m.vertexLayoutKnown) {
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glEnableVertexAttribArray(ShaderProgram::kAttribPosition);
            glEnableVertexAttribArray(ShaderProgram::kAttribColor);
            glEnableVertexAttribArray(ShaderProgram::kAttribTexCoord);
            glVertexAttribPointer(ShaderProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, x)));
            glVertexAttribPointer(ShaderProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, r)));
            glVertexAttribPointer(ShaderProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, u)));
            m.stateSet(8);
            m.vertexLayoutKnown = true;
        }
        const size_t vertexBytes = m.vertices.size() * sizeof(Vertex), indexBytes = m.indices.size() * sizeof(uint16_t);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), m.vertices.data(), GL_DYNAMIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), m.indices.data(), GL_DYNAMIC_DRAW);
        current_.bufferUploads += 2;
        current_.bufferBytes += double(vertexBytes + indexBytes);
        glDrawElements(GL_TRIANGLES, GLsizei(m.indices.size()), GL_UNSIGNED_SHORT, nullptr);
        if (m.dims(m.batchBlend) && m.batchBlend.dst == BlendFactor::One) capDimmedBatch();
    }
    m.vertices.clear();
    m.indices.clear();
    m.setBatchTexture(nullptr);
    m.batchProgram = nullptr;
}

// A blend that adds to what is there (a destination factor of one) can run
// past white, and white under a veil is the veil's grey, not more: under a
// veil taken in, the colours the batch just drew are held to the darkened
// white by a minimum blend over the batch's bounds.
void Renderer::capDimmedBatch() {
    Impl& m = *impl_;
    float minX = m.vertices[0].x, maxX = minX, minY = m.vertices[0].y, maxY = minY;
    for (const Vertex& v : m.vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    Vertex cap;
    cap.r = cap.g = cap.b = uint8_t(m.dimScale);
    cap.a = 255;
    Vertex quad[4] = {cap, cap, cap, cap};
    quad[0].x = minX, quad[0].y = minY, quad[1].x = maxX, quad[1].y = minY;
    quad[2].x = minX, quad[2].y = maxY, quad[3].x = maxX, quad[3].y = maxY;
    const uint16_t indices[kIndicesPerQuad] = {0, 1, 2, 2, 1, 3};
    ShaderProgram* p = ShaderProgram::positionColor();
    p->use(m.projection().m);
    m.boundProgram = p;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(quad)), quad, GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(indices)), indices, GL_DYNAMIC_DRAW);
    current_.bufferUploads += 2;
    current_.bufferBytes += double(sizeof(quad) + sizeof(indices));
    glEnable(GL_BLEND);
    glBlendEquation(GL_MIN_EXT);
    glDrawElements(GL_TRIANGLES, kIndicesPerQuad, GL_UNSIGNED_SHORT, nullptr);
    glBlendEquation(GL_FUNC_ADD);
    m.stateSet(3);
    m.applyBlend(m.batchBlend);
    if (m.capture)
        m.captureDraw(nullptr, BlendFunc::premultiplied(), true, std::vector<Vertex>(quad, quad + 4),
                      std::vector<uint16_t>(indices, indices + kIndicesPerQuad));
    ++current_.drawCalls;
    countFill(double(maxX - minX) * double(maxY - minY), m.batchBlend);
}

void Renderer::finish() {
    flush();
    if (impl_->gl) glFinish();
}

}  // namespace bf
