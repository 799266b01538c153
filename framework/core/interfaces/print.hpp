#pragma once
// Print overlay: engine holder slot 2.
#include "framework/core/text/string.hpp"

namespace hvn {

class IHalvernPrint {
public:
    virtual ~IHalvernPrint() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Appends the text on a line of its own, wrapped to the scene width; the oldest lines go.
    virtual void write(const String& text) = 0;
    // Draws the overlay's buffered lines into the frame, before the flush.
    virtual void draw() = 0;
    virtual void clear() = 0;
    // IME editing text that nothing else read this frame; shown in a box while not empty.
    virtual void showUnhandledEditingText(const String& text) = 0;
};

} // namespace hvn
