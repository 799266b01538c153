#include "sys/win/clipboard.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "sys/win/process_thread.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win {

namespace {

std::atomic<uint32_t> s_sequence{1};

// On X11 every change of the clipboard's owner is watched on a connection of our own (SDL tells
// only when the clipboard is taken from us). Changes that make our own window the owner are our
// own writes, already counted.
class OwnerWatch {
public:
    ~OwnerWatch() {
        if (m_display) XCloseDisplay(m_display);
    }

    // Starts watching once SDL video runs on X11. Process thread.
    void start() {
        std::lock_guard lock(m_mutex);
        if (m_tried || !detail::VideoRunning()) return;
        m_tried = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0) return;
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return;
        int errorBase = 0;
        if (!XFixesQueryExtension(m_display, &m_eventBase, &errorBase)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
            return;
        }
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        XFixesSelectSelectionInput(m_display, DefaultRootWindow(m_display), m_clipboard, XFixesSetSelectionOwnerNotifyMask);
        XFlush(m_display);
    }

    // Counts the owner changes that arrived since the last call.
    void drain() {
        std::lock_guard lock(m_mutex);
        if (!m_display) return;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != m_eventBase + XFixesSelectionNotify) continue;
            const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
            if (notify.owner == None || notify.owner != m_ours) ++s_sequence;
        }
    }

    // After our own write: our window owns the clipboard now. Process thread.
    void noteOwnWrite() {
        std::lock_guard lock(m_mutex);
        if (!m_display) return;
        // SDL's request must reach the server before the owner is asked for: asking SDL about the
        // clipboard makes a round trip on its own connection (pumping events need not flush it).
        SDL_HasClipboardText();
        m_ours = XGetSelectionOwner(m_display, m_clipboard);
    }

private:
    std::mutex m_mutex;
    bool m_tried = false;
    Display* m_display = nullptr;
    int m_eventBase = 0;
    Atom m_clipboard = None;
    Window m_ours = None;
};

OwnerWatch s_watch;

} // namespace

void detail::NoteClipboardUpdate() { ++s_sequence; }

uint32_t GetClipboardSequenceNumber() {
    s_watch.drain();
    return s_sequence.load();
}

bool IsClipboardTextAvailable() {
    bool available = false;
    RunOnProcessThread([&] { available = detail::VideoRunning() && SDL_HasClipboardText() == SDL_TRUE; });
    return available;
}

bool GetClipboardText(std::string& utf8) {
    bool opened = false;
    utf8.clear();
    RunOnProcessThread([&] {
        if (!detail::VideoRunning()) return;
        s_watch.start();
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
        if (!detail::VideoRunning()) return;
        s_watch.start();
        written = SDL_SetClipboardText(text.c_str()) == 0;
        if (!written) return;
        s_watch.noteOwnWrite();
        ++s_sequence;
    });
    return written;
}

bool EmptyClipboard() { return SetClipboardText({}); }

void StartClipboardWatch() {
    RunOnProcessThread([] { s_watch.start(); });
}

} // namespace hvn::sys::win
