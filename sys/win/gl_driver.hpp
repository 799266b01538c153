#pragma once
// The GL libraries (glvnd's libGL and libEGL, Mesa's libraries and its driver), kept loaded once
// loaded. SDL unloads its GL library when a window or the video ends, and a display unloads its
// driver when it closes (eglTerminate, XCloseDisplay); Mesa keeps what it allocated once in their
// globals and leaves exit handlers in them: unloaded, those turn into crashes at exit and into
// leak reports of a module no longer there, which no suppression can name.
#include <string>
#include <vector>

namespace hvn::sys::win {

// The paths of Mesa's driver modules mapped in now: "<name>_dri.so" in its dri folder, or the
// libgallium-<version>.so that newer releases put the drivers in.
std::vector<std::string> LoadedGLDrivers();

// Keeps the GL libraries mapped in now loaded for the process's life. Called after whatever may
// have loaded them: a GL window, a GL context, an EGL display's initialisation.
void KeepGLLibrariesLoaded();

} // namespace hvn::sys::win
