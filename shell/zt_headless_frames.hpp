#pragma once
// How many frames a run without a display plays before it ends by itself through its shutdown:
// 120 (about two seconds), or HALVERN_HEADLESS_FRAMES when it names a count (a check run by a
// script that needs only the start and the end: a few frames instead of two seconds of them).
#include <cstdint>
#include <string>

inline constexpr std::int32_t ZT_HEADLESS_FRAMES = 120;

struct ZT_HEADLESS_FRAMES_CHOICE {
    std::int32_t frames = ZT_HEADLESS_FRAMES;
    std::string warning; // why the value given was not taken; empty when it was, or none was given
};

// value: HALVERN_HEADLESS_FRAMES, null when it is not set. A whole number from 1 to 2147483647 is
// taken; anything else leaves the 120 frames, with a warning that names the value.
ZT_HEADLESS_FRAMES_CHOICE ZT_ChooseHeadlessFrames(const char* value);
