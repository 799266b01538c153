#pragma once
// Public profiler functions, forwarding to the engine's profiler subsystem.
#include "framework/core/base/types.hpp"

namespace hvn::Profiler {

// Frames counted in the last completed one-second period; 1 during the first second.
int32 FPS();

// On by default: an application that creates and releases assets in 30 frames in a row gets a
// warning box and its loop ends.
void EnableAssetCreationWarning(bool enabled);

// Called by the resource handles. Without a running engine nothing is counted.
void CountAssetCreation();
void CountAssetRelease();

} // namespace hvn::Profiler
