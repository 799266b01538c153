// fuzz_image_seeds <corpus folder>: writes small valid images into <folder>/fuzz_image_png and
// <folder>/fuzz_image_bmp, so the runs start past the signatures and checksums.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/memory_writer.hpp"
#include "framework/media/image_format_bmp.hpp"
#include "framework/media/image_format_png.hpp"

namespace fs = std::filesystem;

namespace {

void Store(const fs::path& path, const hvn::IImageFormat& codec, const hvn::Image& image) {
    hvn::MemoryWriter writer;
    codec.encode(image, writer);
    const hvn::ByteArray bytes = writer.takeByteArray();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_image_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path png = fs::path(argv[1]) / "fuzz_image_png";
    const fs::path bmp = fs::path(argv[1]) / "fuzz_image_bmp";
    fs::create_directories(png);
    fs::create_directories(bmp);
    int n = 0;
    for (const auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{5, 7}, std::pair{16, 4}}) {
        hvn::Image image(static_cast<std::size_t>(w), static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) image[y][x] = hvn::Color(x * 50, y * 30, (x ^ y) * 20, 255 - x * 10);
        }
        const std::string name = "seed" + std::to_string(n++);
        Store(png / name, hvn::ImageFormat_PNG(), image);
        Store(bmp / name, hvn::ImageFormat_BMP(), image);
    }
    return 0;
}
