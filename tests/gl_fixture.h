// gl_fixture.h - a real GL context for pixel tests: the headless SDL backend
// opened once per suite at 640 x 1136, drawing nodes into a frame and reading
// its pixels back. Suites skip when no offscreen context can be made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/occlusion.h"

namespace gltest {

constexpr int kScreenW = 640;
constexpr int kScreenH = 1136;

struct Rgba {
    uint8_t r, g, b, a;
};

// Records nodes between beginFrame/endFrame on the full 640 x 1136 view.
// With takeInDimmer, a full-screen black dimmer among them is taken into the
// frame as the director does it; with skipOccluded, what their opaque
// pictures cover is left out as the director does it.
inline void DrawFrame(const std::vector<bf::Node*>& nodes, bf::Color4F clear = bf::Color4F(0, 0, 0, 1),
                      bool takeInDimmer = false, bool skipOccluded = false) {
    bf::Renderer& r = bf::Renderer::shared();
    bf::Dimmer* veil = takeInDimmer
        ? bf::Dimmer::findScreenDimmer(nodes.data(), nodes.size(), bf::Rect(0, 0, kScreenW, kScreenH))
        : nullptr;
    bf::Dimmer::setTakenIn(veil);
    r.beginFrame(kScreenW, kScreenH, bf::Rect(0, 0, kScreenW, kScreenH), bf::Size(kScreenW, kScreenH), clear,
                 veil ? veil->getDisplayedOpacity() : 0);
    if (skipOccluded) bf::AddFrameOccluders(nodes.data(), nodes.size(), bf::Rect(0, 0, kScreenW, kScreenH), r);
    for (bf::Node* n : nodes) n->visit(r, bf::Affine::identity());
    bf::DrawGlobalZNodes(r);
    r.endFrame();
    bf::Dimmer::setTakenIn(nullptr);
}

class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        backend_ = bf::CreateSdlBackend().release();
        bf::BackendConfig config;
        config.headless = true;
        config.width = kScreenW;
        config.height = kScreenH;
        std::string error;
        if (!backend_->open(config, &error) || !backend_->hasGL()) {
            delete backend_;
            backend_ = nullptr;
            return;
        }
        bf::Renderer::shared().setGLAvailable(true);  // a new context: GL objects are made afresh
    }
    static void TearDownTestSuite() {
        if (backend_) bf::Renderer::shared().setGLAvailable(false);
        delete backend_;
        backend_ = nullptr;
    }
    void SetUp() override {
        if (!backend_) GTEST_SKIP() << "no offscreen GL context here";
        if (!bf::Renderer::shared().hasGL()) bf::Renderer::shared().setGLAvailable(true);
    }
    void TearDown() override { bf::DrainAutoreleasePool(); }

    // Draws the nodes and reads the frame back.
    void render(const std::vector<bf::Node*>& nodes, bf::Color4F clear = bf::Color4F(0, 0, 0, 1),
                bool takeInDimmer = false, bool skipOccluded = false) {
        DrawFrame(nodes, clear, takeInDimmer, skipOccluded);
        ASSERT_TRUE(bf::Renderer::shared().readPixels(&frame_, &w_, &h_));
        ASSERT_EQ(w_, kScreenW);
        ASSERT_EQ(h_, kScreenH);
    }
    // The pixel at design point (x, y), y up from the bottom.
    Rgba at(int x, int y) const {
        const uint8_t* p = &frame_[(size_t(h_ - 1 - y) * size_t(w_) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static void expectNear(Rgba got, Rgba want, int tolerance, const std::string& where) {
        EXPECT_NEAR(got.r, want.r, tolerance) << where;
        EXPECT_NEAR(got.g, want.g, tolerance) << where;
        EXPECT_NEAR(got.b, want.b, tolerance) << where;
    }

    static inline bf::Backend* backend_ = nullptr;
    std::vector<uint8_t> frame_;
    int w_ = 0, h_ = 0;
};

}  // namespace gltest
