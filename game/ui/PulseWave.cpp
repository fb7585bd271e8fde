// PulseWave.cpp - the heartbeat trace: mode table, the sweeping head, the
// damped spike and the fading dots.
#include "ui/PulseWave.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/action.h"
#include "engine/scene/sprite.h"
#include "engine/scene/sprite_frame.h"
#include "state/Common.h"

using namespace bf;

namespace {

// One row of the mode table.
struct WaveModeRow {
    float speed;       // x advance per frame
    float amplitude;   // spike height
    float riseFrames;  // frames a spike takes to its peak, times the speed
    float damping;     // upper bound of the random peak damping
    Color3B colour;    // dot colour
};

const WaveModeRow kModeTable[PulseWave::kModeCount] = {
    {5.0f, 80.0f, 20.0f, 0.15f, Color3B(100, 255, 100)},
    {12.5f, 120.0f, 20.0f, 0.2f, Color3B(255, 255, 100)},
    {17.5f, 120.0f, 15.0f, 0.2f, Color3B(255, 120, 80)},
    {20.75f, 200.0f, 10.0f, 0.3f, Color3B(255, 100, 100)},
};

const char* kDotImage = "effect.png";
constexpr float kDotScale = 0.5f;
// Dots per point of trace (plus one), so fast steps leave no gaps.
constexpr float kDotsPerPoint = 0.5f;
// A dot fades over this many seconds divided by the speed.
constexpr float kFadeFactor = 5.0f;
// A peak smaller than this ends the spike.
constexpr float kFlatAmplitude = 0.1f;
constexpr float kDampingFloor = 0.1f;

}  // namespace

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

PulseWave* PulseWave::create() {
    auto* wave = new PulseWave();
    if (!wave->init()) {
        delete wave;
        return nullptr;
    }
    wave->autorelease();
    return wave;
}

bool PulseWave::init() {
    if (!Node::init()) return false;
    m_Batch = SpriteBatchNode::create(kDotImage, kDotCapacity);
    if (!m_Batch) return false;
    m_Batch->setBlendFunc(BlendFunc::additive());
    addChild(m_Batch);
    m_Speed = kModeTable[0].speed;
    m_RiseSpeed = 0;
    m_Head = Vec2(-kHalfWidth, 0);
    m_Amplitude = kModeTable[0].amplitude;
    m_RiseFrames = kModeTable[0].riseFrames;
    m_Mode = WAVE_MODE_CALM;
    scheduleUpdate();
    return true;
}

void PulseWave::SetMode(WAVE_MODE mode) {
    for (const ShownDot& dot : m_ShownDots) hideDot(dot.sprite);
    m_ShownDots.clear();
    m_Head = Vec2(-kHalfWidth, 0);
    if (mode < 0 || mode >= kModeCount) return;
    m_Mode = mode;
    m_Speed = kModeTable[mode].speed;
    m_RiseSpeed = 0;
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void PulseWave::startBeat() {
    const WaveModeRow& row = kModeTable[m_Mode];
    m_Amplitude = row.amplitude;
    m_RiseFrames = row.riseFrames;
    m_RiseSpeed = m_Amplitude / (m_RiseFrames / m_Speed);
}

Sprite* PulseWave::takeDot() {
    if (!m_FreeDots.empty()) {
        Sprite* dot = m_FreeDots.back();
        m_FreeDots.pop_back();
        return dot;
    }
    Sprite* dot = Sprite::createWithTexture(m_Batch->getTexture());
    dot->setScale(kDotScale);
    m_Batch->addChild(dot);
    return dot;
}

void PulseWave::hideDot(Sprite* dot) {
    dot->setVisible(false);
    m_FreeDots.push_back(dot);
}

void PulseWave::drawDots(Vec2 from, Vec2 to) {
    const int n = int(from.distance(to) * kDotsPerPoint + 1.0f);
    const Color3B colour = kModeTable[m_Mode].colour;
    const float fade = kFadeFactor / m_Speed;
    for (int i = 0; i < n; ++i) {
        Sprite* dot = takeDot();
        dot->setPosition(from + (to - from) * (float(i) / float(n)));
        dot->setColor(colour);
        dot->setOpacity(255);
        dot->setVisible(true);
        m_ShownDots.push_back({dot, 0.0f, fade});
    }
}

void PulseWave::fadeDots(float dt) {
    for (ShownDot& dot : m_ShownDots) {
        dot.age += dt;
        if (dot.age >= dot.lifetime)
            hideDot(dot.sprite);
        else
            dot.sprite->setOpacity(uint8_t(255.0f * (1.0f - dot.age / dot.lifetime)));
    }
    m_ShownDots.erase(
        std::remove_if(m_ShownDots.begin(), m_ShownDots.end(), [](const ShownDot& d) { return d.age >= d.lifetime; }),
        m_ShownDots.end());
}

void PulseWave::update(float dt) {
    fadeDots(dt);
    const Vec2 previous = m_Head;
    m_Head.x += m_Speed;
    m_Head.y += m_RiseSpeed;

    // Beat once per sweep, when the head passes kBeatX.
    const bool crossed = previous.x < kBeatX && m_Head.x >= kBeatX;
    if (m_Head.x >= kHalfWidth) m_Head.x = kHalfWidth;
    if (crossed) startBeat();

    // Peak reached: swing back with a randomly damped, opposite peak.
    if ((m_RiseSpeed > 0 && m_Head.y >= m_Amplitude) || (m_RiseSpeed < 0 && m_Head.y <= m_Amplitude)) {
        m_Head.y = m_Amplitude;
        const float damping = kModeTable[m_Mode].damping;
        const float r = Singleton<Common>::GetInstance()->getRandom(kDampingFloor, damping + kDampingFloor);
        m_Amplitude = -(1.0f - r) * m_Amplitude;
        m_RiseSpeed = -m_RiseSpeed;
        if (std::fabs(m_Amplitude) < kFlatAmplitude) {
            m_Amplitude = 0;
            m_RiseSpeed = 0;
        }
    }

    drawDots(previous, m_Head);

    if (m_Head.x >= kHalfWidth) m_Head.x = -kHalfWidth;
}
