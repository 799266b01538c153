#pragma once
// Another X client, written with Xlib on a connection of its own: both sides of the drag-and-drop
// protocol (XDND 5), a source that drags bytes onto a window and a target window that takes
// drops; and, through XTest, a user moving the pointer and pressing buttons and keys.
// Kept apart from the tests: Xlib's macros clash with other headers.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace hvn::test {

// The X window of an SDL window; 0 when it has none.
unsigned long X11WindowOf(SDL_Window* window);

class X11Peer {
public:
    X11Peer();
    ~X11Peer();
    X11Peer(const X11Peer&) = delete;
    X11Peer& operator=(const X11Peer&) = delete;

    // False when no display could be opened.
    bool ok() const;
    // The root position of the point (x, y) of the window.
    std::pair<int, int> rootOf(unsigned long window, int x, int y);

    // --- As the source. ---
    // Offers the bytes under the type and enters the window; up to two types that hold no data
    // may be offered ahead of it.
    void enter(unsigned long target, const std::string& type, const std::string& bytes,
               const std::vector<std::string>& before = {});
    void position(unsigned long target, int rootX, int rootY);
    void leave(unsigned long target);
    void drop(unsigned long target);
    // The data words of the oldest unread message of the type ("XdndStatus", "XdndFinished")
    // that came to the source.
    std::optional<std::array<long, 5>> takeMessage(const std::string& type);

    // --- As the target. ---
    // Maps a window taking drops at (x, y) of the screen; it answers positions with a copy when
    // `accept`, else with a refusal. True once it is viewable.
    bool showTarget(int x, int y, int width, int height, bool accept);
    struct TargetLog {
        bool entered = false;
        bool left = false;
        std::vector<std::pair<int, int>> positions; // root positions
        std::string dropped;                        // the file list fetched at the drop
        bool finished = false;                      // XdndFinished sent
    };
    const TargetLog& targetLog() const { return m_log; }

    // --- As the user (XTest). ---
    void movePointer(int x, int y);
    void button(unsigned button, bool down);
    void key(const char* keysym, bool down);
    // Presses and releases the key of the keysym, first giving it a spare key code when the
    // keyboard has none; the key code keeps it until this client goes.
    void typeKeysym(unsigned long keysym);

    // --- As the window system. ---
    // Gives the keyboard to the window (as a click would without a window manager); the window
    // that has it (0 for none, 1 when keys follow the pointer).
    void focus(unsigned long window);
    unsigned long focused();
    // The window's place and size on the screen {x, y, width, height}; the screen's size.
    std::array<int, 4> placeOf(unsigned long window);
    std::pair<int, int> screenSize();
    // Names a check window on the root as a window manager does (it manages nothing); with `alive`
    // false the window goes again, its name left behind as by a manager that has ended. The name
    // is taken off the root again by withdrawWindowManager and when the peer goes.
    void claimWindowManager(bool alive);
    void withdrawWindowManager();

    // Answers what waits: selection requests to the source, messages to both windows.
    void serve();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    TargetLog m_log;
};

} // namespace hvn::test
