// ease.cpp - the easing curves and the table of what each kind reverses to.
#include "engine/scene/ease.h"

#include <cmath>

#include "engine/core/base.h"

namespace bf {

namespace {

// Overshoot of the "back" curves.
constexpr float kBackOvershoot = 1.70158f;
// Steepness of the exponential and elastic curves (2^10 = 1024 : 1).
constexpr float kExponent = 10.0f;
// ExponentialIn would start at 2^-10; it is lowered by about that much so it starts at 0.
constexpr float kExponentialInOffset = 0.001f;
// The bounce curve: four parabolic arcs of kBounce·t², ending at 1.
constexpr float kBounce = 7.5625f;
// kBounce is the square of this span, so the first arc reaches exactly 1 at t = 1 / 2.75, about
// 0.364. The later arcs end at 2, 2.5 and 2.75 of these units.
constexpr float kBounceSpan = 2.75f;

}  // namespace

// Expects t in 0..1; a rate above 1 starts slowly, so t = 0.5 at rate 2 gives 0.25.
float EaseIn(float t, float rate) { return std::pow(t, rate); }

// The inverse function of EaseIn at the same rate: 0.25 at rate 2 gives 0.5. The rate must not be
// zero.
float EaseOut(float t, float rate) { return std::pow(t, 1.0f / rate); }

float EaseInOut(float t, float rate) {
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

float EaseExponentialIn(float t) {
    if (t <= 0.0f) return 0.0f;
    // The lowered curve would stop at 0.999, so the end is pinned to land exactly on the target.
    if (t >= 1.0f) return 1.0f;
    return std::pow(2.0f, kExponent * (t - 1.0f)) - kExponentialInOffset;
}

// Only the upper end needs pinning: the formula gives exactly 0 at t = 0 but about 0.999 at t = 1.
float EaseExponentialOut(float t) {
    if (t >= 1.0f) return 1.0f;
    return 1.0f - std::pow(2.0f, -kExponent * t);
}

float EaseExponentialInOut(float t) {
    // Both ends are pinned, as the curve itself comes only within about 0.0005 of 0 and 1.
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    if (t < 0.5f) return 0.5f * std::pow(2.0f, kExponent * (2.0f * t - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -kExponent * (2.0f * t - 1.0f)));
}

// A quarter of a cosine wave: t = 0.5 gives about 0.293, against 0.707 for EaseSineOut.
float EaseSineIn(float t) { return 1.0f - std::cos(t * kPi * 0.5f); }

float EaseSineOut(float t) { return std::sin(t * kPi * 0.5f); }

// Half a cosine wave, flat at both ends: t = 0.25 gives about 0.146.
float EaseSineInOut(float t) { return 0.5f * (1.0f - std::cos(t * kPi)); }

// Pulls back below 0 until t passes s / (s + 1), about 0.63; t = 0.5 gives about -0.088. Users of
// the result must accept values outside 0..1.
float EaseBackIn(float t) {
    const float s = kBackOvershoot;
    return t * t * ((s + 1.0f) * t - s);
}

// EaseBackIn turned half a turn, so it overshoots 1 and settles back: t = 0.5 gives about 1.088.
float EaseBackOut(float t) {
    const float s = kBackOvershoot;
    const float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}

float EaseElasticIn(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    const float u = t - 1.0f;
    // The quarter-period shift puts the sine at -1 when u = 0, so the swing grows to meet exactly
    // 1 at the end. The period is a divisor and must not be zero.
    return -std::pow(2.0f, kExponent * u) * std::sin((u - period / 4.0f) * kPi * 2.0f / period);
}

float EaseElasticOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    // A swing around 1 that dies away. With a period of 0.3, t = 0.5 gives 2^-5 * sin(150 degrees)
    // + 1, about 1.016.
    return std::pow(2.0f, -kExponent * t) * std::sin((t - period / 4.0f) * kPi * 2.0f / period) + 1.0f;
}

float EaseBounceOut(float t) {
    if (t < 1.0f / kBounceSpan) return kBounce * t * t;
    if (t < 2.0f / kBounceSpan) {
        // Moves t to the middle of its arc, where the curve is lowest, and the added constant is
        // that low point. For t = 0.5 the offset is about -0.045, giving 0.0156 + 0.75 = 0.7656.
        // At the arc's edges the square adds 0.25, so neighbouring arcs meet at 1.
        t -= 1.5f / kBounceSpan;
        return kBounce * t * t + 0.75f;
    }
    if (t < 2.5f / kBounceSpan) {
        t -= 2.25f / kBounceSpan;
        return kBounce * t * t + 0.9375f;
    }
    t -= 2.625f / kBounceSpan;
    return kBounce * t * t + 0.984375f;
}

// The bounce played backwards and upside down: t = 0.5 gives 1 - 0.7656 = 0.2344.
float EaseBounceIn(float t) { return 1.0f - EaseBounceOut(1.0f - t); }

// The parameter is a rate for In, Out and InOut and a period for the elastic kinds; the others
// ignore it.
float EaseValue(EaseKind kind, float t, float parameter) {
    switch (kind) {
        case EaseKind::In:
            return EaseIn(t, parameter);
        case EaseKind::Out:
            return EaseOut(t, parameter);
        case EaseKind::InOut:
            return EaseInOut(t, parameter);
        case EaseKind::ExponentialIn:
            return EaseExponentialIn(t);
        case EaseKind::ExponentialOut:
            return EaseExponentialOut(t);
        case EaseKind::ExponentialInOut:
            return EaseExponentialInOut(t);
        case EaseKind::SineIn:
            return EaseSineIn(t);
        case EaseKind::SineOut:
            return EaseSineOut(t);
        case EaseKind::SineInOut:
            return EaseSineInOut(t);
        case EaseKind::BackIn:
            return EaseBackIn(t);
        case EaseKind::BackOut:
            return EaseBackOut(t);
        case EaseKind::ElasticIn:
            return EaseElasticIn(t, parameter);
        case EaseKind::ElasticOut:
            return EaseElasticOut(t, parameter);
        case EaseKind::BounceIn:
            return EaseBounceIn(t);
        case EaseKind::BounceOut:
            return EaseBounceOut(t);
    }
    // A value outside the enum falls back to linear motion.
    return t;
}

float DefaultEaseParameter(EaseKind kind) {
    switch (kind) {
        case EaseKind::In:
        case EaseKind::Out:
        case EaseKind::InOut:
            return kDefaultEaseRate;
        case EaseKind::ElasticIn:
        case EaseKind::ElasticOut:
            return kDefaultElasticPeriod;
        // These kinds take no parameter, so the zero is never used by EaseValue.
        default:
            return 0.0f;
    }
}

// Swaps the In and Out forms, so reversing twice gives back the first kind.
EaseKind ReverseEaseKind(EaseKind kind) {
    switch (kind) {
        case EaseKind::In:
            return EaseKind::Out;
        case EaseKind::Out:
            return EaseKind::In;
        case EaseKind::ExponentialIn:
            return EaseKind::ExponentialOut;
        case EaseKind::ExponentialOut:
            return EaseKind::ExponentialIn;
        case EaseKind::SineIn:
            return EaseKind::SineOut;
        case EaseKind::SineOut:
            return EaseKind::SineIn;
        case EaseKind::BackIn:
            return EaseKind::BackOut;
        case EaseKind::BackOut:
            return EaseKind::BackIn;
        case EaseKind::ElasticIn:
            return EaseKind::ElasticOut;
        case EaseKind::ElasticOut:
            return EaseKind::ElasticIn;
        case EaseKind::BounceIn:
            return EaseKind::BounceOut;
        case EaseKind::BounceOut:
            return EaseKind::BounceIn;
        // These curves are symmetric about their midpoint, f(1 - t) = 1 - f(t), so each is its own
        // reverse.
        case EaseKind::InOut:
        case EaseKind::ExponentialInOut:
        case EaseKind::SineInOut:
            return kind;
    }
    return kind;
}

// Returns string literals, which callers must not free; a value outside the enum gives "?" and not
// null.
const char* EaseKindName(EaseKind kind) {
    switch (kind) {
        case EaseKind::In:
            return "In";
        case EaseKind::Out:
            return "Out";
        case EaseKind::InOut:
            return "InOut";
        case EaseKind::ExponentialIn:
            return "ExponentialIn";
        case EaseKind::ExponentialOut:
            return "ExponentialOut";
        case EaseKind::ExponentialInOut:
            return "ExponentialInOut";
        case EaseKind::SineIn:
            return "SineIn";
        case EaseKind::SineOut:
            return "SineOut";
        case EaseKind::SineInOut:
            return "SineInOut";
        case EaseKind::BackIn:
            return "BackIn";
        case EaseKind::BackOut:
            return "BackOut";
        case EaseKind::ElasticIn:
            return "ElasticIn";
        case EaseKind::ElasticOut:
            return "ElasticOut";
        case EaseKind::BounceIn:
            return "BounceIn";
        case EaseKind::BounceOut:
            return "BounceOut";
    }
    return "?";
}

}  // namespace bf
