// sprite_frame.h - sprite sheets: frames packed into one texture, the cache
// that finds them by name, sprites made from a frame, frame animations and
// the batch node that draws a sheet's sprites in one call.
//
// A sheet is described by a property list (XML plist, format 2 or 3): a
// "frames" dictionary {frame name: {frame "{{x,y},{w,h}}", offset "{x,y}",
// rotated, sourceColorRect, sourceSize "{w,h}"}} and a "metadata" dictionary
// naming the texture ("textureFileName", next to the plist). A missing or
// malformed sheet is reported with its file name and adds no frame.
//
// The frames are shown through Sprite's general texture-rect form, so any
// Sprite can show a frame (SetSpriteFrame) without being a special class.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/render/render_types.h"
#include "engine/scene/action.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace bf {

// ---------------------------------------------------------------------------
// Frames and their cache
// ---------------------------------------------------------------------------

// One picture inside a texture.
class SpriteFrame : public Ref {
public:
    // rect: texture pixels of the stored frame; rotated: stored turned 90°
    // clockwise; offset: of the trimmed picture from the untrimmed centre
    // (points, y up); originalSize: the untrimmed size.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false, Vec2 offset = Vec2::zero(),
                               Size originalSize = Size());

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();

    // Loads every frame of the sheet `plist` with the texture its metadata
    // names. False (logged, and the reason in *error when given) when the
    // sheet or its texture is missing or malformed; no frame is added then.
    bool addSpriteFramesWithFile(const std::string& plist, std::string* error = nullptr);
    // The same with an explicit texture file instead of the metadata's.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile,
                                 std::string* error = nullptr);
    // Parses a sheet given as text (for tests and generated sheets).
    bool addSpriteFramesWithText(const std::string& plistText, Texture2D* texture, const std::string& sourceName,
                                 std::string* error = nullptr);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Packs the pictures `files` into one new texture (rows left to right,
    // at most kMaxPackedWidth pixels wide and tall) and adds a frame for
    // each, named like its file, so sprites showing any of them share one
    // texture and draw in one call (small pictures always drawn together).
    // From then on a sprite made from one of these files by name
    // (Sprite::create(file), setTexture(file), menu items of images) shows
    // its frame, and the texture cache lets the single pictures go. Frames
    // of a name already known are kept. False (logged)
    // when a picture cannot be loaded or they do not fit; no frame is added
    // then.
    static constexpr int kMaxPackedWidth = 2048;
    bool addImagesAsOneTexture(const std::vector<std::string>& files, std::string* error = nullptr);

    // The frame called `name`, or nullptr (logged once per name) when unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    // The frame addImagesAsOneTexture packed the picture `file` into, or nullptr.
    SpriteFrame* packedFrame(const std::string& file) const;
    // True when the sheet file was already loaded.
    bool isSheetLoaded(const std::string& plist) const { return sheets_.count(plist) != 0; }
    size_t frameCount() const { return frames_.size(); }
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, bool> sheets_;
    std::map<std::string, bool> packed_;  // files packed by addImagesAsOneTexture
    std::map<std::string, bool> reportedMissing_;
};

// ---------------------------------------------------------------------------
// Sprites from frames
// ---------------------------------------------------------------------------

// A sprite showing the frame; an empty sprite (named, logged) when the frame
// is unknown, so a screen never crashes over a missing frame.
Sprite* SpriteWithFrameName(const std::string& frameName);
Sprite* SpriteWithFrame(SpriteFrame* frame);
// Switches an existing sprite to a frame (texture, rect, trim, rotation).
// False (sprite unchanged) when the frame is unknown.
bool SetSpriteFrame(Sprite* sprite, const std::string& frameName);
bool SetSpriteFrame(Sprite* sprite, SpriteFrame* frame);
// True when the sprite currently shows exactly this frame.
bool IsShowingFrame(const Sprite* sprite, const SpriteFrame* frame);

// ---------------------------------------------------------------------------
// Frame animation
// ---------------------------------------------------------------------------

// A sequence of frames, each shown for delayPerUnit seconds, `loops` times.
class Animation : public Ref {
public:
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    // One cycle's length in seconds.
    float getDuration() const { return delay_ * float(frames_.size()); }
    // When on, the animated sprite goes back to the frame it showed before
    // the animation at the end of each run (so a repeated walk cycle starts
    // from its first frame again).
    void setRestoreOriginalFrame(bool on) { restore_ = on; }
    bool getRestoreOriginalFrame() const { return restore_; }

private:
    Animation() = default;
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

// Plays an Animation on a Sprite over its duration (frames × delay × loops).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }

private:
    explicit Animate(Animation* a);
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;  // what the sprite showed before the run
    int shown_ = -1;
};

// ---------------------------------------------------------------------------
// Batch node
// ---------------------------------------------------------------------------

// Draws all its sprite children (which should use its texture) as one batch
// with its own blend function. Children that are not sprites, or whose
// texture differs, are still drawn, after the batch, in their own calls.
class SpriteBatchNode : public Node {
public:
    static constexpr int kDefaultCapacity = 29;
    // A batch for picture `file`; `capacity` is a hint for how many sprites
    // it will hold (storage grows beyond it when needed).
    static SpriteBatchNode* create(const std::string& file, int capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = kDefaultCapacity);
    const char* typeName() const override { return "SpriteBatchNode"; }

    Texture2D* getTexture() const { return texture_.get(); }
    int getCapacity() const { return capacity_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void visit(Renderer& renderer, const Affine& parentTransform) override;
    bool visitsLikeNode() const override { return false; }  // its sprites first, in one call

private:
    SpriteBatchNode() = default;
    // Collects the quads of `node`'s visible sprite subtree; other nodes go to `others`.
    void collect(Node* node, const Affine& parentWorld, std::vector<std::pair<Node*, Affine>>* others);
    RefPtr<Texture2D> texture_;
    int capacity_ = kDefaultCapacity;
    BlendFunc blend_ = BlendFunc::premultiplied();
    std::vector<Quad> quads_;
};

}  // namespace bf
