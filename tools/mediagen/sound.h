// The move sound: a short knock of wood on wood.
#pragma once

#include "image.h"

namespace mediagen {

constexpr int SoundRate = 22050;  // samples per second, 16-bit mono

// The whole WAV file (RIFF, PCM).
Bytes knockSound();

}  // namespace mediagen
