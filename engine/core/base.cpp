// base.cpp - reference counting, the autorelease pool and affine math.
#include "engine/core/base.h"

#include <cassert>
#include <vector>

namespace bf {

// ---------------------------------------------------------------------------
// Reference counting and the autorelease pool
// ---------------------------------------------------------------------------

static std::vector<Ref*>& Pool() {
    static std::vector<Ref*> pool;
    return pool;
}

Ref::~Ref() = default;

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    Pool().push_back(this);
    return this;
}

void DrainAutoreleasePool() {
    // Releasing may free objects whose destructors autorelease others, so
    // take the list first and loop until it stays empty.
    while (!Pool().empty()) {
        std::vector<Ref*> batch;
        batch.swap(Pool());
        for (Ref* r : batch) r->release();
    }
}

// ---------------------------------------------------------------------------
// Affine transforms
// ---------------------------------------------------------------------------

Affine Affine::rotationClockwise(float degrees) {
    const float r = DegreesToRadians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    Affine t;
    // Clockwise in a y-up space: (1,0) turns towards (0,-1).
    t.a = c;
    t.b = -s;
    t.c = s;
    t.d = c;
    return t;
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    if (det == 0) return {};
    const float inv = 1.0f / det;
    Affine r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

}  // namespace bf
