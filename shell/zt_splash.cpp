#include "shell/zt_splash.hpp"

#include <filesystem>
#include <system_error>

#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"

hvn::Image ZT_LoadSplashImage(const hvn::String& path) {
    hvn::Image image;
    std::error_code error;
    if (std::filesystem::is_regular_file(hvn::Unicode::ToUTF8(path), error)) {
        image = hvn::Image(hvn::FilePath(path));
    }
    if (image.isEmpty()) {
        image = hvn::Image(hvn::FilePath(hvn::Resource(ZT_SPLASH_LOGO)));
    }
    return image;
}

hvn::Point ZT_SplashSize(hvn::Point picture, std::int32_t monitorWidth, std::int32_t monitorHeight) noexcept {
    if (monitorWidth == 1280 && monitorHeight == 800) {
        return {1280, 800};
    }
    return picture;
}
