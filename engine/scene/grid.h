// grid.h - grid effects: a node whose subtree can be drawn through a
// deformable mesh, and the 3D page turn that bends it like a book page.
//
// While a grid effect is under way the node draws its children into an
// off-screen picture of the whole visible area, then draws that picture on a
// mesh of cols x rows tiles whose corners the effect moves (in 3D, seen
// through a perspective camera that shows the z = 0 plane exactly like the
// flat view). Only the tiles over what the children drew are drawn (the
// rest of the picture is clear), with the depth test on, so the bent part
// covers the flat part correctly. The picture exists only while the effect
// is under way; a node whose children stay the same during the effect can
// say so (setContentStatic) and is then drawn into it once per effect.
#pragma once

#include <vector>

#include "engine/render/render_types.h"
#include "engine/scene/action.h"
#include "engine/scene/node.h"

namespace bf {

// Largest grid a grid effect may ask for, per side.
constexpr int kMaxGridTiles = 128;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

class NodeGrid : public Node {
public:
    static NodeGrid* create();
    const char* typeName() const override { return "NodeGrid"; }

    // Sets up a flat mesh of cols x rows tiles over the visible area.
    void prepareGrid(int cols, int rows);
    int gridCols() const { return cols_; }
    int gridRows() const { return rows_; }
    // Flat and moved positions of mesh point (i, j), i along x (0..cols), j along y.
    Vec3 originalVertex(int i, int j) const { return original_[size_t(j * (cols_ + 1) + i)]; }
    void setVertex(int i, int j, Vec3 v) { vertices_[size_t(j * (cols_ + 1) + i)] = v; }
    Vec3 vertex(int i, int j) const { return vertices_[size_t(j * (cols_ + 1) + i)]; }
    // While active the subtree draws through the mesh.
    // Ending the effect lets the off-screen picture go.
    void setGridActive(bool on);
    bool isGridActive() const { return active_; }
    // A subtree turned fully away draws nothing (a page turned over).
    void setTurnedAway(bool on) { turnedAway_ = on; }
    bool isTurnedAway() const { return turnedAway_; }
    // True: the children look the same for as long as an effect runs, so the
    // picture is drawn on the effect's first frame and kept until it ends.
    void setContentStatic(bool on) { contentStatic_ = on; }
    bool isContentStatic() const { return contentStatic_; }
    // Whether the off-screen picture exists (only while an effect runs).
    bool hasPicture() const { return target_ != nullptr; }

    void visit(Renderer& renderer, const Affine& parentTransform) override;
    // Flat and shown, it draws exactly as a plain node.
    bool visitsLikeNode() const override { return !turnedAway_ && (!active_ || original_.empty()); }

private:
    NodeGrid() = default;
    // Draws the children into target_, and keeps the tiles' range over what they drew.
    bool drawPicture(Renderer& renderer, const Affine& parentTransform, Size view);
    int cols_ = 0, rows_ = 0;
    std::vector<Vec3> original_, vertices_;
    std::vector<Vertex> mesh_;
    std::vector<uint16_t> indices_;
    RefPtr<Texture2D> target_;
    bool pictureDrawn_ = false;
    // The tiles [tileX0, tileX1) x [tileY0, tileY1) that the picture's drawn part touches.
    int tileX0_ = 0, tileY0_ = 0, tileX1_ = 0, tileY1_ = 0;
    bool active_ = false;
    bool turnedAway_ = false;
    bool contentStatic_ = false;
};

// Turns the grid node's content like a book page lifted at its bottom-right
// corner: a fold runs up and left across it and the part past the fold rolls
// over a cylinder and lies back face-up above the page, until the whole page
// has left the view. At t = 0 the page is flat (and drawn normally), at t = 1
// it is gone. Runs backwards through ReverseTime (the page comes back).
class PageTurn3D : public ActionInterval {
public:
    static PageTurn3D* create(float duration, Size gridSize);
    PageTurn3D* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    PageTurn3D(float duration, int cols, int rows) : ActionInterval(duration), cols_(cols), rows_(rows) {}
    int cols_, rows_;
};

}  // namespace bf
