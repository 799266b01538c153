#pragma once
// The widgets draw their scheme colours opaque, whatever alpha the scheme holds.
#include "framework/math/color.hpp"

namespace ruk {

inline hvn::ColorF OpaqueColor(const hvn::Color& c) { return hvn::ColorF(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0); }

} // namespace ruk
