// backend_internal.h - pieces the backends assemble themselves from.
//
// Not for game code: only the backend implementations include this.
#pragma once

#include <memory>

#include "engine/platform/backend.h"

namespace bf {

// The SDL2_mixer audio device. It initialises SDL's audio subsystem itself,
// tries the default driver, then "dummy", and stays silent (available() ==
// false) when neither opens.
std::unique_ptr<AudioDevice> CreateSdlAudioDevice();
// A device that plays nothing.
std::unique_ptr<AudioDevice> CreateNullAudioDevice();

}  // namespace bf
