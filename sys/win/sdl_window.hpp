#pragma once
// For sys/ layers only (sys/d3d11 makes its GL context on the main window): the SDL window behind
// a native window. Every window is created with SDL_WINDOW_OPENGL and with the GL attributes that
// pick its visual already set (double buffered RGB 8-8-8, no depth, stencil or multisampling,
// context 3.3 core); context attributes may still be changed before SDL_GL_CreateContext.
// SDL_GL_CreateContext, SDL_GL_MakeCurrent, SDL_GL_SwapWindow and SDL_GL_GetDrawableSize may be
// called on the rendering thread; everything else about the window goes through window.hpp.
#include "sys/win/window.hpp"

struct SDL_Window;

namespace hvn::sys::win {

// Null for a null window.
SDL_Window* GetSDLWindow(HWND window);

} // namespace hvn::sys::win
