/*
 * Holds a connection of its own to the X server and plays the other party to a window: it sends
 * and answers drag-and-drop messages, feeds input through XTest and sets a window manager's
 * properties on the root. Nothing is answered in the background. Events wait on the connection
 * until serve() runs, which hands out the offered bytes, stores replies to the source for
 * takeMessage() and records the target side in m_log. A drag as the source therefore goes enter,
 * position, drop, with serve() called in between while the receiving client handles its own
 * events.
 */
#include "tests/framework/platform/x11_peer.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <deque>
#include <map>

namespace hvn::test {

unsigned long X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own to know the layout of the struct, so it has to be
    // filled in before the query.
    SDL_VERSION(&info.version);
    // The union in the info holds an X11 window only when the subsystem says so; under another
    // video driver the result is 0.
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// Keeps the Xlib types out of the header. The window ids are 0 until the window is created.
struct X11Peer::Impl {
    Display* display = nullptr;
    ::Window root = 0;
    ::Window source = 0;
    ::Window target = 0;
    // Set by showTarget and read at each XdndPosition that serve() answers.
    bool accept = true;
    // The offer has to outlive enter(): the receiving client asks for the bytes later, and serve()
    // answers from here.
    std::string offeredType;
    std::string offeredBytes;
    // Messages addressed to the source, oldest first: serve() appends and takeMessage() removes.
    std::deque<XClientMessageEvent> messages;
    ::Window dragSource = 0; // of the drag over our target
    std::vector<int> borrowedKeys; // key codes given keysyms, emptied again at the end
    ::Window checkWindow = 0;      // named on the root as a window manager's

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    // Format 32 means five C longs to Xlib, also where a long has 64 bits.
    void send(::Window to, const char* type, long l0, long l1, long l2, long l3, long l4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = to;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        const long data[5] = {l0, l1, l2, l3, l4};
        for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
        // With an empty event mask the server delivers to the client that created the window,
        // whatever events that client selected.
        XSendEvent(display, to, False, NoEventMask, &event);
        XSync(display, False);
    }
};

// Without a display the constructor stops here with null ids. ok() must be true before the methods
// that talk to the server are called, as they pass the display straight to Xlib.
X11Peer::X11Peer() : m_impl(std::make_unique<Impl>()) {
    Impl& p = *m_impl;
    p.display = XOpenDisplay(nullptr);
    if (!p.display) return;
    p.root = DefaultRootWindow(p.display);
    // Never mapped: it serves as the address for replies and as the owner of the drag selection.
    p.source = XCreateSimpleWindow(p.display, p.root, 0, 0, 1, 1, 0, 0, 0);
}

// Root properties and the keyboard mapping belong to the server and outlive the connection, so
// both are put back before it closes. The windows go with the connection.
X11Peer::~X11Peer() {
    if (!m_impl->display) return;
    withdrawWindowManager();
    for (const int code : m_impl->borrowedKeys) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(m_impl->display, code, 1, &none, 1);
    }
    XCloseDisplay(m_impl->display);
}

bool X11Peer::ok() const { return m_impl->display != nullptr; }

std::pair<int, int> X11Peer::rootOf(unsigned long window, int x, int y) {
    int rx = 0, ry = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_impl->display, window, m_impl->root, x, y, &rx, &ry, &child);
    return {rx, ry};
}

// Takes the drag selection before announcing the drag, so that a target that asks for data finds
// an owner.
void X11Peer::enter(unsigned long target, const std::string& type, const std::string& bytes,
                    const std::vector<std::string>& before) {
    Impl& p = *m_impl;
    p.offeredType = type;
    p.offeredBytes = bytes;
    XSetSelectionOwner(p.display, p.atom("XdndSelection"), p.source, CurrentTime);
    // The message holds three types; more would be listed on the source window.
    long types[3] = {};
    std::size_t n = 0;
    // Stops at two so that a slot is left for the type with data. With two types ahead, that type
    // lands in types[2]; with none, in types[0], and the zeros after it mean no type.
    for (; n < before.size() && n < 2; ++n) types[n] = static_cast<long>(p.atom(before[n].c_str()));
    types[n] = static_cast<long>(p.atom(type.c_str()));
    // The top byte of the second word is the protocol version, 5. Its lowest bit stays 0, which
    // says that there are no types beyond the three sent here.
    p.send(target, "XdndEnter", static_cast<long>(p.source), 5L << 24, types[0], types[1], types[2]);
}

void X11Peer::position(unsigned long target, int rootX, int rootY) {
    Impl& p = *m_impl;
    // Both coordinates share one word, x in the upper half: (300, 200) becomes 300 * 65536 + 200 =
    // 19661000. They must not be negative, as the sign bits of y would overwrite x.
    p.send(target, "XdndPosition", static_cast<long>(p.source), 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
           static_cast<long>(p.atom("XdndActionCopy")));
}

