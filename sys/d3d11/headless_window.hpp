#pragma once
// A hidden GL-capable SDL window for tools and tests that draw without showing anything
// (SDL_VIDEODRIVER=offscreen gives one without a display).
#include <string>

struct SDL_Window;

namespace hvn::sys::d3d11 {

class HeadlessWindow {
public:
    // Starts SDL video (counted, so it nests with other users) and opens the window; get() is
    // null on failure and error() says why.
    HeadlessWindow(int width, int height);
    ~HeadlessWindow();
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    SDL_Window* get() const { return m_window; }
    const std::string& error() const { return m_error; }

private:
    SDL_Window* m_window = nullptr;
    bool m_videoStarted = false;
    std::string m_error;
};

} // namespace hvn::sys::d3d11
