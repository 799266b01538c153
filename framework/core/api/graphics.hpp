#pragma once
// Public frame-rate and display functions, forwarding to the engine's graphics subsystem.
#include "framework/core/base/optional.hpp"

namespace hvn::Graphics {

// The rate the presentation paces to when vertical sync is not used; none: not paced.
void SetTargetFrameRateHz(const Optional<double>& rate);
Optional<double> GetTargetFrameRateHz();
double GetDPIScaling();
double GetDisplayRefreshRateHz();
// The next frame is not cleared.
void SkipClearScreen();

} // namespace hvn::Graphics