void X11Peer::leave(unsigned long target) { m_impl->send(target, "XdndLeave", static_cast<long>(m_impl->source), 0, 0, 0, 0); }

// Starts the transfer and no more: the target then requests the selection, and serve() has to run
// for it to get the bytes and for its XdndFinished to be stored.
void X11Peer::drop(unsigned long target) { m_impl->send(target, "XdndDrop", static_cast<long>(m_impl->source), 0, CurrentTime, 0, 0); }

// Looks through what serve() has already stored and does not read the connection itself. Messages
// of other types keep their place.
std::optional<std::array<long, 5>> X11Peer::takeMessage(const std::string& type) {
    Impl& p = *m_impl;
    const Atom wanted = p.atom(type.c_str());
    for (auto it = p.messages.begin(); it != p.messages.end(); ++it) {
        if (it->message_type != wanted) continue;
        std::array<long, 5> data{};
        for (int i = 0; i < 5; ++i) data[i] = it->data.l[i];
        p.messages.erase(it);
        return data;
    }
    return std::nullopt;
}

bool X11Peer::showTarget(int x, int y, int width, int height, bool accept) {
    Impl& p = *m_impl;
    p.accept = accept;
    XSetWindowAttributes attributes{};
    // Override-redirect keeps a window manager from framing or moving the window, so it appears
    // exactly at (x, y).
    attributes.override_redirect = True;
    attributes.event_mask = PropertyChangeMask;
    p.target = XCreateWindow(p.display, p.root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    const long version = 5;
    // Set before the window is mapped, so that a drag source never sees it on the screen without
    // the mark that it takes drops.
    XChangeProperty(p.display, p.target, p.atom("XdndAware"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
    XMapRaised(p.display, p.target);
    XSync(p.display, False);
    XWindowAttributes state{};
    return XGetWindowAttributes(p.display, p.target, &state) && state.map_state == IsViewable;
}

void X11Peer::movePointer(int x, int y) {
    // Screen -1 stands for the screen the pointer is on; the coordinates are absolute.
    XTestFakeMotionEvent(m_impl->display, -1, x, y, CurrentTime);
    XSync(m_impl->display, False);
}

void X11Peer::button(unsigned button, bool down) {
    XTestFakeButtonEvent(m_impl->display, button, down ? True : False, CurrentTime);
    XSync(m_impl->display, False);
}

void X11Peer::key(const char* keysym, bool down) {
    // The key alone is pressed, without modifiers: for a symbol that needs Shift, the caller holds
    // Shift down itself.
    const KeyCode code = XKeysymToKeycode(m_impl->display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(m_impl->display, code, down ? True : False, CurrentTime);
    XSync(m_impl->display, False);
}

void X11Peer::typeKeysym(unsigned long keysym) {
    Display* display = m_impl->display;
    KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) {
        int low = 0, high = 0, perCode = 0;
        XDisplayKeycodes(display, &low, &high);
        // The range of key codes includes both ends, hence the + 1. The result is one flat table
        // with perCode symbols for each code, so code k starts at (k - low) * perCode.
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
        for (int k = high; k >= low && code == 0; --k) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i) empty = empty && map[(k - low) * perCode + i] == NoSymbol;
            if (empty) code = static_cast<KeyCode>(k);
        }
        XFree(map);
        // With no unused key code left, nothing is typed.
        if (code == 0) return;
        // The same symbol with and without Shift, so a held Shift does not change what is typed.
        KeySym symbols[2] = {keysym, keysym};
        XChangeKeyboardMapping(display, code, 2, symbols, 1);
        m_impl->borrowedKeys.push_back(code);
        // The new mapping is in place at the server before the key is pressed.
        XSync(display, False);
    }
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void X11Peer::focus(unsigned long window) {
    // The window must be viewable, or the server answers with an error.
    XSetInputFocus(m_impl->display, window, RevertToParent, CurrentTime);
    XSync(m_impl->display, False);
}

unsigned long X11Peer::focused() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_impl->display, &focus, &revert);
    return focus;
}

std::array<int, 4> X11Peer::placeOf(unsigned long window) {
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(m_impl->display, window, &root, &x, &y, &width, &height, &border, &depth)) return {};
    // XGetGeometry measures from the parent, which may be a window manager's frame, so x and y are
    // replaced by the window's origin on the root.
    XTranslateCoordinates(m_impl->display, window, m_impl->root, 0, 0, &x, &y, &child);
    return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

std::pair<int, int> X11Peer::screenSize() {
    const int screen = DefaultScreen(m_impl->display);
    return {DisplayWidth(m_impl->display, screen), DisplayHeight(m_impl->display, screen)};
}

