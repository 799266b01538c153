/*
 * Parses the given text as a whole decimal number and falls back to the default count with a
 * warning when it does not fit.
 */
#include "shell/zt_headless_frames.hpp"

#include <charconv>
#include <cstring>
#include <system_error>

ZT_HEADLESS_FRAMES_CHOICE ZT_ChooseHeadlessFrames(const char* value) {
    ZT_HEADLESS_FRAMES_CHOICE choice;
    if (value == nullptr) {
        return choice;
    }
    const char* end = value + std::strlen(value);
    std::int32_t frames = 0;
    const auto [stop, error] = std::from_chars(value, end, frames);
    // "12x" parses but stops before the end, "0" fails the last test, and "" or "2147483648" sets
    // an error.
    if (error == std::errc() && stop == end && frames > 0) {
        choice.frames = frames;
    } else {
        choice.warning = "HALVERN_HEADLESS_FRAMES=" + std::string(value) +
                         " is not a number of frames (a whole number from 1 to 2147483647): " +
                         std::to_string(ZT_HEADLESS_FRAMES) + " are played";
    }
    return choice;
}
