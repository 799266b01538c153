#include "sys/win/clipboard.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <memory>

#include "sys/win/process_thread.hpp"
#include "sys/win/window_internal.hpp"
#include "sys/win/x11_link.hpp"

namespace hvn::sys::win {

namespace {

using detail::X11Link;

std::atomic<uint32_t> s_sequence{1};

// On X11 every change of the clipboard's owner is watched on our own connection (SDL tells only
// when the clipboard is taken from us). Changes that make one of our windows the owner are our
// own writes, already counted. Process thread only.
class OwnerWatch final : public X11Link::Client {
public:
    // Starts watching once SDL video runs on X11; the link, or null.
    X11Link* start() {
        if (m_link) return m_link;
        X11Link* link = X11Link::Get();
        if (!link) return nullptr;
        m_link = link;
        m_clipboard = link->atom("CLIPBOARD");
        if (link->xfixesEventBase() >= 0) {
            X11Link::ErrorTrap trap(*link);
            XFixesSelectSelectionInput(link->display(), link->root(), m_clipboard, XFixesSetSelectionOwnerNotifyMask);
            m_watching = true;
        }
        link->addClient(this);
        return link;
    }

    // Whether every owner change is seen here (SDL's own reports are then not needed).
    bool watching() const { return m_watching; }
    Atom clipboard() const { return m_clipboard; }

    void onEvent(const XEvent& event) override {
        if (!m_watching || event.type != m_link->xfixesEventBase() + XFixesSelectionNotify) return;
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notify.selection != m_clipboard) return;
        if (notify.owner == None || (notify.owner != m_sdlOwner && notify.owner != m_link->window())) ++s_sequence;
    }

    // After SDL wrote the text: its window owns the clipboard now.
    void noteTextWrite() {
        if (!m_link) return;
        // SDL's request must reach the server before the owner is asked for: asking SDL about the
        // clipboard makes a round trip on its own connection (pumping events need not flush it).
        SDL_HasClipboardText();
        m_sdlOwner = m_link->owner(m_clipboard);
    }

    // Whether SDL holds the clipboard: it answers requests only when its events are pumped, on
    // the very thread that would be waiting for the answer.
    bool sdlOwns() { return m_sdlOwner != None && m_link->owner(m_clipboard) == m_sdlOwner; }

private:
    X11Link* m_link = nullptr;
    Atom m_clipboard = None;
    Window m_sdlOwner = None;
    bool m_watching = false;
};

OwnerWatch s_watch;

// When our own link window holds the clipboard (an image or a file list we put there), its text
// comes from our offer: SDL would ask the server, wait for an answer that only the next pump
// gives, and then take the clipboard with empty text. Process thread only.
bool OwnOfferText(std::string* utf8) {
    X11Link* link = s_watch.start();
    if (!link || !link->owns(s_watch.clipboard())) return false;
    std::string text;
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/plain"}) {
        if (link->read(s_watch.clipboard(), link->atom(target), text)) break;
    }
    if (utf8) *utf8 = std::move(text);
    return true;
}

} // namespace

void detail::NoteClipboardUpdate() {
    if (!s_watch.watching()) ++s_sequence;
}

uint32_t GetClipboardSequenceNumber() {
    RunOnProcessThread([] { detail::ServeX11Link(); });
    return s_sequence.load();
}

bool IsClipboardTextAvailable() {
    bool available = false;
    RunOnProcessThread([&] {
        if (!detail::VideoRunning()) return;
        std::string own;
        if (OwnOfferText(&own)) {
            available = !own.empty();
            return;
        }
        available = SDL_HasClipboardText() == SDL_TRUE;
    });
    return available;
}

bool GetClipboardText(std::string& utf8) {
    bool opened = false;
    utf8.clear();
    RunOnProcessThread([&] {
        if (!detail::VideoRunning()) return;
        s_watch.start();
        opened = true;
        if (OwnOfferText(&utf8)) return;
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
        s_watch.noteTextWrite();
        ++s_sequence;
    });
    return written;
}

bool EmptyClipboard() { return SetClipboardText({}); }

bool GetClipboardData(std::string_view format, std::string& bytes) {
    bool found = false;
    bytes.clear();
    RunOnProcessThread([&] {
        X11Link* link = s_watch.start();
        if (!link || s_watch.sdlOwns()) return;
        found = link->read(s_watch.clipboard(), link->atom(std::string(format).c_str()), bytes);
    });
    return found;
}

bool SetClipboardData(std::string_view format, std::string bytes) {
    bool written = false;
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    RunOnProcessThread([&] {
        X11Link* link = s_watch.start();
        if (!link) return;
        written = link->offer(s_watch.clipboard(), X11Link::Offer{{link->atom(std::string(format).c_str()), shared}});
        if (written) ++s_sequence;
    });
    return written;
}

void StartClipboardWatch() {
    RunOnProcessThread([] { s_watch.start(); });
}

} // namespace hvn::sys::win
