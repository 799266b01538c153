#pragma once
// One key's or button's per-frame state, turned from the raw held bit into edges and a held time.
#include "framework/core/base/types.hpp"
#include "framework/core/time/duration.hpp"
#include "framework/platform/input_clock.hpp"

namespace hvn::detail {

struct KeyRecord {
    Duration pressedDuration{0.0};
    // When the key last went down, on the owner's clock.
    uint64 pressStart = 0;
    bool up = false;
    bool pressed = false;
    bool down = false;

    // One frame with the key held (`now`) or not, at `nowMicrosec`.
    void update(bool now, uint64 nowMicrosec) {
        const bool was = pressed;
        down = !was && now;
        up = was && !now;
        if (down) {
            pressStart = nowMicrosec;
        } else if (was) {
            // Held on, or released: the released frame reports the whole hold.
            pressedDuration = Duration{static_cast<double>(nowMicrosec - pressStart) / 1'000'000.0};
        } else {
            pressedDuration = Duration{0.0};
        }
        pressed = now;
    }
};

} // namespace hvn::detail
