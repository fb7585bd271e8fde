// grid.cpp - NodeGrid (drawing a subtree through a mesh) and PageTurn3D.
#include "engine/scene/grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"

namespace bf {

namespace {

// Camera: a 60° vertical field of view, placed so that z = 0 shows 1:1.
constexpr float kFieldOfViewDegrees = 60.0f;
constexpr float kNearPlane = 1.0f;
// Direction the fold travels (from the bottom-right corner up and left).
constexpr float kFoldDirX = -1.0f, kFoldDirY = 0.5f;
// Radius of the roll, as a share of the page width.
constexpr float kRollRadiusRatio = 0.08f;

// Column-major perspective camera over a w x h view (see grid.h).
void Perspective(float w, float h, float* m) {
    const float f = 1.0f / std::tan(DegreesToRadians(kFieldOfViewDegrees * 0.5f));
    const float eye = h * 0.5f * f;
    const float nearZ = kNearPlane, farZ = eye + h * 2.0f;
    const float aspect = w / h;
    // P * T(-w/2, -h/2, -eye)
    float p[16] = {0};
    p[0] = f / aspect;
    p[5] = f;
    p[10] = (farZ + nearZ) / (nearZ - farZ);
    p[11] = -1;
    p[14] = 2 * farZ * nearZ / (nearZ - farZ);
    const float tx = -w * 0.5f, ty = -h * 0.5f, tz = -eye;
    std::memcpy(m, p, sizeof(p));
    // Column 3 of P*T = P * (tx, ty, tz, 1).
    m[12] = p[0] * tx;
    m[13] = p[5] * ty;
    m[14] = p[10] * tz + p[14];
    m[15] = p[11] * tz;
}

}  // namespace

// ---------------------------------------------------------------------------
// NodeGrid
// ---------------------------------------------------------------------------

NodeGrid* NodeGrid::create() {
    auto* g = new NodeGrid();
    g->init();
    g->autorelease();
    return g;
}

void NodeGrid::prepareGrid(int cols, int rows) {
    cols = std::max(1, std::min(cols, kMaxGridTiles));
    rows = std::max(1, std::min(rows, kMaxGridTiles));
    const Size view = Director::shared().getVisibleSize();
    if (cols == cols_ && rows == rows_ && !original_.empty() && original_.back().x == view.width &&
        original_.back().y == view.height)
        return;
    cols_ = cols, rows_ = rows;
    original_.clear();
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i)
            original_.push_back({view.width * float(i) / float(cols), view.height * float(j) / float(rows), 0});
    vertices_ = original_;
    pictureDrawn_ = false;
}

void NodeGrid::setGridActive(bool on) {
    active_ = on;
    if (on) return;
    // The effect is over: the picture goes (it is made again by the next one).
    target_ = nullptr;
    pictureDrawn_ = false;
}

bool NodeGrid::drawPicture(Renderer& renderer, const Affine& parentTransform, Size view) {
    const int w = std::max(1, int(view.width)), h = std::max(1, int(view.height));
    if (!target_ || target_->pixelWidth() != w || target_->pixelHeight() != h) {
        target_ = Texture2D::createRenderTarget(w, h);
        if (!target_) return false;
    }
    renderer.beginRenderTarget(target_.get(), Color4F(0, 0, 0, 0), view);
    Node::visit(renderer, parentTransform);
    Rect drawn;
    const bool any = renderer.renderTargetDrawnArea(&drawn);
    renderer.endRenderTarget();
    // The tiles holding what was drawn; the others show only the clear.
    tileX0_ = tileY0_ = tileX1_ = tileY1_ = 0;
    if (any) {
        const float tileW = view.width / float(cols_), tileH = view.height / float(rows_);
        tileX0_ = std::clamp(int(std::floor(drawn.minX() / tileW)), 0, cols_);
        tileX1_ = std::clamp(int(std::ceil(drawn.maxX() / tileW)), 0, cols_);
        tileY0_ = std::clamp(int(std::floor(drawn.minY() / tileH)), 0, rows_);
        tileY1_ = std::clamp(int(std::ceil(drawn.maxY() / tileH)), 0, rows_);
    }
    pictureDrawn_ = true;
    return true;
}

