// render_types.h - what drawing nodes hand the renderer: the vertex format,
// quads, blend functions, and the limits of a batch, of nested stencil clips
// and of a frame's occluders.
//
// A node's header needs only these and the names of the renderer's classes
// (declared below); the classes themselves are in renderer.h, which the
// node's .cpp file includes. So a change to the renderer rebuilds the files
// that draw, not every file that shows a sprite.
#pragma once

#include <cstdint>

namespace bf {

class Renderer;
class Texture2D;
class ShaderProgram;

// Limits of one batch.
constexpr int kMaxBatchVertices = 65532;  // 16-bit indices
constexpr int kMaxQuadsPerBatch = kMaxBatchVertices / 4;
// Stencil clips open at once: one bit of the 8-bit stencil buffer each.
constexpr int kMaxStencilClipDepth = 8;
// Occluders one frame takes (see Renderer::addOccluder).
constexpr int kMaxOccluders = 16;

// ---------------------------------------------------------------------------
// Vertex format and blending
// ---------------------------------------------------------------------------

struct Vertex {
    float x = 0, y = 0, z = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};

struct Quad {
    Vertex tl, bl, tr, br;
};

// Blend factors (values are the GL enums, so they can be passed straight on).
enum class BlendFactor : uint32_t {
    Zero = 0,
    One = 1,
    SrcColor = 0x0300,
    OneMinusSrcColor = 0x0301,
    SrcAlpha = 0x0302,
    OneMinusSrcAlpha = 0x0303,
    DstAlpha = 0x0304,
    OneMinusDstAlpha = 0x0305,
    DstColor = 0x0306,
    OneMinusDstColor = 0x0307,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    // Textures hold premultiplied alpha, so the default is (One, OneMinusSrcAlpha).
    static BlendFunc premultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
    static BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
    static BlendFunc disabled() { return {BlendFactor::One, BlendFactor::Zero}; }
};

}  // namespace bf
