#pragma once
// Text input: engine holder slot 22.
#include <utility>

#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

class IHalvernTextInput {
public:
    virtual ~IHalvernTextInput() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: publishes this frame's typed characters and the input method's state.
    virtual void update() = 0;
    // From the window procedure (process thread): one typed character for the next frame.
    virtual void pushChar(char32_t ch) = 0;
    // The characters typed in this frame.
    virtual const String& getChars() const = 0;
    // The input method's composition of this frame; reading it marks it as handled.
    virtual const String& getEditingText() = 0;
    virtual void enableIME(bool enabled) = 0;
    virtual const Array<String>& getCandidates() const = 0;
    // The clause under conversion inside the composition: start and length, in code points.
    virtual std::pair<int32, int32> getEditingTextRange() const = 0;
};

} // namespace hvn