void X11Peer::claimWindowManager(bool alive) {
    Impl& p = *m_impl;
    const ::Window check = XCreateSimpleWindow(p.display, p.root, -10, -10, 1, 1, 0, 0, 0);
    const long named = static_cast<long>(check);
    // The window names itself and the root names the window. A client can thus tell a living
    // manager from a leftover: a stale root entry leads to no window that names itself.
    for (const ::Window on : {check, p.root})
        XChangeProperty(p.display, on, p.atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&named), 1);
    if (alive) p.checkWindow = check;
    else XDestroyWindow(p.display, check);
    XSync(p.display, False);
}

// The name goes before the window, so the root does not point to a destroyed one in between. With
// nothing claimed, checkWindow is 0 and no window is destroyed.
void X11Peer::withdrawWindowManager() {
    Impl& p = *m_impl;
    XDeleteProperty(p.display, p.root, p.atom("_NET_SUPPORTING_WM_CHECK"));
    if (p.checkWindow) XDestroyWindow(p.display, std::exchange(p.checkWindow, 0));
    XSync(p.display, False);
}

void X11Peer::serve() {
    Impl& p = *m_impl;
    // XPending also sends what is buffered and does not wait, so the loop ends once the queue is
    // empty.
    while (XPending(p.display) > 0) {
        XEvent event;
        XNextEvent(p.display, &event);
        if (event.type == SelectionRequest && event.xselectionrequest.owner == p.source) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // Property 0 is a refusal. It stands unless the request is for the offered type, so
            // types announced ahead of it are refused.
            reply.xselection.property = 0;
            if (request.target == p.atom(p.offeredType.c_str())) {
                // The bytes must be on the requestor's window before the notification goes out, as
                // that is its signal to read them.
                XChangeProperty(p.display, request.requestor, request.property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(p.offeredBytes.data()), static_cast<int>(p.offeredBytes.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(p.display, request.requestor, False, NoEventMask, &reply);
            XSync(p.display, False);
        } else if (event.type == ClientMessage && event.xclient.window == p.source) {
            p.messages.push_back(event.xclient);
        } else if (event.type == ClientMessage && event.xclient.window == p.target) {
            const XClientMessageEvent& message = event.xclient;
            const auto source = static_cast<::Window>(message.data.l[0]);
            if (message.message_type == p.atom("XdndEnter")) {
                m_log.entered = true;
                // Remembered for XdndFinished, which is sent from the SelectionNotify branch,
                // where the event does not name the drag's source.
                p.dragSource = source;
            } else if (message.message_type == p.atom("XdndPosition")) {
                const long xy = message.data.l[2];
                // Undoes the packing of position(): 19661000 gives 300 and 200.
                m_log.positions.emplace_back(static_cast<int>((xy >> 16) & 0xFFFF), static_cast<int>(xy & 0xFFFF));
                p.send(source, "XdndStatus", static_cast<long>(p.target), p.accept ? 1 : 0, 0, 0,
                       p.accept ? static_cast<long>(p.atom("XdndActionCopy")) : 0);
            } else if (message.message_type == p.atom("XdndLeave")) {
                m_log.left = true;
            } else if (message.message_type == p.atom("XdndDrop")) {
                // Only asks for the file list. The answer comes as a SelectionNotify event,
                // handled further down in this or a later call.
                XConvertSelection(p.display, p.atom("XdndSelection"), p.atom("text/uri-list"), p.atom("PEER_DROP"), p.target,
                                  static_cast<::Time>(message.data.l[2]));
                XSync(p.display, False);
            }
        } else if (event.type == SelectionNotify && event.xselection.requestor == p.target) {
            // Property 0 means that the source gave no data; nothing is read then.
            if (event.xselection.property != 0) {
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                // The length counts units of four bytes, so up to 262144 bytes are read. True
                // deletes the property once it has been read to its end.
                if (XGetWindowProperty(p.display, p.target, event.xselection.property, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                                       &count, &after, &data) == Success && data) {
                    m_log.dropped.assign(reinterpret_cast<const char*>(data), count);
                    XFree(data);
                }
            }
            // Success is judged by the bytes received: an empty list reports 0 and no action.
            p.send(p.dragSource, "XdndFinished", static_cast<long>(p.target), m_log.dropped.empty() ? 0 : 1,
                   m_log.dropped.empty() ? 0 : static_cast<long>(p.atom("XdndActionCopy")), 0, 0);
            m_log.finished = true;
        }
    }
}

} // namespace hvn::test

// Batched with sources that include GoogleTest after this one: Xlib's macros would take its names.
#undef None
#undef Bool
