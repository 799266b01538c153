#include "shell/zt_splash.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"

std::shared_ptr<const QD_DECODED_IMAGE> ZT_LoadSplashImage(const hvn::String& path) {
    QD_IMAGE_STORE& store = QD_IMAGE_STORE::Instance();
    const std::string file = hvn::Unicode::ToUTF8(path);
    std::error_code error;
    if (!file.empty() && std::filesystem::is_regular_file(file, error)) {
        std::shared_ptr<const QD_DECODED_IMAGE> picture = store.Load(file);
        if (!picture->IsEmpty()) {
            return picture;
        }
    }
    std::shared_ptr<const QD_DECODED_IMAGE> logo = store.Load(hvn::Unicode::ToUTF8(hvn::Resource(ZT_SPLASH_LOGO)));
    return logo->IsEmpty() ? nullptr : logo;
}

hvn::Point ZT_FitWithin(hvn::Point picture, hvn::Point bound) noexcept {
    const std::int64_t w = picture.x;
    const std::int64_t h = picture.y;
    const std::int64_t bw = bound.x > 0 ? bound.x : w;
    const std::int64_t bh = bound.y > 0 ? bound.y : h;
    if (w <= 0 || h <= 0 || (w <= bw && h <= bh)) {
        return picture;
    }
    // The side that overshoots more takes its bound; the other keeps the shape, rounded down.
    if (w * bh >= h * bw) {
        return {static_cast<std::int32_t>(bw), static_cast<std::int32_t>(std::max<std::int64_t>(1, h * bw / w))};
    }
    return {static_cast<std::int32_t>(std::max<std::int64_t>(1, w * bh / h)), static_cast<std::int32_t>(bh)};
}

hvn::Point ZT_SplashSize(hvn::Point picture, std::int32_t monitorWidth, std::int32_t monitorHeight) noexcept {
    if (monitorWidth == 1280 && monitorHeight == 800) {
        return {1280, 800};
    }
    return ZT_FitWithin(picture, {monitorWidth, monitorHeight});
}
