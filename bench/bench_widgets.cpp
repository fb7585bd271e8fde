// bench_widgets.cpp - cost of one frame of the heavier widgets: the page turn
// on a 32 x 32 grid, 50 radial timers, and a scroll view of 7 rows of panels.
// Argument 0 records without GL (the engine's CPU work alone); argument 1
// draws on the headless GL context (software rasteriser included).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/grid.h"
#include "engine/scene/sprite.h"
#include "engine/ui/widgets.h"

using namespace bf;

namespace {

// The headless backend, opened once when a GL run asks for it.
bool UseGL(bool on) {
    static std::unique_ptr<Backend> backend;
    static bool tried = false;
    if (on && !tried) {
        tried = true;
        backend = CreateSdlBackend();
        BackendConfig config;
        config.headless = true;
        std::string error;
        if (!backend->open(config, &error) || !backend->hasGL()) backend.reset();
    }
    const bool gl = on && backend;
    Renderer::shared().setGLAvailable(gl);
    return gl == on;
}

Texture2D* WhiteTexture(int size) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4, 255);
    return Texture2D::createWithPixels(px.data(), size, size);
}

void Frame(Node* root) {
    Renderer& r = Renderer::shared();
    r.beginFrame(640, 1136, Rect(0, 0, 640, 1136), Size(640, 1136), Color4F(0, 0, 0, 1));
    root->visit(r, Affine::identity());
    r.endFrame();
}

void BM_PageTurnFrame(benchmark::State& state) {
    if (!UseGL(state.range(0) != 0)) return state.SkipWithError("no headless GL");
    RefPtr<NodeGrid> page(NodeGrid::create());
    RefPtr<Texture2D> tex(WhiteTexture(64));
    Sprite* s = Sprite::createWithTexture(tex.get());
    s->setScale(9);
    s->setPosition(320, 568);
    page->addChild(s);
    RefPtr<PageTurn3D> turn(PageTurn3D::create(1.0f, Size(32, 32)));
    turn->startWithTarget(page.get());
    float t = 0.1f;
    for (auto _ : state) {
        turn->update(t);  // the mesh is recomputed every frame, as while the action runs
        t = t > 0.85f ? 0.1f : t + 0.01f;
        Frame(page.get());
    }
}

void BM_FiftyRadialTimers(benchmark::State& state) {
    if (!UseGL(state.range(0) != 0)) return state.SkipWithError("no headless GL");
    RefPtr<Node> root(Node::create());
    RefPtr<Texture2D> tex(WhiteTexture(32));
    std::vector<ProgressTimer*> timers;
    for (int i = 0; i < 50; ++i) {
        ProgressTimer* p = ProgressTimer::create(Sprite::createWithTexture(tex.get()));
        p->setPosition(40 + (i % 10) * 60, 200 + (i / 10) * 80);
        root->addChild(p);
        timers.push_back(p);
    }
    float pct = 0;
    for (auto _ : state) {
        pct = pct >= 100 ? 0 : pct + 1;
        for (ProgressTimer* p : timers) p->setPercentage(pct);
        Frame(root.get());
    }
}

void BM_ScrollViewOfSevenRows(benchmark::State& state) {
    if (!UseGL(state.range(0) != 0)) return state.SkipWithError("no headless GL");
    RefPtr<Texture2D> tex(WhiteTexture(16));
    Node* container = Node::create();
    container->setContentSize(Size(600, 7 * 200));
    for (int i = 0; i < 7; ++i) {
        // A panel: a background and a few parts, as a territory row has.
        Sprite* bg = Sprite::createWithTexture(tex.get());
        bg->setScale(36, 12);
        bg->setPosition(300, float(6 - i) * 200 + 100);
        container->addChild(bg);
        for (int k = 0; k < 6; ++k) {
            Sprite* part = Sprite::createWithTexture(tex.get());
            part->setScale(3);
            part->setColor(Color3B(uint8_t(40 * k), 100, 200));
            part->setPosition(60 + k * 90, float(6 - i) * 200 + 100);
            container->addChild(part);
        }
    }
    RefPtr<ScrollView> sv(ScrollView::create(Size(600, 800), container));
    sv->setPosition(20, 150);
    const Vec2 lo = sv->minContainerOffset();
    float y = lo.y;
    for (auto _ : state) {
        y = y >= 0 ? lo.y : y + 7;
        sv->setContentOffset(Vec2(0, y));
        Frame(sv.get());
    }
}

}  // namespace

BENCHMARK(BM_PageTurnFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FiftyRadialTimers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollViewOfSevenRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
