#pragma once
// Play, pause and stop requests of an audio record, and how far each has got.
#include "framework/core/base/types.hpp"

namespace hvn {

enum class AudioCommand : uint32 {
    Play = 0,
    PlayFadeIn = 1,
    Pause = 2,
    PauseFadeOut = 3,
    Stop = 4,
    StopFadeOut = 5,
};

enum class AudioCommandPhase : uint32 {
    Issued = 0, // set, nothing done yet
    Fading = 1,
    Done = 2,
    Ended = 3, // a play command whose stream has ended
};

} // namespace hvn
