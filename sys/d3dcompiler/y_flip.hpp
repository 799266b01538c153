#pragma once
// Internal: the clip-space y flip added to every translated vertex shader, so offscreen targets
// keep row 0 at the image's top (sys/d3d11 sets hvn_YFlip to -1 for them, 1 for the window).
#include <string>

namespace hvn::sys::d3dcompiler::detail {

// Declares `uniform float hvn_YFlip` after the #version line and scales gl_Position.y by it at
// the end of main. False (source unchanged) when the source has no main to add it to.
bool AddYFlip(std::string& glsl);

} // namespace hvn::sys::d3dcompiler::detail
