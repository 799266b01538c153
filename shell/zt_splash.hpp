#pragma once
// The splash picture shown while the archive loads: the file named by the splash path, or the
// logo built into the program when that file is missing or does not decode.
#include <cstdint>

#include "framework/core/text/string.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/media/image.hpp"

// The built-in logo's resource name.
inline constexpr const char32_t* ZT_SPLASH_LOGO = U"QD_logo0.png";

// The picture at path, else the built-in logo; empty when neither decodes. A missing file is no
// failure and writes no log line.
hvn::Image ZT_LoadSplashImage(const hvn::String& path);

// The splash window's client size: the monitor's on a 1280 x 800 monitor, else the picture's.
hvn::Point ZT_SplashSize(hvn::Point picture, std::int32_t monitorWidth, std::int32_t monitorHeight) noexcept;
