// Arbitrary bytes as the splash picture (ZT_SPLASH_PATH beside the archive), loaded as the
// player's start loads it (ZT_LoadSplashImage: the image store's Load, the format from the
// header, decoded within the memory ledger's room, the built-in logo when the file does not
// decode), then fitted to a monitor. Whatever the file, the start has a picture within
// Image::MaxSide a side, and the splash window fits the monitor.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz_engine.hpp"
#include "fuzz_scratch.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_splash.hpp"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "==fuzz== %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzEngine engine; // the image formats, and textures that keep their sizes
    static const std::filesystem::path file = FuzzScratchFolder() / "splash.BIN";
    static const hvn::String path = hvn::Unicode::FromUTF8(file.string());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::shared_ptr<const QD_DECODED_IMAGE> picture = ZT_LoadSplashImage(path);
    if (picture == nullptr || picture->IsEmpty()) {
        Fail("no splash picture: the built-in logo always decodes");
    }
    const hvn::Point sides(picture->Width(), picture->Height());
    if (sides.x > static_cast<std::int32_t>(hvn::Image::MaxSide) || sides.y > static_cast<std::int32_t>(hvn::Image::MaxSide)) {
        Fail("a splash picture past Image::MaxSide");
    }
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1280, 800}, std::pair{640, 480}, std::pair{1, 1}}) {
        const hvn::Point window = ZT_SplashSize(sides, w, h);
        // A 1280 x 800 monitor's window is the monitor's; any other's fits within it.
        const bool whole = w == 1280 && h == 800;
        if (window.x < 1 || window.y < 1 || window.x > w || window.y > h || (whole && window != hvn::Point(w, h))) {
            Fail("a splash window that does not fit its monitor");
        }
    }
    return 0;
}
