#pragma once
// The splash picture shown while the archive loads: the file named by the splash path, or the
// logo built into the program when that file is missing, does not decode or is refused.
#include <cstdint>
#include <memory>

#include "QD/qd_image_store.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/vector2d.hpp"

// The built-in logo's resource name.
inline constexpr const char32_t* ZT_SPLASH_LOGO = U"QD_logo0.png";

// The picture at path, else the built-in logo; null when neither decodes. Decoded within the
// image store's bound like the game's pictures: one past it is refused from its header and named
// once in the log. A missing file is no failure and writes no log line.
std::shared_ptr<const QD_DECODED_IMAGE> ZT_LoadSplashImage(const hvn::String& path);

// The picture's size, made smaller to fit `bound` (keeping its shape) where it is larger; a side
// of `bound` that is not above 0 does not bound.
hvn::Point ZT_FitWithin(hvn::Point picture, hvn::Point bound) noexcept;

// The splash window's client size: the monitor's on a 1280 x 800 monitor, else the picture's,
// no larger than the monitor. The picture is drawn fitted within it.
hvn::Point ZT_SplashSize(hvn::Point picture, std::int32_t monitorWidth, std::int32_t monitorHeight) noexcept;
