#include "sys/win/clipboard.hpp"

#include <SDL.h>

#include <atomic>

#include "sys/win/process_thread.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win {

namespace {

std::atomic<uint32_t> s_sequence{1};

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

} // namespace

void detail::NoteClipboardUpdate() { ++s_sequence; }

uint32_t GetClipboardSequenceNumber() { return s_sequence.load(); }

bool IsClipboardTextAvailable() {
    bool available = false;
    RunOnProcessThread([&] { available = VideoRunning() && SDL_HasClipboardText() == SDL_TRUE; });
    return available;
}

bool GetClipboardText(std::string& utf8) {
    bool opened = false;
    utf8.clear();
    RunOnProcessThread([&] {
        if (!VideoRunning()) return;
        opened = true;
        // SDL answers an empty text, never null, when the clipboard holds none.
        if (char* text = SDL_GetClipboardText()) {
            utf8 = text;
            SDL_free(text);
        }
    });
    return opened;
}

bool SetClipboardText(std::string_view utf8) {
    bool written = false;
    const std::string text(utf8.substr(0, utf8.find('\0')));
    RunOnProcessThread([&] {
        if (!VideoRunning()) return;
        written = SDL_SetClipboardText(text.c_str()) == 0;
        if (written) ++s_sequence;
    });
    return written;
}

bool EmptyClipboard() { return SetClipboardText({}); }

} // namespace hvn::sys::win
