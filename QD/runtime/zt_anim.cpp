#include "QD/runtime/zt_anim.hpp"

#include "QD/qd_sprite.hpp"

bool ZT_ANIM::Step(const QD_SPRITE* sprite, std::int32_t code, std::int32_t& pattern) {
    pattern = code;
    if (code >= 0 || sprite == nullptr) {
        lastCode = 0;
        return false;
    }
    if (code != lastCode) {
        lastCode = code;
        const std::int64_t index = -1 - static_cast<std::int64_t>(code);
        anim = index < static_cast<std::int64_t>(sprite->animations.size())
                   ? &sprite->animations[static_cast<std::size_t>(index)]
                   : nullptr;
        frame = 0;
        framesLeft = anim != nullptr && !anim->frames.empty() ? anim->frames[0].COUNT : 0;
    }
    if (anim == nullptr || anim->frames.empty()) {
        // No such animation: the code itself stays the output, as for an empty one.
        return false;
    }
    const std::int32_t frames = static_cast<std::int32_t>(anim->frames.size());
    bool changed = false;
    // Counted down only while above 1, so that a COUNT of INT32_MIN from the data cannot wrap: any
    // count of 1 or less ends its frame after one update, as it always did.
    if (framesLeft <= 1) {
        ++frame;
        changed = true;
        if (frame >= frames) {
            if (anim->LOOP == 0) {
                frame = 0;
            } else {
                // Loop mode 1 holds the last frame; other modes would step past the end, which is
                // never read: they hold it too.
                frame = frames - 1;
                changed = false;
            }
        }
        framesLeft = anim->frames[static_cast<std::size_t>(frame)].COUNT;
    } else {
        --framesLeft;
    }
    pattern = anim->frames[static_cast<std::size_t>(frame)].PTNNO;
    return changed;
}
