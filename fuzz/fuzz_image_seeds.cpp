// fuzz_image_seeds <corpus folder>: writes small valid images into <folder>/fuzz_image_<format>
// for every image decoder target, so the runs start past the signatures and checksums, and one of
// each format into <folder>/fuzz_splash_image.
#include <cstdint>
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
#include "tests/framework/media/png_writer.hpp"
#include "tests/support/picture_lies.hpp"
#include "tests/support/progressive_jpeg.hpp"
#include "tests/support/webp_lossless_craft.hpp"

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

void StoreBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Files of the shapes that lead into the libraries' side paths, which the coverage of the
// project's own code does not point the fuzzer to: PNG text chunks of every kind (one that
// inflates to 64 KiB), a palette with transparency and gamma, interlaced 16-bit grey; progressive
// JPEGs in colour and grey, one with 500 scans; lossless WebPs naming many Huffman groups.
void StoreShapedSeeds(const fs::path& corpus) {
    using hvn::test::Spec;
    const fs::path png = corpus / "fuzz_image_png";
    hvn::test::PngSpec texts = Spec(4, 2, 8, PNG_COLOR_TYPE_RGBA, std::vector(2, std::vector<std::uint8_t>(16, 0x5A)));
    texts.texts = {{PNG_TEXT_COMPRESSION_NONE, "Title", "plain"},
                   {PNG_TEXT_COMPRESSION_zTXt, "Comment", std::string(65536, 'a')},
                   {PNG_ITXT_COMPRESSION_NONE, "Author", "international"},
                   {PNG_ITXT_COMPRESSION_zTXt, "Software", "international, compressed"}};
    StoreBytes(png / "texts", hvn::test::WritePng(texts));
    hvn::test::PngSpec palette = Spec(3, 2, 4, PNG_COLOR_TYPE_PALETTE, {{0x01, 0x20}, {0x12, 0x00}});
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    palette.transparency = {0, 128};
    palette.gamma = 0.5;
    StoreBytes(png / "palette_gamma", hvn::test::WritePng(palette));
    hvn::test::PngSpec grey16 = Spec(5, 5, 16, PNG_COLOR_TYPE_GRAY, std::vector(5, std::vector<std::uint8_t>(10, 0x80)));
    grey16.interlaced = true;
    StoreBytes(png / "interlaced_grey16", hvn::test::WritePng(grey16));

    const fs::path jpeg = corpus / "fuzz_image_jpeg";
    StoreBytes(jpeg / "progressive_colour", hvn::test::ProgressiveColourJpeg(16, 16));
    StoreBytes(jpeg / "progressive_grey", hvn::test::ProgressiveGreyJpeg(16, 8, 12));
    StoreBytes(jpeg / "progressive_500_scans", hvn::test::ProgressiveGreyJpeg(8, 8, 500));

    // A lossless WebP whose group image names 65,536 Huffman groups (libwebp's tables: 738 MiB),
    // and one naming 300, for the counts between.
    const fs::path webp = corpus / "fuzz_image_webp";
    StoreBytes(webp / "huffman_groups_65536", hvn::test::WebPNamingHuffmanGroups(1024, 65536));
    StoreBytes(webp / "huffman_groups_300", hvn::test::WebPNamingHuffmanGroups(128, 300));
}

// Files whose headers state more than their data holds, a header libpng refuses, a marker walk
// libjpeg goes past, and the layouts other encoders write: into each decoder's corpus, and into
// the whole game's need's (its first byte picks the file's name: 0 .png, 1 .jpg, 3 .gif, 5 .ppm,
// 8 .webp, 9 a name of no extension).
void StoreLies(const fs::path& corpus, const hvn::IImageFormat& jpegCodec) {
    namespace lies = hvn::test::lies;
    hvn::MemoryWriter writer;
    hvn::Image picture(227, 149, hvn::Color(40, 90, 200));
    jpegCodec.encode(picture, writer);
    const hvn::ByteArray encoded = writer.takeByteArray();
    const auto* begin = reinterpret_cast<const std::uint8_t*>(encoded.data());
    const std::vector<std::uint8_t> jpeg(begin, begin + encoded.size());
    const struct {
        const char* target;
        std::uint8_t name;
        const char* seed;
        std::vector<std::uint8_t> file;
    } seeds[] = {
        {"fuzz_image_png", 0, "padded_private_chunk", lies::PaddedPng(false)},
        {"fuzz_image_png", 0, "padded_after_end", lies::PaddedPng(true)},
        {"fuzz_image_png", 0, "cut_header", lies::CutPngHeader(1073741824u, 2)},
        {"fuzz_image_png", 0, "colour_type_80", lies::PngHeader(8192, 8192, 8, 80)},
        {"fuzz_image_png", 0, "largest_sides", lies::PngHeader(0x7FFFFFFFu, 0x7FFFFFFFu, 8, 6)},
        {"fuzz_image_jpeg", 1, "stating_65535", lies::JpegStating(65535, 65535)},
        {"fuzz_image_jpeg", 1, "padded_after_end", lies::JpegStating(8192, 8192, 16384)},
        {"fuzz_image_jpeg", 1, "stray_before_dht", lies::WithStrayByteBeforeDht(lies::WithFrameSize(jpeg, 8192, 8192))},
        {"fuzz_image_jpeg", 1, "dqt_first", lies::DqtFirst(jpeg)},
        {"fuzz_image_jpeg", 9, "adobe_first", lies::Adobe14First(jpeg)},
        {"fuzz_image_jpeg", 1, "cmyk", lies::AsFourComponents(jpeg)},
        {"fuzz_image_gif", 3, "off_screen_frame", lies::GifFrame(65535, 65535, 65535, 65535, 1, 1)},
        {"fuzz_image_gif", 3, "padded_comment", lies::GifFrame(8192, 8192, 0, 0, 8192, 8192, 2, 30000)},
        {"fuzz_image_webp", 8, "lossless_lie", lies::LosslessWebP()},
        {"fuzz_image_webp", 8, "padded_lossy", lies::LossyWebP(40000)},
        {"fuzz_image_ppm", 5, "pixmap_lie", lies::PpmStating(8192, 8192)},
    };
    const fs::path need = corpus / "fuzz_picture_need";
    fs::create_directories(need);
    for (const auto& s : seeds) {
        StoreBytes(corpus / s.target / s.seed, s.file);
        std::vector<std::uint8_t> named{s.name};
        named.insert(named.end(), s.file.begin(), s.file.end());
        StoreBytes(need / s.seed, named);
    }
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
    StoreShapedSeeds(argv[1]);
    StoreLies(argv[1], jpeg);
    // The splash file's name tells no format, so its format is told from its first bytes: one
    // picture of each format told so (PPM and TGA, known by their extension only, never are).
    const fs::path splash = fs::path(argv[1]) / "fuzz_splash_image";
    fs::create_directories(splash);
    hvn::Image picture(24, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) picture[y][x] = hvn::Color(x * 10, y * 15, 128, x < 12 ? 255 : 96);
    }
    for (const Target& target : targets) {
        const std::string format = std::string(target.name).substr(std::string("fuzz_image_").size());
        if (format == "ppm" || format == "tga") continue;
        Store(splash / format, target.encoders.back(), picture);
    }
    return 0;
}
