// Dragging files out of the program: the source side of the X drag-and-drop protocol (XDND,
// versions 3 to 5) on our own X11 connection. The pointer is grabbed on the root window and the
// drag is stepped at every pass of the process thread's pump.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sys/win/drop.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/process_thread.hpp"
#include "sys/win/sdl_window.hpp"
#include "sys/win/uri_list.hpp"
#include "sys/win/window_internal.hpp"
#include "sys/win/x11_link.hpp"

namespace hvn::sys::win {

namespace {

using detail::X11Link;
using Clock = std::chrono::steady_clock;

// A target must answer a position within this time, and finish a drop within FinishTime.
constexpr auto StatusTime = std::chrono::seconds(1);
constexpr auto FinishTime = std::chrono::seconds(5);
constexpr long OurVersion = 5;

class DragSource final : public X11Link::Client {
public:
    DragSource(X11Link& link, std::string uriList) : m_link(link), m_uriList(std::move(uriList)) {}

    // Takes the pointer and offers the list. Process thread.
    bool start() {
        releaseSdlGrab();
        X11Link::ErrorTrap trap(m_link);
        Display* display = m_link.display();
        constexpr unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        // Another program's grab may be ending just now: a few tries, 100 ms at most.
        bool grabbed = false;
        for (int i = 0; i < 20 && !grabbed; ++i) {
            grabbed = XGrabPointer(display, m_link.root(), False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
                      GrabSuccess;
            if (!grabbed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!grabbed) return false;
        // Without the keyboard Escape cannot cancel, but the drag still works.
        XGrabKeyboard(display, m_link.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        auto list = std::make_shared<const std::string>(m_uriList);
        if (!m_link.offer(m_link.atom("XdndSelection"), X11Link::Offer{{m_link.atom("text/uri-list"), list}})) {
            ungrab();
            return false;
        }
        return true;
    }

    bool done() {
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    // Waits up to the time for the end of the drag.
    bool waitDone(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_ended.wait_for(lock, timeout, [this] { return m_done; });
    }
    DragResult result() const { return m_result; }
    uint32_t effect() const { return m_effect; }

    void onEvent(const XEvent& event) override {
        if (m_state == State::Done) return;
        if (event.type == KeyPress) {
            XKeyEvent key = event.xkey;
            if (XLookupKeysym(&key, 0) == XK_Escape) m_escape = true;
            return;
        }
        if (event.type != ClientMessage || event.xclient.window != m_link.window() || m_target == None ||
            static_cast<Window>(event.xclient.data.l[0]) != m_target) {
            return;
        }
        const XClientMessageEvent& message = event.xclient;
        if (message.message_type == m_link.atom("XdndStatus")) {
            m_statusPending = false;
            m_accepted = (message.data.l[1] & 1) != 0;
            // Before version 2 every accepted drop is a copy.
            m_action = m_version >= 2 ? static_cast<Atom>(message.data.l[4]) : m_link.atom("XdndActionCopy");
        } else if (message.message_type == m_link.atom("XdndFinished") && m_state == State::Dropped) {
            bool accepted = true;
            if (m_version >= 5) {
                accepted = (message.data.l[1] & 1) != 0;
                m_action = static_cast<Atom>(message.data.l[2]);
            }
            finish(accepted ? DragResult::Dropped : DragResult::Cancelled);
        }
    }

    void onPass() override {
        const auto now = Clock::now();
        switch (m_state) {
        case State::Dragging: drag(now); break;
        case State::Releasing:
            // The last position is still unanswered: its answer decides.
            if (!m_statusPending) {
                release(now);
            } else if (now > m_deadline) {
                leave();
                finish(DragResult::Cancelled);
            }
            break;
        case State::Dropped:
            // A target that never says it finished took the drop as its last answer said.
            if (now > m_deadline) finish(DragResult::Dropped);
            break;
        case State::Done: break;
        }
    }

private:
    enum class State { Dragging, Releasing, Dropped, Done };

    // SDL's window holds the pointer while a button pressed on it is down; a grab of our own
    // needs it released.
    static void releaseSdlGrab() {
        SDL_Window* window = GetSDLWindow(detail::AnyWindow());
        if (!window) return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
        XUngrabPointer(info.info.x11.display, CurrentTime);
        // Done before our own grab is asked for on the other connection.
        XSync(info.info.x11.display, False);
    }

    void drag(Clock::time_point now) {
        if (m_escape) {
            leave();
            finish(DragResult::Cancelled);
            return;
        }
        Window rootReturn = None, child = None;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned buttons = 0;
        {
            X11Link::ErrorTrap trap(m_link);
            XQueryPointer(m_link.display(), m_link.root(), &rootReturn, &child, &x, &y, &wx, &wy, &buttons);
        }
        const bool left = (buttons & Button1Mask) != 0;
        const bool right = (buttons & Button3Mask) != 0;
        if (left && right) {
            leave();
            finish(DragResult::Cancelled);
            return;
        }
        moveTo(x, y);
        if (!left && !right) {
            if (m_target == None) {
                finish(DragResult::Cancelled);
                return;
            }
            m_state = State::Releasing;
            m_deadline = now + StatusTime;
            if (!m_statusPending) release(now);
            return;
        }
        // A target that does not answer is asked again.
        if (m_statusPending && now - m_sentAt > StatusTime) m_statusPending = false;
        if (m_target != None && !m_statusPending && (x != m_x || y != m_y || !m_positionSent)) {
            send("XdndPosition", 0, (static_cast<long>(x) << 16) | (y & 0xFFFF), CurrentTime,
                 static_cast<long>(m_link.atom("XdndActionCopy")));
            m_x = x;
            m_y = y;
            m_positionSent = true;
            m_statusPending = true;
            m_sentAt = now;
        }
    }

    // Decides the drop once the target's last answer is in.
    void release(Clock::time_point now) {
        if (!m_accepted || m_action == None) {
            leave();
            finish(DragResult::Cancelled);
            return;
        }
        send("XdndDrop", 0, CurrentTime, 0, 0);
        m_state = State::Dropped;
        m_deadline = now + FinishTime;
    }

    // Enters the window under the pointer that takes drops, leaving the one before.
    void moveTo(int x, int y) {
        long version = 0;
        const Window target = findTarget(x, y, version);
        if (target == m_target) return;
        leave();
        m_target = target;
        m_version = std::min(version, OurVersion);
        if (m_target == None) return;
        send("XdndEnter", m_version << 24, static_cast<long>(m_link.atom("text/uri-list")), 0, 0);
    }

    void leave() {
        if (m_target == None) return;
        send("XdndLeave", 0, 0, 0, 0);
        m_target = None;
        m_statusPending = false;
        m_positionSent = false;
        m_accepted = false;
        m_action = None;
    }

    // The deepest window under the point that says it takes drops (XdndAware, version 3 or later).
    Window findTarget(int x, int y, long& version) {
        X11Link::ErrorTrap trap(m_link);
        Display* display = m_link.display();
        Window window = m_link.root();
        for (int depth = 0; depth < 32; ++depth) {
            Window child = None;
            int cx = 0, cy = 0;
            if (!XTranslateCoordinates(display, m_link.root(), window, x, y, &cx, &cy, &child) || child == None) break;
            window = child;
            const std::vector<long> aware = m_link.readLongs(window, m_link.atom("XdndAware"), XA_ATOM);
            if (!aware.empty() && aware[0] >= 3) {
                version = aware[0];
                return window;
            }
        }
        return None;
    }

    // A message to the target; the first word is always the source window.
    void send(const char* type, long l1, long l2, long l3, long l4) {
        const long message[5] = {static_cast<long>(m_link.window()), l1, l2, l3, l4};
        m_link.sendClientMessage(m_target, m_link.atom(type), message);
    }

    void ungrab() {
        X11Link::ErrorTrap trap(m_link);
        XUngrabPointer(m_link.display(), CurrentTime);
        XUngrabKeyboard(m_link.display(), CurrentTime);
        // The buttons were released to our grab, unseen by SDL: a button pressed on our window to
        // start the drag would stay held in the key state.
        Window rootReturn = None, child = None;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned buttons = 0;
        if (XQueryPointer(m_link.display(), m_link.root(), &rootReturn, &child, &x, &y, &wx, &wy, &buttons)) {
            const std::pair<unsigned, uint8_t> keys[] = {{Button1Mask, VK_LBUTTON}, {Button2Mask, VK_MBUTTON}, {Button3Mask, VK_RBUTTON}};
            for (const auto& [mask, key] : keys) {
                if (!(buttons & mask)) SetKeyState(key, false);
            }
        }
    }

    void finish(DragResult result) {
        ungrab();
        m_link.withdraw(m_link.atom("XdndSelection"));
        m_link.removeClient(this);
        m_state = State::Done;
        m_result = result;
        if (result == DragResult::Dropped) {
            const Atom action = m_action;
            m_effect = action == m_link.atom("XdndActionMove")   ? DROPEFFECT_MOVE
                       : action == m_link.atom("XdndActionLink") ? DROPEFFECT_LINK
                                                                 : DROPEFFECT_COPY;
        }
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_ended.notify_all();
    }

    X11Link& m_link;
    const std::string m_uriList;
    State m_state = State::Dragging;
    Window m_target = None;
    long m_version = 0;
    bool m_statusPending = false;
    bool m_positionSent = false;
    bool m_accepted = false;
    bool m_escape = false;
    Atom m_action = None;
    int m_x = 0;
    int m_y = 0;
    Clock::time_point m_sentAt;
    Clock::time_point m_deadline;
    DragResult m_result = DragResult::Cancelled;
    uint32_t m_effect = DROPEFFECT_NONE;

    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
};

} // namespace

DragResult DoDragDrop(const std::vector<std::string>& files, uint32_t& effect) {
    effect = DROPEFFECT_NONE;
    std::unique_ptr<DragSource> source;
    X11Link* link = nullptr;
    RunOnProcessThread([&] {
        link = X11Link::Get();
        if (!link) return;
        source = std::make_unique<DragSource>(*link, UriListFromFilePaths(files));
        if (source->start()) {
            link->addClient(source.get());
        } else {
            source.reset();
        }
    });
    if (!source) return DragResult::Failed;
    // The drag goes on at every pass of the process thread; on that thread (or without one) the
    // passes are made here.
    while (!source->done()) {
        if (detail::OnProcessThread()) {
            link->waitForEvents(std::chrono::milliseconds(10));
            link->serve();
        } else {
            source->waitDone(std::chrono::milliseconds(100));
        }
    }
    effect = source->effect();
    const DragResult result = source->result();
    // Gone on the process thread, where no pass can be using it.
    RunOnProcessThread([&] { source.reset(); });
    return result;
}

} // namespace hvn::sys::win
