#pragma once
// ZT_ANIM: the sprite-animation state of a runtime object. A negative pattern code -1-n plays
// animation n of the object's sprite; a positive code is a fixed pattern number.
#include <cstdint>

class QD_SPRITE;
struct QD_SPRITE_ANIM;

struct ZT_ANIM {
    const QD_SPRITE_ANIM* anim = nullptr; // in use; null when none
    std::int32_t lastCode = 0;            // the last pattern code seen
    std::int32_t frame = 0;
    std::int32_t framesLeft = 0; // updates left on the current frame

    // One update: writes the pattern number to show into pattern (the code itself unless an
    // animation plays) and returns whether the animation moved to another frame. The step that
    // selects an animation already counts, so its first frame lasts one update less.
    bool Step(const QD_SPRITE* sprite, std::int32_t code, std::int32_t& pattern);
};
