#pragma once
// The demo game's autopilot: Z at frame 60 (title), then fire held while weaving left 48, right
// 96, left 48 frames, with X (bomb) at stage frames 1000 and 1700. On the continue screen and
// through the name entry it taps Z every other frame (a held button is no press), so the game goes on.
#include <cstdint>

#include "QD/runtime/zt_scene.hpp"

namespace runner {

struct AutopilotState {
    ZT_SCENE scene = ZT_SCENE::Boot;
    std::int32_t stageFrame = 0;
    bool continueScreen = false;
};

std::uint32_t AutopilotWord(std::int32_t frame, const AutopilotState& state) noexcept;

} // namespace runner
