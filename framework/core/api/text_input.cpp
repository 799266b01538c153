/*
 * Edits a string with the characters typed in the frame and tells the platform where the input
 * method's windows belong. UpdateText fetches the characters from the engine and leaves the
 * editing to ApplyChars, which needs no engine and can be driven with given input. The composition
 * text and its target range are read straight from the text-input subsystem.
 */
#include "framework/core/api/text_input.hpp"

#include <algorithm>

#include "framework/core/api/scene.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "sys/win/input_method.hpp"

namespace hvn::TextInput {

size_t UpdateText(String& text, size_t cursorPos, uint32 mode) {
    return ApplyChars(text, cursorPos, HalvernEngine::instance->getTextInput()->getChars(), mode);
}

size_t ApplyChars(String& text, size_t cursorPos, StringView chars, uint32 mode) {
    // With nothing typed the cursor returns unclamped: 9 in a text of 3 stays 9, while any
    // character first brings it to 3.
    if (chars.empty()) return cursorPos;
    size_t pos = std::min(cursorPos, text.size());
    // Inserts at the old cursor, then steps past the new character. With backspace allowed, "ab"
    // at cursor 1 given x and a backspace becomes "axb" at 2, then "ab" at 1 again.
    const auto insert = [&](char32_t c) { text.insert(text.begin() + static_cast<std::ptrdiff_t>(pos++), c); };
    for (const char32_t c : chars) {
        switch (c) {
        case U'\r':
            if (mode & TextInputMode::AllowEnter) insert(U'\n');
            break;
        case U'\b':
            if ((mode & TextInputMode::AllowBackSpace) && pos > 0) text.erase(--pos, 1);
            break;
        case U'\t':
            if (mode & TextInputMode::AllowTab) insert(U'\t');
            break;
        case 0x7F:
            if ((mode & TextInputMode::AllowDelete) && pos < text.size()) text.erase(pos, 1);
            break;
        default:
            if (c >= 32 && !(c >= 0x7F && c <= 0x9F)) insert(c);
            break;
        }
    }
    return pos;
}

String GetEditingText() { return HalvernEngine::instance->getTextInput()->getEditingText(); }

std::pair<int32, int32> GetEditingTarget() { return HalvernEngine::instance->getTextInput()->getEditingTextRange(); }

void detail::PlaceInputMethodWindows(const RectF& sceneRect) {
    // Scene to client: the inverse of Scene::ClientToScene.
    double scale = 1.0, x = 0.0, y = 0.0;
    const HalvernEngine* engine = HalvernEngine::instance;
    // Without a window or renderer, and under ResizeFill, scale 1 and offset 0 leave the
    // coordinates unchanged.
    if (engine && engine->getWindow() && engine->getRenderer2D() && Scene::GetScaleMode() != ScaleMode::ResizeFill) {
        const LetterboxComposition fit = engine->getRenderer2D()->getLetterboxComposition();
        scale = fit.scale;
        x = fit.x;
        y = fit.y;
    }
    // The clamp keeps large values inside int32 before the cast, which would otherwise be
    // undefined.
    const auto client = [](double v) { return static_cast<int32>(std::clamp(v, -1e9, 1e9)); };
    // The platform wants edges, so the size is added before scaling: x 50 and w 20 at scale 2 and
    // offset 100 give 200 to 240.
    sys::win::SetInputMethodArea(sys::win::RECT{client(x + sceneRect.x * scale), client(y + sceneRect.y * scale),
                                                client(x + (sceneRect.x + sceneRect.w) * scale),
                                                client(y + (sceneRect.y + sceneRect.h) * scale)});
}

} // namespace hvn::TextInput
