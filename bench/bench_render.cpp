// bench_render.cpp - cost of recording sprites into the renderer's batch
// (no GL: this measures the CPU side of a frame, not the rasteriser).
#include <benchmark/benchmark.h>

#include "engine/render/renderer.h"
#include "engine/scene/sprite.h"

using namespace bf;

namespace {

// Visits `count` sprites of one texture in one frame.
void BM_RecordSprites(benchmark::State& state) {
    Renderer& r = Renderer::shared();
    r.setGLAvailable(false);
    const uint8_t white[] = {255, 255, 255, 255};
    RefPtr<Texture2D> texture(Texture2D::createWithPixels(white, 1, 1));
    RefPtr<Node> root(Node::create());
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(texture.get());
        s->setScale(8);
        s->setPosition(float(i % 64) * 10, float(i / 64) * 10);
        s->setOpacity(uint8_t(100 + i % 100));
        root->addChild(s);
    }
    for (auto _ : state) {
        r.beginFrame(640, 1136, Rect(0, 0, 640, 1136), Size(640, 1136), Color4F(0, 0, 0, 1));
        root->visit(r, Affine::identity());
        r.endFrame();
        benchmark::DoNotOptimize(r.lastFrameStats().quads);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_RecordSprites)->Arg(100)->Arg(1000)->Arg(5000);
