#pragma once
// The button word and one set of input words (held, edges, auto-repeat) built from it per frame.
#include <cstdint>

// Bits 0-15 the configured buttons; then the directions.
enum ZT_BUTTON_BIT : std::uint32_t {
    ZT_BIT_UP = 1u << 16,
    ZT_BIT_DOWN = 1u << 17,
    ZT_BIT_LEFT = 1u << 18,
    ZT_BIT_RIGHT = 1u << 19,
    ZT_BIT_UP2 = 1u << 20, // right stick
    ZT_BIT_DOWN2 = 1u << 21,
    ZT_BIT_LEFT2 = 1u << 22,
    ZT_BIT_RIGHT2 = 1u << 23,
};

struct ZT_INPUT_WORDS {
    std::uint32_t Held = 0;
    std::uint32_t Pressed = 0;  // held now, not last frame
    std::uint32_t Released = 0; // held last frame, not now
    std::uint32_t Repeat = 0;   // pressed, plus everything held on an auto-repeat frame
    std::int32_t RepeatCount = 0; // frames to the next auto-repeat; 0 when none is due
    std::uint32_t Previous = 0;

    // Takes this frame's held word. One counter serves all bits: a press reloads it with
    // fps x 10 / 60 frames, each repeat with fps x 6 / 60 (at least 1 each).
    void Step(std::uint32_t held, std::int32_t fps);
};
