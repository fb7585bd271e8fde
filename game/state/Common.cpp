// Common.cpp - random numbers, rounding, number formatting and screen shake.
#include "state/Common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"

// ---------------------------------------------------------------------------
// Random numbers
// ---------------------------------------------------------------------------
std::mt19937 Common::getRandomEngine() const { return engine_; }

void Common::setRandomEngine(const std::mt19937& engine) { engine_ = engine; }

// Both generators get the same seed, and seeded_ keeps the first draw from replacing it with a
// random one. Call it before any draw that has to be repeatable.
void Common::seed(uint32_t seed) {
    engine_.seed(seed);
    srand48(static_cast<long>(seed));
    seeded_ = true;
}

// Runs at the start of each draw but does its work once; after seed() it does nothing.
void Common::seedIfNeeded() {
    if (seeded_) return;
    std::random_device device("default");
    engine_.seed(device());
    srand48(static_cast<long>(bf::clock::now()));
    seeded_ = true;
}

float Common::getRandom(float a, float b) {
    seedIfNeeded();
    // 24 bits is the full precision of a float. Rounding inside the library can still yield
    // exactly 1.0, which the next line turns into the largest float below 1.
    float u = std::generate_canonical<float, 24>(engine_);
    if (u >= 1.0f) u = std::nextafter(1.0f, 0.0f);  // keep the draw inside [0, 1)
    return a + u * (b - a);
}

int Common::getRandom(int a, int b) {
    // The small subtraction keeps the truncated result under b: for a = 0 and b = 10 the draw
    // stays below 10 and gives 0 to 9. At b = 1000 neighbouring floats are about 0.00006 apart, so
    // the subtraction is lost in the cast and the check below has to hold the limit.
    int value = static_cast<int>(getRandom(static_cast<float>(a), static_cast<float>(static_cast<float>(b) - 0.00001)));
    // With large bounds float precision could reach b; b itself is never a result.
    if (b > a && value >= b) value = b - 1;
    return value;
}

// ---------------------------------------------------------------------------
// Rounding
// ---------------------------------------------------------------------------
int Common::Rounding(int x, int n) { return int(Rounding((long long)x, n)); }

int Common::RoundingUp(int x, int n) { return int(RoundingUp((long long)x, n)); }

// Here n scales the step linearly, unlike in RoundingUp: n = 2 means multiples of 20. With n = 1,
// 14 becomes 19 / 10 * 10 = 10 and 15 becomes 20.
long long Common::Rounding(long long x, int n) {
    const long long step = 10LL * n;
    // n = 0 would divide by zero below, so the amount is returned unrounded.
    if (step == 0) return x;
    return ((x + 5LL * n) / step) * step;
}

// n counts decimal places: n = 2 gives p = 100, so 1201 becomes 1200 + 100 = 1300, while 1200 has
// no remainder and stays.
long long Common::RoundingUp(long long x, int n) {
    long long p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    long long r = (x / p) * p;
    if (x % p > 0) r += p;
    return r;
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------
std::string Common::toStringWithAddComma(long long value) {
    // The digit loop produces no text at all for 0.
    if (value == 0) return "0";
    const bool negative = value < 0;
    // Work on the magnitude as unsigned, so the lowest long long is fine too.
    unsigned long long rest =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string text;
    int digits = 0;
    while (rest > 0) {
        // Digits are added from the right, so a comma goes in before the 4th, 7th and so on:
        // 1234567 grows as 567, then 4,567, and ends as 1,234,567.
        if (digits > 0 && digits % 3 == 0) text.insert(text.begin(), ',');
        text.insert(text.begin(), static_cast<char>('0' + rest % 10));
        rest /= 10;
        ++digits;
    }
    if (negative) text.insert(text.begin(), '-');
    return text;
}

std::string Common::toStringWithAddComma(int value) { return toStringWithAddComma(static_cast<long long>(value)); }

std::string Common::EraseNewLineCharacter(const std::string& text) {
    std::string out = text;
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    return out;
}

// ---------------------------------------------------------------------------
// Screen shake
// ---------------------------------------------------------------------------
void Common::ScreenVibration(bf::Vec2 amplitude, int rate, float duration) {
    const int n = std::min(rate, kMaxVibrationRate);
    if (n <= 0) return;
    bf::Scene* scene = bf::Director::shared().getRunningScene();
    if (!scene) return;
    const float product = static_cast<float>(n) * duration;
    // Written as a negated test so that a NaN duration returns here too.
    if (!(product >= 1.0f)) return;  // too short for a single jolt: the scene stays put
    const unsigned jolts = static_cast<unsigned>(product);

    // Drawn once per call and built into the action, so all jolts of one shake jump to the same
    // point. With rate 30 and duration 0.5 there are 15 of them.
    bf::Vec2 offset(getRandom(-amplitude.x, amplitude.x), getRandom(-amplitude.y, amplitude.y));
    auto* jolt = bf::Sequence::create(bf::MoveTo::create(0, offset), bf::DelayTime::create(1.0f / n),
                                      bf::MoveTo::create(0, bf::Vec2(0, 0)));
    scene->runAction(bf::Repeat::create(jolt, jolts));
}
