#pragma once
// Mouse cursor: engine holder slot 27.
#include "framework/core/types.hpp"

namespace hvn {

class IHalvernCursor {
public:
    virtual ~IHalvernCursor() = default;
    virtual void init() = 0;
    // Per-frame update: positions, clipping and style. Also called once at the end of
    // CSystem::init.
    virtual void update() = 0;
    // Stores the style index and shows that cursor at once.
    virtual void applyStyleImmediately(int32 style) = 0;
};

} // namespace hvn
