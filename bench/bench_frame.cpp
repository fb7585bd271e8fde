// bench_frame.cpp - one frame (update and draw, GL finished) of a busy scene
// headless at 640 x 1136: 1,000 moving sprites of one texture and 50 labels.
// Reports the draw calls and the heap allocations per frame as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/platform/backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "engine/text/label.h"
#include "memory_probe.h"

using namespace bf;

// Builds the scene once, outside the timed loop, then times whole frames. Director and Renderer
// are shared instances, so the director is reset before use and both are put back at the end for
// the next benchmark.
static void BM_FrameSpritesAndLabels(benchmark::State& state) {
    auto backend = CreateSdlBackend();
    BackendConfig config;
    config.headless = true;
    std::string error;
    if (!backend->open(config, &error)) {
        state.SkipWithError(("no GL: " + error).c_str());
        return;
    }
    Renderer::shared().setGLAvailable(backend->hasGL());
    Director& d = Director::shared();
    d.reset();
    d.setFrameSize(640, 1136);
    const int sprites = int(state.range(0));

    std::vector<uint8_t> px(32 * 32 * 4, 255);
    // Starts at 3 to hit only alpha bytes: pixels 0, 3, 6 and so on get 120, the other two thirds
    // stay opaque.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = (i / 4) % 3 ? 255 : 120;  // some translucency
    Texture2D* tex = Texture2D::createWithPixels(px.data(), 32, 32);
    Scene* scene = Scene::create();
    for (int i = 0; i < sprites; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        // Strides of 37 and 53 scatter the sprites without a random source, the same each run:
        // sprite 18 lands at (26, 954).
        s->setPosition(Vec2(float((i * 37) % 640), float((i * 53) % 1136)));
        // The two moves cancel out, so sprites stay near their start however many frames run.
        s->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(1.0f, Vec2(20, 10)), MoveBy::create(1.0f, Vec2(-20, -10)))));
        scene->addChild(s);
    }
    for (int i = 0; i < 50; ++i) {
        Label* l = Label::createWithTTF("￥" + std::to_string(1000 * i) + " 貸出中", "fonts/mplus-2p-bold.ttf", 24);
        l->enableOutline(Color4B(0, 0, 0, 255), 2);
        // Four columns, 80 to 560; the last label, 49, sits in row 12 at y = 1000, still on
        // screen.
        l->setPosition(Vec2(float(80 + (i % 4) * 160), float(40 + (i / 4) * 80)));
        scene->addChild(l, 1);
    }
    d.runWithScene(scene);
    for (int i = 0; i < 5; ++i) d.mainLoop(1.0f / 60.0f);  // warm up the atlas and buffers

    int64_t allocations = 0;
    for (auto _ : state) {
        const int64_t before = bf_probe::AllocationCount();
        d.mainLoop(1.0f / 60.0f);
        // Read before finish(), whose time is measured but whose allocations are not counted.
        allocations += bf_probe::AllocationCount() - before;
        Renderer::shared().finish();
    }
    state.counters["allocs"] = double(allocations) / double(std::max<int64_t>(1, state.iterations()));
    // Draw calls and quads come from the last frame alone, whereas allocs is a mean.
    state.counters["draw_calls"] = Renderer::shared().lastFrameStats().drawCalls;
    state.counters["quads"] = Renderer::shared().lastFrameStats().quads;
    d.reset();
    Renderer::shared().setGLAvailable(false);
    backend->close();
}
// The argument becomes the sprite count through state.range(0).
BENCHMARK(BM_FrameSpritesAndLabels)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
