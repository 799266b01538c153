// fuzz_image_seeds <corpus folder>: writes small valid images into <folder>/fuzz_image_<format>
// for every image decoder target, so the runs start past the signatures and checksums.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/io/memory_writer.hpp"
#include "framework/media/image_format_bmp.hpp"
#include "framework/media/image_format_gif.hpp"
#include "framework/media/image_format_jpeg.hpp"
#include "framework/media/image_format_png.hpp"
#include "framework/media/image_format_ppm.hpp"
#include "framework/media/image_format_tga.hpp"
#include "framework/media/image_format_webp.hpp"

namespace fs = std::filesystem;

namespace {

using Encoder = std::function<bool(const hvn::Image&, hvn::IWriter&)>;

void Store(const fs::path& path, const Encoder& encode, const hvn::Image& image) {
    hvn::MemoryWriter writer;
    encode(image, writer);
    const hvn::ByteArray bytes = writer.takeByteArray();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Encoder Plain(const hvn::IImageFormat& codec) {
    return [&codec](const hvn::Image& image, hvn::IWriter& writer) { return codec.encode(image, writer); };
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_image_seeds <corpus folder>\n");
        return 2;
    }
    static const hvn::ImageFormat_PNG png;
    static const hvn::ImageFormat_BMP bmp;
    static const hvn::ImageFormat_JPEG jpeg;
    static const hvn::ImageFormat_GIF gif;
    static const hvn::ImageFormat_PPM ppm;
    static const hvn::ImageFormat_TGA tga;
    static const hvn::ImageFormat_WebP webp;
    struct Target {
        const char* name;
        std::vector<Encoder> encoders;
    };
    std::vector<Encoder> ppmVariants;
    for (int type = 0; type < 6; ++type) {
        ppmVariants.push_back([type](const hvn::Image& image, hvn::IWriter& writer) {
            return ppm.encode(image, writer, static_cast<hvn::PPMType>(type));
        });
    }
    const Target targets[] = {
        {"fuzz_image_png", {Plain(png)}},
        {"fuzz_image_bmp", {Plain(bmp)}},
        {"fuzz_image_jpeg", {Plain(jpeg)}},
        {"fuzz_image_gif", {Plain(gif)}},
        {"fuzz_image_ppm", ppmVariants},
        {"fuzz_image_tga", {Plain(tga)}},
        {"fuzz_image_webp",
         {Plain(webp), [](const hvn::Image& image, hvn::IWriter& writer) {
              return webp.encode(image, writer, true, 75.0, hvn::WebPMethod::Fast);
          }}},
    };
    for (const Target& target : targets) {
        const fs::path folder = fs::path(argv[1]) / target.name;
        fs::create_directories(folder);
        int n = 0;
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{5, 7}, std::pair{16, 4}}) {
            hvn::Image image(static_cast<std::size_t>(w), static_cast<std::size_t>(h));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) image[y][x] = hvn::Color(x * 50, y * 30, (x ^ y) * 20, 255 - x * 10);
            }
            for (const Encoder& encode : target.encoders) Store(folder / ("seed" + std::to_string(n++)), encode, image);
        }
    }
    return 0;
}
