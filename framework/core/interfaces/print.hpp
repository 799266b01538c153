#pragma once
// Print overlay: engine holder slot 2.
#include "framework/core/string.hpp"

namespace hvn {

class IHalvernPrint {
public:
    virtual ~IHalvernPrint() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Draws the overlay's buffered lines into the frame, before the flush.
    virtual void draw() = 0;
    // The input method's composition that no caller read in the last frame, to be shown at the
    // next draw; an empty text shows none.
    virtual void showUnhandledEditingText(const String& text) { (void)text; }
};

} // namespace hvn
