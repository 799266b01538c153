#include "sys/win/drop.hpp"

#include <SDL.h>

#include <map>
#include <mutex>

#include "sys/win/sdl_window.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win {

namespace {

std::mutex s_targetsMutex;
std::map<HWND, std::shared_ptr<DropTarget>> s_targets;

// The drop being gathered, per window; process thread only.
std::map<HWND, DropData> s_pending;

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

void Deliver(HWND window, const DropData& data) {
    const std::shared_ptr<DropTarget> target = FindTarget(window);
    if (!target) return;
    const uint32_t effect = target->dragEnter(data);
    if (effect == DROPEFFECT_NONE) {
        target->dragLeave();
        return;
    }
    const POINT client = PointerOver(window);
    target->dragOver(client);
    target->drop(data, client);
}

} // namespace

bool RegisterDragDrop(HWND window, std::shared_ptr<DropTarget> target) {
    if (!window || !target) return false;
    std::lock_guard lock(s_targetsMutex);
    return s_targets.emplace(window, std::move(target)).second;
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
}

namespace detail {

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
        const auto it = s_pending.find(window);
        if (it == s_pending.end()) break;
        const DropData data = std::move(it->second);
        s_pending.erase(it);
        if (window && (!data.files.empty() || !data.texts.empty())) Deliver(window, data);
        break;
    }
    default: break;
    }
}

} // namespace detail

} // namespace hvn::sys::win
