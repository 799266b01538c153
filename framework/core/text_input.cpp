/*
 * Edits a string at a cursor with typed characters, and passes on the input method's composition.
 * UpdateText takes the characters from the engine's text input and leaves the editing to
 * ApplyChars, which needs no engine; the other functions require HalvernEngine::instance to be
 * set.
 */
#include "framework/core/text_input.hpp"

#include <algorithm>

#include "framework/core/engine.hpp"
#include "framework/core/engine_interfaces.hpp"

namespace hvn::TextInput {

size_t UpdateText(String& text, size_t cursorPos, uint32 mode) {
    return ApplyChars(text, cursorPos, HalvernEngine::instance->getTextInput()->getChars(), mode);
}

size_t ApplyChars(String& text, size_t cursorPos, StringView chars, uint32 mode) {
    if (chars.empty()) return cursorPos;
    size_t pos = std::min(cursorPos, text.size());
    // Inserts at the old cursor, then moves past it. The iterator is rebuilt each time because an
    // insertion may reallocate.
    const auto insert = [&](char32_t c) { text.insert(text.begin() + static_cast<std::ptrdiff_t>(pos++), c); };
    for (const char32_t c : chars) {
        switch (c) {
        case U'\r':
            if (mode & TextInputMode::AllowEnter) insert(U'\n');
            break;
        case U'\b':
            // Steps back first: in abc with the cursor at 2, b goes and the cursor becomes 1.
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

} // namespace hvn::TextInput
