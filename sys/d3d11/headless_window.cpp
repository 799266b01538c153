/*
 * Opens a hidden SDL window that can carry a GL context, and undoes in reverse order what it
 * managed to start. Failures are recorded as text instead of thrown, so the destructor also runs
 * after a half-finished construction.
 */
#include "sys/d3d11/headless_window.hpp"

#include <SDL.h>

#include "sys/d3d11/device.hpp"
#include "sys/win/gl_driver.hpp"

namespace hvn::sys::d3d11 {

HeadlessWindow::HeadlessWindow(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_error = std::string("SDL_InitSubSystem(SDL_INIT_VIDEO) failed: ") + SDL_GetError();
        return;
    }
    m_videoStarted = true;
    // SDL reads the GL attributes when the window is created, so they must be set first.
    SetWindowGLAttributes();
    m_window = SDL_CreateWindow("hvn", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m_window) {
        m_error = std::string("SDL_CreateWindow() failed: ") + SDL_GetError();
        return;
    }
    win::KeepGLLibrariesLoaded();
}

HeadlessWindow::~HeadlessWindow() {
    // The window belongs to the video subsystem and has to go before it.
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace hvn::sys::d3d11
