// sprite.h - Sprite: a node that draws a rectangle of a texture.
//
// The sprite shows `textureRect` (texture pixels, origin top-left of the
// picture) of its texture at one point per pixel; its content size is the
// rectangle's size, or the untrimmed size of a packed sprite-sheet frame. It
// can be flipped, tinted (colour, opacity), blended differently and drawn with
// another shader program. A sprite without texture draws its rectangle as a
// plain coloured quad (masks, bars). A missing picture is logged by the
// texture cache and leaves an empty sprite, so a screen never crashes over it.
//
// A big picture with margins of fully transparent pixels is drawn without
// them (one transparent pixel kept around what shows, for filtering): the
// same pixels for less fill. Its largest rectangle of fully opaque pixels
// makes it an occluder of the frame (see opaqueArea).
#pragma once

#include <string>

#include "engine/render/render_types.h"
#include "engine/scene/node.h"

namespace bf {

// A point of a (parallelogram) quad: s along the bottom edge, t up the left
// edge; position and texture coordinates follow, the colour is the
// bottom-left corner's, z is 0.
Vertex QuadPoint(const Quad& q, float s, float t);

class Sprite : public Node {
public:
    // An empty sprite (no texture, size 0); give it a rect to draw a plain quad.
    static Sprite* create();
    // A sprite of the whole picture `file`; an empty one when it cannot load.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rectInPixels);
    ~Sprite() override;

    bool init() override;
    // False when the picture cannot be loaded (the sprite stays empty but
    // usable, and keeps the name).
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels);
    const char* typeName() const override { return "Sprite"; }

    // --- texture ------------------------------------------------------------
    // Switches to picture `file` and shows all of it.
    void setTexture(const std::string& file);
    // Switches texture; an empty rect becomes the whole texture.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    // Shows `rect` (texture pixels), not rotated, untrimmed; content size = rect size.
    void setTextureRect(const Rect& rect);
    // The general form used by sprite-sheet frames: `rect` is where the frame
    // lies in the texture, `rotated` means it is stored turned 90° clockwise
    // (occupying rect.height x rect.width pixels there), `untrimmedSize` is
    // the content size, and `offset` moves the trimmed picture from the centre
    // of the untrimmed box (points, y up).
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize, Vec2 offset = Vec2::zero());
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    // The picture or frame name shown in tree dumps.
    const std::string& getImageName() const { return imageName_; }
    void setImageName(const std::string& name) { imageName_ = name; }

    // --- looks --------------------------------------------------------------
    void setFlippedX(bool on);
    void setFlippedY(bool on);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // nullptr restores the default program.
    void setShaderProgram(ShaderProgram* program);
    ShaderProgram* getShaderProgram() const { return program_.get(); }

    // --- drawing ------------------------------------------------------------
    void draw(Renderer& renderer, const Affine& transform) override;
    // The quad of the whole picture with this transform (positions in world
    // points, premultiplied colour); false when there is nothing to draw.
    // draw() records the part of it that its visible pixels lie in.
    bool buildQuad(const Affine& transform, Quad* quad) const;
    // Drawn unturned in the default blend, at full opacity and with the
    // plain program, the sprite covers the screen fully opaque over its
    // picture's largest opaque rectangle (half a pixel in from where other
    // pixels of its texture could be filtered in), or all of it without a
    // texture.
    bool opaqueArea(const Affine& transform, Rect* worldRect) const override;

protected:
    Sprite();
    // Shows the frame `file` was packed into (see addImagesAsOneTexture); false when it was not.
    bool usePackedFrame(const std::string& file);
    RefPtr<Texture2D> texture_;
    RefPtr<ShaderProgram> program_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;  // of the trimmed picture from the untrimmed centre
    bool flippedX_ = false, flippedY_ = false;
    BlendFunc blend_ = BlendFunc::premultiplied();
    std::string imageName_;

private:
    // What the texture's pixels say about the rectangle shown, as shares of
    // the picture's box (s from its left, t from its bottom, as in
    // QuadPoint): where its visible pixels lie and its largest opaque
    // rectangle. Worked out again when the texture, its pixels, the
    // rectangle or the flips change.
    struct PictureParts {
        const Texture2D* texture = nullptr;
        unsigned pixelsVersion = 0;
        Rect rect;
        bool rotated = false, flippedX = false, flippedY = false;
        bool trimmed = false;  // false: the whole quad is drawn
        float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
        bool hasCore = false;
        float coreS0 = 0, coreT0 = 0, coreS1 = 0, coreT1 = 0;
    };
    const PictureParts& parts() const;
    mutable PictureParts parts_;
};

}  // namespace bf
