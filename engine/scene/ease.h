// ease.h - easing curves: plain functions that reshape progress t in [0, 1].
//
// Each curve starts at 0 for t = 0 and ends exactly at 1 for t = 1, so an
// eased action still ends at its goal; some overshoot in between (back,
// elastic). EaseKind names the curves for the Ease action (action.h); the
// functions can also be called directly, e.g. to shape a number counting up.
#pragma once

namespace bf {

enum class EaseKind {
    In,                // t^rate
    Out,               // t^(1/rate)
    InOut,             // In on the first half, Out on the second
    ExponentialIn,     // 2^(10(t - 1)) - 0.001
    ExponentialOut,    // 1 - 2^(-10t)
    ExponentialInOut,  // ExponentialIn on the first half, ExponentialOut on the second
    SineIn,            // 1 - cos(t·π/2)
    SineOut,           // sin(t·π/2)
    SineInOut,         // (1 - cos(t·π)) / 2
    BackIn,            // pulls back first: t²((s + 1)t - s), s = 1.70158
    BackOut,           // overshoots at the end
    ElasticIn,         // springs in, with the given period
    ElasticOut,        // springs out, with the given period
    BounceIn,          // bounces at the start
    BounceOut,         // bounces at the end (four parabolic arcs)
};

// The parameter a curve takes when none is given: the rate of In, Out and
// InOut (2, quadratic) and the period of the elastic curves. The others take none.
constexpr float kDefaultEaseRate = 2.0f;
constexpr float kDefaultElasticPeriod = 0.3f;

// The curves, named "Ease" + the kind. `rate` > 0; `period` > 0.
float EaseIn(float t, float rate);
float EaseOut(float t, float rate);
float EaseInOut(float t, float rate);
float EaseExponentialIn(float t);
float EaseExponentialOut(float t);
float EaseExponentialInOut(float t);
float EaseSineIn(float t);
float EaseSineOut(float t);
float EaseSineInOut(float t);
float EaseBackIn(float t);
float EaseBackOut(float t);
float EaseElasticIn(float t, float period);
float EaseElasticOut(float t, float period);
float EaseBounceIn(float t);
float EaseBounceOut(float t);

// The curve of `kind` at t; `parameter` is the rate or period where the kind
// takes one and is ignored otherwise.
float EaseValue(EaseKind kind, float t, float parameter);
// The parameter `kind` uses when the caller gives none.
float DefaultEaseParameter(EaseKind kind);
// The kind that plays the curve backwards in time (In <-> Out and so on; the
// symmetric InOut kinds are their own reverse).
EaseKind ReverseEaseKind(EaseKind kind);
// "In", "SineOut", ... for logs and dumps.
const char* EaseKindName(EaseKind kind);

}  // namespace bf
