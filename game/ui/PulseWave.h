// PulseWave.h - the glowing heartbeat trace of the collection dialog: a head
// sweeps from left to right across a design-width strip leaving fading dots,
// spikes once per sweep and restarts at the left edge. Each raised mode
// beats faster, higher and redder (the debtor panics).
#pragma once

#include <vector>

#include "engine/core/design_size.h"
#include "engine/scene/node.h"

namespace bf {
class Sprite;
class SpriteBatchNode;
}  // namespace bf

// How scared the debtor is.
enum WAVE_MODE : int {
    WAVE_MODE_CALM = 0,
    WAVE_MODE_NERVOUS = 1,
    WAVE_MODE_SCARED = 2,
    WAVE_MODE_PANIC = 3,
};

class PulseWave : public bf::Node {
public:
    // Number of modes (WAVE_MODE 0..3).
    static constexpr int kModeCount = 4;
    // Half the strip's width: the head runs from -kHalfWidth to kHalfWidth.
    static constexpr float kHalfWidth = bf::kDesignWidth / 2;
    // x at which the head starts a beat.
    static constexpr float kBeatX = -100.0f;
    // Capacity hint of the dot batch.
    static constexpr int kDotCapacity = 29;

    static PulseWave* create();
    const char* typeName() const override { return "PulseWave"; }
    bool init() override;

    // Clears the trace, puts the head back to the left edge and switches to
    // `mode`; a value outside 0..3 only resets.
    void SetMode(WAVE_MODE mode);
    WAVE_MODE GetMode() const { return m_Mode; }

    // One step of the trace (per frame, not scaled by the frame time).
    void update(float dt) override;

    // --- read by tests and the benchmark ---
    bf::Vec2 GetHead() const { return m_Head; }
    float GetSpeed() const { return m_Speed; }
    float GetRiseSpeed() const { return m_RiseSpeed; }
    float GetAmplitude() const { return m_Amplitude; }
    bf::SpriteBatchNode* GetDots() const { return m_Batch; }
    // Dots of the trace shown now.
    int GetShownDotCount() const { return int(m_ShownDots.size()); }

protected:
    PulseWave() = default;

private:
    // Starts a spike with the mode's amplitude and rise frames.
    void startBeat();
    // Adds the dots from `from` to `to`.
    void drawDots(bf::Vec2 from, bf::Vec2 to);
    // Fades the shown dots by dt seconds and takes back the faded ones.
    void fadeDots(float dt);
    // A dot sprite not shown now (made when every one is in use).
    bf::Sprite* takeDot();
    void hideDot(bf::Sprite* dot);

    float m_Speed = 5.0f;
    float m_RiseSpeed = 0;
    bf::Vec2 m_Head{-kHalfWidth, 0};
    float m_Amplitude = 80;
    float m_RiseFrames = 20;
    bf::SpriteBatchNode* m_Batch = nullptr;
    WAVE_MODE m_Mode = WAVE_MODE_CALM;

    // Dots are made once and reused, so a steady frame allocates nothing:
    // every dot is a child of the batch; a faded one is hidden and waits in
    // m_FreeDots to be shown again.
    struct ShownDot {
        bf::Sprite* sprite;
        float age;       // seconds shown
        float lifetime;  // seconds to fade out
    };
    std::vector<bf::Sprite*> m_FreeDots;
    std::vector<ShownDot> m_ShownDots;
};
