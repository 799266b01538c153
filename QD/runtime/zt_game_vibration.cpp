// The pads' vibration: two envelopes that scripts start, sent to every connected pad each step.
#include <algorithm>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"

namespace {

constexpr std::int32_t kPads = 4;
constexpr double kPercent = 0.01;

} // namespace

// The ramp starts at the envelope's current level, so a new request takes over from a running one
// without a jump. length is the number of steps to reach the target, total the number until the
// envelope ends; an envelope other than 0 or 1 is ignored.
void ZT_GAME::StartVibration(std::int32_t envelope, std::int32_t target, std::int32_t length, std::int32_t total) {
    if (envelope < 0 || envelope > 1) {
        return;
    }
    ZT_VIBRATION& v = vibration.envelopes[static_cast<std::size_t>(envelope)];
    v.start = v.current;
    v.target = std::clamp(target, 0, 100);
    v.length = std::max(0, length);
    v.end = std::max(0, total);
    v.count = 0;
    vibration.flags |= 1u << envelope;
}

// Sends the levels first and advances them afterwards, so the pads get the level worked out on the
// step before. The envelopes advance even when vibration is switched off.
void ZT_GAME::UpdateVibration() {
    if (project->VIBRATION && host != nullptr) {
        const double left = (vibration.flags & 1u) != 0 ? vibration.envelopes[0].current * kPercent : 0.0;
        const double right = (vibration.flags & 2u) != 0 ? vibration.envelopes[1].current * kPercent : 0.0;
        for (std::int32_t pad = 0; pad < kPads; ++pad) {
            if (host->PadConnected(pad)) {
                host->PadVibrate(pad, left, right);
            }
        }
    }
    for (std::size_t e = 0; e < vibration.envelopes.size(); ++e) {
        const std::uint32_t bit = 1u << e;
        if ((vibration.flags & bit) == 0) {
            continue;
        }
        ZT_VIBRATION& v = vibration.envelopes[e];
        ++v.count;
        // A length of 0 jumps to the target at once.
        const float t = v.length > 0 ? std::clamp(static_cast<float>(v.count) / static_cast<float>(v.length), 0.0f, 1.0f)
                                     : 1.0f;
        // From 0 to 80 with length 4 the levels are 20, 40, 60 and 80, then 80 is held until count
        // reaches end.
        v.current = QD_FloatToInt(static_cast<float>(v.start) * (1.0f - t) + static_cast<float>(v.target) * t);
        if (v.count >= v.end) {
            // With the bit clear the next step sends 0.0, although current keeps its last level.
            vibration.flags &= ~bit;
        }
    }
}

void ZT_GAME::StopVibration() {
    // Reset before the host is checked, so the next envelope starts from level 0 even when no pad
    // can be reached.
    vibration.flags = 0;
    vibration.envelopes = {};
    if (!project->VIBRATION || host == nullptr) {
        return;
    }
    for (std::int32_t pad = 0; pad < kPads; ++pad) {
        if (host->PadConnected(pad)) {
            host->PadStopVibration(pad);
        }
    }
}

// Touches only the pads. RunStep does not reach UpdateVibration while paused, so the envelopes
// resume where they stood.
void ZT_GAME::PauseVibration(bool pause) {
    if (!project->VIBRATION || host == nullptr) {
        return;
    }
    for (std::int32_t pad = 0; pad < kPads; ++pad) {
        if (!host->PadConnected(pad)) {
            continue;
        }
        if (pause) {
            host->PadPauseVibration(pad);
        } else {
            host->PadResumeVibration(pad);
        }
    }
}
