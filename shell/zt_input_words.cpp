/*
 * Step compares each held word with the previous call's, so it must run once per frame.
 */
#include "shell/zt_input_words.hpp"

#include <algorithm>

namespace {
std::int32_t Frames(std::int32_t fps, std::int32_t at60) {
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(static_cast<std::int64_t>(fps) * at60 / 60));
}
} // namespace

void ZT_INPUT_WORDS::Step(std::uint32_t held, std::int32_t fps) {
    Held = held;
    Pressed = held & ~Previous;
    Released = Previous & ~held;
    Previous = held;

    // Taken before Repeat is cleared: a bit reported last frame sits this one out, so a reload of
    // 1 repeats every second frame.
    const std::uint32_t candidate = held & ~Repeat;
    Repeat = 0;
    // An idle counter stays at 0 instead of running down without end.
    if (RepeatCount > 0 && --RepeatCount == 0) {
        RepeatCount = Frames(fps, 6);
        Repeat = candidate;
    }
    if (Pressed != 0) {
        RepeatCount = Frames(fps, 10);
    }
    Repeat |= Pressed;
}
