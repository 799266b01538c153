#pragma once
// Drops onto a window and drags out of the program, shaped after OLE's RegisterDragDrop /
// IDropTarget and DoDragDrop. SDL2 reports a drop only once it is complete (files and texts, no
// hover and no position). On X11 the drag protocol's own messages (XDND) tell the target when a
// drag enters, moves over and leaves the window and where it is dropped; elsewhere a target sees
// dragEnter, dragOver and drop in one go, at the position of the pointer when it is over the
// window (else (0, 0)). Dragging out works on X11 only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sys/win/cursor.hpp"
#include "sys/win/window.hpp"

union SDL_Event;

namespace hvn::sys::win {

inline constexpr uint32_t DROPEFFECT_NONE = 0;
inline constexpr uint32_t DROPEFFECT_COPY = 1;
inline constexpr uint32_t DROPEFFECT_MOVE = 2;
inline constexpr uint32_t DROPEFFECT_LINK = 4;

// What one drop carries, in the order the window system listed it (UTF-8).
struct DropData {
    std::vector<std::string> files;
    std::vector<std::string> texts;
};

// What a drag entering the window will drop: files or text (at most one of them; neither when
// SDL will deliver nothing of it).
struct DropOffer {
    bool files = false;
    bool text = false;
};

// A window's drop target; every call comes on the process thread.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    // The effect the drop would have; DROPEFFECT_NONE refuses it (no dragOver or drop follow).
    virtual uint32_t dragEnter(const DropOffer& offer) = 0;
    virtual void dragOver(POINT client) = 0;
    virtual void dragLeave() = 0;
    // False when the target refused the drop after all.
    virtual bool drop(const DropData& data, POINT client) = 0;
};

// The registration keeps the target alive until it is revoked. False when the window is null
// or already has a target.
bool RegisterDragDrop(HWND window, std::shared_ptr<DropTarget> target);
// Nothing when the window has no target.
void RevokeDragDrop(HWND window);

// How DoDragDrop ended.
enum class DragResult {
    Dropped,   // a target took the drop; effect tells how
    Cancelled, // Escape, both buttons, or released where nothing took it
    Failed,    // no X11 display, or the pointer could not be taken
};

// Drags the files (absolute paths, UTF-8) out of the program as a file list (text/uri-list),
// offering a copy, until no mouse button is down any more (the drop) or Escape is pressed or the
// left and right buttons are down together (cancelled). Blocks the calling thread meanwhile (any
// thread; the process thread goes on pumping). effect receives DROPEFFECT_COPY, _MOVE or _LINK
// as the target chose when the result is Dropped, else DROPEFFECT_NONE. X11 only.
DragResult DoDragDrop(const std::vector<std::string>& files, uint32_t& effect);

namespace detail {
// SDL_DROPBEGIN, SDL_DROPFILE, SDL_DROPTEXT and SDL_DROPCOMPLETE, from the pump (frees the
// event's text). A file or text without a begin starts a drop of its own.
void TranslateDrop(const SDL_Event& event);
} // namespace detail

} // namespace hvn::sys::win
