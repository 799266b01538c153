#pragma once
// One key's or button's per-frame state, turned from the raw held bit into edges and a held time.
#include "framework/core/duration.hpp"
#include "framework/core/stopwatch.hpp"

namespace hvn::detail {

struct KeyRecord {
    Duration pressedDuration{0.0};
    Stopwatch timer{true};
    bool up = false;
    bool pressed = false;
    bool down = false;

    // One frame with the key held (`now`) or not.
    void update(bool now) {
        const bool was = pressed;
        down = !was && now;
        up = was && !now;
        if (down) {
            timer.restart();
        } else if (was) {
            // Held on, or released: the released frame reports the whole hold.
            pressedDuration = timer.elapsed();
            if (up) timer.reset();
        } else {
            pressedDuration = Duration{0.0};
        }
        pressed = now;
    }
};

} // namespace hvn::detail
