// Common.h - small shared services: the game's random numbers, the rounding
// rules for yen amounts, thousands separators, removing line breaks, and the
// screen shake.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "engine/core/base.h"
#include "state/Singleton.h"

class Common : public Singleton<Common> {
    friend class Singleton<Common>;

public:
    // Highest jolt rate of a screen shake, per second.
    static constexpr int kMaxVibrationRate = 60;

    virtual ~Common() = default;

    // A copy of the random engine (its whole state).
    virtual std::mt19937 getRandomEngine() const;
    // Replaces the random engine's state.
    virtual void setRandomEngine(const std::mt19937& engine);

    // Seeds the engine with `seed` and the C library's 48-bit generator too,
    // and marks the engine seeded, so automation runs are reproducible.
    void seed(uint32_t seed);
    // True once the engine has been seeded (by the first draw or by seed()).
    bool isSeeded() const { return seeded_; }

    // A float in [a, b). The first draw seeds the engine from the platform's
    // random device (and srand48 from the clock).
    float getRandom(float a, float b);
    // An integer from a to b - 1 (for 0 <= a < b).
    int getRandom(int a, int b);

    // x rounded to the nearest multiple of 10 * n (n >= 1).
    int Rounding(int x, int n);
    // x rounded up to a multiple of 10^n (n >= 1); negative x toward zero.
    int RoundingUp(int x, int n);
    // The same two rules for amounts beyond 32 bits.
    long long Rounding(long long x, int n);
    long long RoundingUp(long long x, int n);

    // Decimal text with "," between groups of three digits ("-1,000").
    std::string toStringWithAddComma(long long value);
    std::string toStringWithAddComma(int value);

    // A copy of `text` without any "\n".
    std::string EraseNewLineCharacter(const std::string& text);

    // Shakes the running scene: floor(min(rate, 60) * duration) jolts, each a
    // jump to a random offset within +-amplitude, held 1/rate s, then back to (0, 0).
    void ScreenVibration(bf::Vec2 amplitude, int rate, float duration);

private:
    Common() = default;

    // Seeds from the random device on the first draw.
    void seedIfNeeded();

    std::mt19937 engine_{std::mt19937::default_seed};  // 5489 until seeded
    bool seeded_ = false;
};
