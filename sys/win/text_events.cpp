// SDL's text and composition events as character and input-method messages.
#include <SDL.h>

#include <cstring>
#include <string_view>

#include "sys/win/keymap.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win::detail {

namespace {

// Whether a composition is open (start sent, end not yet); process thread only.
bool s_composing = false;

// The code point at the front of the bytes and how many bytes it takes. A byte that starts no
// valid sequence (stray continuation, overlong form, surrogate, past U+10FFFF, cut short) stands
// for U+FFFD on its own.
std::pair<char32_t, size_t> DecodeFront(std::string_view bytes) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return {U'\uFFFD', 1};
    }
    if (bytes.size() < length) return {U'\uFFFD', 1};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {U'\uFFFD', 1};
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {U'\uFFFD', 1};
    return {cp, length};
}

void SendComposition(uint32_t windowId, const char* text, int32_t start, int32_t length) {
    const HWND window = FindWindowById(windowId);
    const std::string_view bytes = text ? std::string_view(text) : std::string_view();
    if (bytes.empty()) {
        if (s_composing) {
            s_composing = false;
            SendToProcedure(Message{window, WM_IME_ENDCOMPOSITION, 0, 0});
        }
        return;
    }
    if (!s_composing) {
        s_composing = true;
        SendToProcedure(Message{window, WM_IME_STARTCOMPOSITION, 0, 0});
    }
    const IMECOMPOSITION composition{bytes.data(), bytes.size(), start < 0 ? 0 : start, length < 0 ? 0 : length};
    SendToProcedure(Message{window, WM_IME_COMPOSITION, 0, reinterpret_cast<int64_t>(&composition)});
}

} // namespace

void TranslateTextInput(const SDL_TextInputEvent& event) {
    const HWND window = FindWindowById(event.windowID);
    // The text is NUL-terminated inside its fixed buffer; a missing terminator ends at the buffer.
    std::string_view bytes(event.text, ::strnlen(event.text, sizeof(event.text)));
    while (!bytes.empty()) {
        const auto [cp, used] = DecodeFront(bytes);
        bytes.remove_prefix(used);
        SendToProcedure(Message{window, WM_CHAR, cp, 0});
    }
}

void TranslateKeyCharacter(const SDL_KeyboardEvent& event, uint8_t virtualKey) {
    // SDL types no text for these keys; Win32 sends their control characters, repeats included,
    // unless Alt is held or the input method has them.
    if (event.type != SDL_KEYDOWN || s_composing || (event.keysym.mod & KMOD_ALT)) return;
    switch (virtualKey) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE: SendToProcedure(Message{FindWindowById(event.windowID), WM_CHAR, virtualKey, 0}); break;
    default: break;
    }
}

void ForgetComposition() { s_composing = false; }

void TranslateTextEditing(const SDL_Event& event) {
    if (event.type == SDL_TEXTEDITING_EXT) {
        SendComposition(event.editExt.windowID, event.editExt.text, event.editExt.start, event.editExt.length);
        // The long form's text is ours to free.
        SDL_free(event.editExt.text);
        return;
    }
    char text[sizeof(event.edit.text) + 1] = {};
    SDL_memcpy(text, event.edit.text, sizeof(event.edit.text));
    SendComposition(event.edit.windowID, text, event.edit.start, event.edit.length);
}

} // namespace hvn::sys::win::detail