void NodeGrid::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_ || turnedAway_) return;
    if (!active_ || original_.empty()) {
        Node::visit(renderer, parentTransform);
        return;
    }
    const Size view = Director::shared().getVisibleSize();
    // 1. The subtree into the off-screen picture of the whole view (once
    // per effect when it stays the same).
    const bool same = contentStatic_ && pictureDrawn_ && target_ && target_->pixelWidth() == int(view.width) &&
        target_->pixelHeight() == int(view.height);
    if (!same && !drawPicture(renderer, parentTransform, view)) {
        Node::visit(renderer, parentTransform);
        return;
    }
    if (tileX1_ <= tileX0_ || tileY1_ <= tileY0_) return;  // nothing was drawn

    // 2. The picture on the moved mesh's tiles over what was drawn, through
    // the perspective camera.
    const int stride = cols_ + 1;
    const int across = tileX1_ - tileX0_ + 1;
    mesh_.clear();
    indices_.clear();
    const uint8_t o = displayedOpacity_;
    for (int j = tileY0_; j <= tileY1_; ++j)
        for (int i = tileX0_; i <= tileX1_; ++i) {
            const size_t k = size_t(j * stride + i);
            Vertex v;
            v.x = vertices_[k].x, v.y = vertices_[k].y, v.z = vertices_[k].z;
            v.u = original_[k].x / view.width;
            v.v = original_[k].y / view.height;  // render targets hold the bottom row first
            v.r = v.g = v.b = v.a = o;
            mesh_.push_back(v);
        }
    for (int j = 0; j < tileY1_ - tileY0_; ++j)
        for (int i = 0; i < tileX1_ - tileX0_; ++i) {
            const uint16_t bl = uint16_t(j * across + i), br = uint16_t(bl + 1);
            const uint16_t tl = uint16_t(bl + across), tr = uint16_t(tl + 1);
            indices_.insert(indices_.end(), {bl, br, tl, tl, br, tr});
        }
    float camera[16];
    Perspective(view.width, view.height, camera);
    renderer.pushProjection(camera);
    // The mesh's own folds are depth tested. The flat picture below was drawn
    // with another camera: its depths do not compare with the mesh's, so
    // they are cleared first.
    const bool depthWasOn = renderer.depthTest();
    if (depthWasOn)
        renderer.clearDepth();
    else
        renderer.setDepthTest(true);  // clears the depth too
    renderer.drawTriangles(target_.get(), mesh_.data(), int(mesh_.size()), indices_.data(), int(indices_.size()),
                           BlendFunc::premultiplied());
    renderer.flush();
    if (!depthWasOn) renderer.setDepthTest(false);
    renderer.popProjection();
}

// ---------------------------------------------------------------------------
// PageTurn3D
// ---------------------------------------------------------------------------

PageTurn3D* PageTurn3D::create(float duration, Size gridSize) {
    auto* a = new PageTurn3D(duration, std::max(1, int(gridSize.width)), std::max(1, int(gridSize.height)));
    a->autorelease();
    return a;
}

PageTurn3D* PageTurn3D::clone() const { return create(duration_, Size(float(cols_), float(rows_))); }

ActionInterval* PageTurn3D::reverse() const { return ReverseTime::create(clone()); }

void PageTurn3D::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* g = dynamic_cast<NodeGrid*>(target))
        g->prepareGrid(cols_, rows_);
    else
        logError("PageTurn3D runs on a NodeGrid only (target is a %s)", target ? target->typeName() : "null");
}

void PageTurn3D::update(float t) {
    auto* g = dynamic_cast<NodeGrid*>(target_);
    if (!g || g->gridCols() == 0) return;
    g->setTurnedAway(t >= 1.0f);
    g->setGridActive(t > 0.0f && t < 1.0f);
    if (!g->isGridActive()) return;

    const Size view = Director::shared().getVisibleSize();
    const float len = std::sqrt(kFoldDirX * kFoldDirX + kFoldDirY * kFoldDirY);
    const float ux = kFoldDirX / len, uy = kFoldDirY / len;
    const float cx = view.width, cy = 0;  // the corner that lifts first
    const float r = view.width * kRollRadiusRatio;
    // Farthest page point from the corner along the fold's travel.
    const float reach = std::max(0.0f, (0 - cx) * ux + (view.height - cy) * uy);
    const float fold = t * (reach + kPi * r);
    for (int j = 0; j <= g->gridRows(); ++j)
        for (int i = 0; i <= g->gridCols(); ++i) {
            const Vec3 p = g->originalVertex(i, j);
            const float s = (p.x - cx) * ux + (p.y - cy) * uy;
            const float past = fold - s;  // how far the fold has gone beyond this point
            Vec3 q = p;
            if (past > 0) {
                float s2, z;
                if (past < kPi * r) {
                    // On the roll.
                    const float a = past / r;
                    s2 = fold - r * std::sin(a);
                    z = r * (1 - std::cos(a));
                } else {
                    // Rolled over: lying face up on top, heading the fold's way.
                    s2 = fold + (past - kPi * r);
                    z = 2 * r;
                }
                q.x = p.x + ux * (s2 - s);
                q.y = p.y + uy * (s2 - s);
                q.z = z;
            }
            g->setVertex(i, j, q);
        }
}

}  // namespace bf
