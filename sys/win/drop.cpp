#include "sys/win/drop.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <map>
#include <mutex>

#include "sys/win/process_thread.hpp"
#include "sys/win/sdl_window.hpp"
#include "sys/win/window_internal.hpp"
#include "sys/win/x11_link.hpp"

namespace hvn::sys::win {

namespace {

using detail::X11Link;

std::mutex s_targetsMutex;
std::map<HWND, std::shared_ptr<DropTarget>> s_targets;

// The drop being gathered, per window; process thread only.
std::map<HWND, DropData> s_pending;

// A drag over a window as its XDND messages told it; process thread only.
struct Hover {
    bool refused = false; // the target's dragEnter said DROPEFFECT_NONE
    bool dropped = false; // XdndDrop came: SDL's drop events follow
    POINT pos{};
};
std::map<HWND, Hover> s_hovers;

std::shared_ptr<DropTarget> FindTarget(HWND window) {
    std::lock_guard lock(s_targetsMutex);
    const auto it = s_targets.find(window);
    return it == s_targets.end() ? nullptr : it->second;
}

// The pointer's client position when it is over the window; SDL2 gives drops no position.
POINT PointerOver(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (!sdl || SDL_GetMouseFocus() != sdl) return POINT{};
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return POINT{x, y};
}

DropOffer OfferOf(const DropData& data) { return DropOffer{!data.files.empty(), data.files.empty() && !data.texts.empty()}; }

// A drop that came without XDND messages: the whole drag in one go.
void Deliver(HWND window, const DropData& data) {
    const std::shared_ptr<DropTarget> target = FindTarget(window);
    if (!target) return;
    const uint32_t effect = target->dragEnter(OfferOf(data));
    if (effect == DROPEFFECT_NONE) {
        target->dragLeave();
        return;
    }
    const POINT client = PointerOver(window);
    target->dragOver(client);
    target->drop(data, client);
}

// The end of a drop that XDND announced: at the last position the drag had.
void DeliverHovered(HWND window, const Hover& hover, const DropData& data) {
    const std::shared_ptr<DropTarget> target = FindTarget(window);
    if (!target || hover.refused) return;
    if (data.files.empty() && data.texts.empty()) {
        target->dragLeave();
        return;
    }
    target->drop(data, hover.pos);
}

// The registered window whose X window this is; null when none.
HWND WindowOfX11(Window xwindow) {
    std::lock_guard lock(s_targetsMutex);
    for (const auto& [window, target] : s_targets) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Window* sdl = GetSDLWindow(window);
        if (sdl && SDL_GetWindowWMInfo(sdl, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 && info.info.x11.window == xwindow) {
            return window;
        }
    }
    return nullptr;
}

// The type SDL will ask the source for, chosen as SDL chooses it (the first preferred type in the
// source's order, else the first fallback); SDL turns only text/uri-list into files and only
// text/plain into text.
DropOffer OfferOfTypes(X11Link& link, const std::vector<long>& types) {
    Atom picked = None;
    for (const long type : types) {
        const auto atom = static_cast<Atom>(type);
        if (atom == link.atom("text/uri-list") || atom == link.atom("text/plain;charset=utf-8") || atom == link.atom("UTF8_STRING")) {
            picked = atom;
            break;
        }
        if (picked == None && (atom == link.atom("text/plain") || atom == link.atom("TEXT"))) picked = atom;
    }
    return DropOffer{picked == link.atom("text/uri-list"), picked == link.atom("text/plain")};
}

void OnXdndEnter(X11Link& link, HWND window, const XClientMessageEvent& message) {
    const auto source = static_cast<Window>(message.data.l[0]);
    std::vector<long> types;
    // Bit 0: more than three types, listed on the source window.
    if (message.data.l[1] & 1) {
        types = link.readLongs(source, link.atom("XdndTypeList"), XA_ATOM);
    } else {
        for (int i = 2; i < 5; ++i) {
            if (message.data.l[i] != None) types.push_back(message.data.l[i]);
        }
    }
    const std::shared_ptr<DropTarget> target = FindTarget(window);
    if (!target) return;
    Hover& hover = s_hovers[window];
    hover = Hover{};
    hover.refused = target->dragEnter(OfferOfTypes(link, types)) == DROPEFFECT_NONE;
}

void OnXdndPosition(X11Link& link, HWND window, Window xwindow, const XClientMessageEvent& message) {
    const auto found = s_hovers.find(window);
    if (found == s_hovers.end() || found->second.refused) return;
    // The pointer's root position: x in the high 16 bits, y in the low.
    const int rootX = static_cast<int>((message.data.l[2] >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(message.data.l[2] & 0xFFFF);
    int x = 0, y = 0;
    Window child = None;
    {
        X11Link::ErrorTrap trap(link);
        if (!XTranslateCoordinates(link.display(), link.root(), xwindow, rootX, rootY, &x, &y, &child)) return;
    }
    found->second.pos = POINT{x, y};
    if (const std::shared_ptr<DropTarget> target = FindTarget(window)) target->dragOver(found->second.pos);
}

// The drag left, or was dropped: a drop the target took waits for SDL's drop events, its place
// kept for them; the drag itself is over either way, also when the data never comes.
void OnXdndLeaveOrDrop(HWND window, bool drop) {
    const auto found = s_hovers.find(window);
    if (found == s_hovers.end()) return;
    if (drop && !found->second.refused) {
        found->second.dropped = true;
        if (const std::shared_ptr<DropTarget> target = FindTarget(window)) target->dragLeave();
        return;
    }
    const bool refused = found->second.refused;
    s_hovers.erase(found);
    if (refused) return;
    if (const std::shared_ptr<DropTarget> target = FindTarget(window)) target->dragLeave();
}

} // namespace

bool RegisterDragDrop(HWND window, std::shared_ptr<DropTarget> target) {
    if (!window || !target) return false;
    {
        std::lock_guard lock(s_targetsMutex);
        if (!s_targets.emplace(window, std::move(target)).second) return false;
    }
    // The XDND messages come with the window system's own events.
    RunOnProcessThread([] { detail::UseWindowSystemEvents(true); });
    return true;
}

void RevokeDragDrop(HWND window) {
    std::shared_ptr<DropTarget> released;
    {
        std::lock_guard lock(s_targetsMutex);
        const auto it = s_targets.find(window);
        if (it == s_targets.end()) return;
        released = std::move(it->second);
        s_targets.erase(it);
    }
    RunOnProcessThread([window] {
        s_hovers.erase(window);
        detail::UseWindowSystemEvents(false);
    });
}

namespace detail {

void TranslateXdnd(const SDL_Event& event) {
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (!message || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = message->msg.x11.event;
    if (x.type != ClientMessage || x.xclient.format != 32) return;
    X11Link* link = X11Link::Get();
    if (!link) return;
    const Atom type = x.xclient.message_type;
    const bool enter = type == link->atom("XdndEnter");
    const bool position = type == link->atom("XdndPosition");
    const bool leave = type == link->atom("XdndLeave");
    const bool drop = type == link->atom("XdndDrop");
    if (!enter && !position && !leave && !drop) return;
    const HWND window = WindowOfX11(x.xclient.window);
    if (!window) return;
    if (enter) {
        OnXdndEnter(*link, window, x.xclient);
    } else if (position) {
        OnXdndPosition(*link, window, x.xclient.window, x.xclient);
    } else {
        // A target takes only what SDL will deliver (the type SDL chose at the entry), so SDL's
        // drop events follow every drop it took.
        OnXdndLeaveOrDrop(window, drop);
    }
}

void TranslateDrop(const SDL_Event& event) {
    const HWND window = FindWindowById(event.drop.windowID);
    switch (event.type) {
    case SDL_DROPBEGIN: s_pending[window] = DropData{}; break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        if (event.drop.file) {
            DropData& data = s_pending[window];
            (event.type == SDL_DROPFILE ? data.files : data.texts).emplace_back(event.drop.file);
            SDL_free(event.drop.file);
        }
        break;
    case SDL_DROPCOMPLETE: {
        DropData data;
        if (const auto it = s_pending.find(window); it != s_pending.end()) {
            data = std::move(it->second);
            s_pending.erase(it);
        }
        if (!window) break;
        if (const auto hover = s_hovers.find(window); hover != s_hovers.end() && hover->second.dropped) {
            const Hover dropped = hover->second;
            s_hovers.erase(hover);
            DeliverHovered(window, dropped, data);
        } else if (!data.files.empty() || !data.texts.empty()) {
            Deliver(window, data);
        }
        break;
    }
    default: break;
    }
}

} // namespace detail

} // namespace hvn::sys::win
