#include "tools/runner/autopilot.hpp"

namespace runner {

namespace {
constexpr std::uint32_t kFire = 1u << 0; // Z
constexpr std::uint32_t kBomb = 1u << 1; // X
constexpr std::uint32_t kLeft = 1u << 18;
constexpr std::uint32_t kRight = 1u << 19;
constexpr std::int32_t kStartFrame = 60;
} // namespace

std::uint32_t AutopilotWord(std::int32_t frame, const AutopilotState& state) noexcept {
    // The name entry takes one letter per press and restarts its closing countdown at each press
    // on the last letter: tap through the name, then wait.
    const bool naming = state.scene == ZT_SCENE::NameEntry && state.stageFrame < 64;
    if (state.continueScreen || naming) {
        return (frame & 1) != 0 ? kFire : 0u;
    }
    if (state.scene != ZT_SCENE::Stage) {
        return frame == kStartFrame ? kFire : 0u;
    }
    std::uint32_t word = kFire;
    const std::int32_t phase = state.stageFrame % 192;
    word |= phase < 48 || phase >= 144 ? kLeft : kRight;
    if (state.stageFrame == 1000 || state.stageFrame == 1700) {
        word |= kBomb;
    }
    return word;
}

} // namespace runner
