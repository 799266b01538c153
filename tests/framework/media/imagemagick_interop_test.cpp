// Files written by the codecs must read back in another program's decoder, and files written
// by that program must read in the codecs. ImageMagick (Debian package imagemagick, installed by
// scripts/install-deps) is the other program; its absolute path avoids stand-ins earlier in PATH.
#include <gtest/gtest.h>

#include "framework/media/image_format_bmp.hpp"
#include "framework/media/image_format_gif.hpp"
#include "framework/media/image_format_jpeg.hpp"
#include "framework/media/image_format_png.hpp"
#include "framework/media/image_format_ppm.hpp"
#include "framework/media/image_format_tga.hpp"
#include "framework/media/image_format_webp.hpp"
#include "media_test_support.hpp"

namespace hvn {
namespace imagemagick_interop_test {

using test::Bytes;

const std::string Convert = "/usr/bin/convert";

Bytes RawRgba(const Image& image) {
    return Bytes(image.dataAsUint8(), image.dataAsUint8() + image.size_bytes());
}

std::string SizeArg(const Image& image) {
    return std::to_string(image.width()) + "x" + std::to_string(image.height());
}

// A picture of at most 40 colours, so palette writers keep it exact.
Image FewColours(int32 width, int32 height) {
    Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    for (int32 y = 0; y < height; ++y) {
        for (int32 x = 0; x < width; ++x) {
            const int k = (x * 3 + y * 5) % 37;
            image[y][x] = Color(static_cast<uint8>(k * 7), static_cast<uint8>(255 - k * 5), static_cast<uint8>(k * 3));
        }
    }
    return image;
}

Image Grey(Image image) {
    image.forEachPixel([](Color& c) { c = Color(c.g, c.g, c.g, 255); });
    return image;
}

class ImageMagick : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(test::Run({Convert, "-version"}), 0) << Convert << " must be installed"; }

    // Converts a file to raw 8-bit RGBA with ImageMagick.
    Bytes decodeWithConvert(const std::string& name) const {
        const std::string raw = (m_dir / "out.rgba").string();
        EXPECT_EQ(test::Run({Convert, (m_dir / name).string(), "-depth", "8", "rgba:" + raw}), 0) << name;
        return test::ReadFile(raw);
    }

    // Writes the image with ImageMagick, the options before the output name.
    Bytes encodeWithConvert(const Image& image, const std::vector<std::string>& options, const std::string& output) {
        const std::string raw = (m_dir / "in.rgba").string();
        test::WriteFile(raw, RawRgba(image));
        std::vector<std::string> argv = {Convert, "-size", SizeArg(image), "-depth", "8", "rgba:" + raw};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back((m_dir / "made").string());
        argv.back() = output.substr(0, output.find(':') + 1) + (m_dir / "made").string();
        EXPECT_EQ(test::Run(argv), 0) << output;
        return test::ReadFile(m_dir / "made");
    }

    test::ScratchSubfolder m_dir;
};

TEST_F(ImageMagick, ReadsWhatTheCodecsWrite) {
    const Image image = test::Pattern(29, 17);
    const Image opaque = test::Opaque(image);
    Image grey = Grey(opaque);
    Image blackWhite = grey;
    blackWhite.forEachPixel([](Color& c) { c = c.r < 128 ? Color(0, 0, 0) : Color(255, 255, 255); });
    Image withHole = FewColours(21, 13);
    withHole[4][5] = Color(0, 0, 0, 0);
    auto ppm = [](const Image& source, PPMType type) {
        return test::EncodeWith([&](IWriter& writer) { return ImageFormat_PPM().encode(source, writer, type); });
    };
    auto webpLossless = test::EncodeWith(
        [&](IWriter& writer) { return ImageFormat_WebP().encode(image, writer, true, 75.0, WebPMethod::Default); });

    struct Case {
        const char* name;
        Bytes file;
        const Image& expected;
        int tolerance;
    };
    const Case cases[] = {
        {"ours.png", test::Encode(ImageFormat_PNG(), image), image, 0},
        {"ours.bmp", test::Encode(ImageFormat_BMP(), image), opaque, 0},
        {"ours.tga", test::Encode(ImageFormat_TGA(), image), image, 0},
        {"ours.ppm", test::Encode(ImageFormat_PPM(), image), opaque, 0},
        {"p3.ppm", ppm(image, PPMType::P3), opaque, 0},
        {"p2.pgm", ppm(grey, PPMType::P2), grey, 0},
        {"p5.pgm", ppm(grey, PPMType::P5), grey, 0},
        {"p1.pbm", ppm(blackWhite, PPMType::P1), blackWhite, 0},
        {"p4.pbm", ppm(blackWhite, PPMType::P4), blackWhite, 0},
        {"lossless.webp", webpLossless, image, 0},
        {"ours.webp", test::Encode(ImageFormat_WebP(), image), test::Decode(ImageFormat_WebP(), test::Encode(ImageFormat_WebP(), image)), 2},
        // Quantised: ImageMagick must see what the codec reads back.
        {"ours.gif", test::Encode(ImageFormat_GIF(), withHole), test::Decode(ImageFormat_GIF(), test::Encode(ImageFormat_GIF(), withHole)), 0},
        {"ours.jpg", test::Encode(ImageFormat_JPEG(), image), test::Decode(ImageFormat_JPEG(), test::Encode(ImageFormat_JPEG(), image)), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        test::WriteFile(m_dir / c.name, c.file);
        Image seen(static_cast<std::size_t>(c.expected.width()), static_cast<std::size_t>(c.expected.height()));
        const Bytes raw = decodeWithConvert(c.name);
        ASSERT_EQ(raw.size(), seen.size_bytes());
        std::copy(raw.begin(), raw.end(), seen.dataAsUint8());
        EXPECT_LE(test::MaxDifference(seen, c.expected), c.tolerance);
    }
}

TEST_F(ImageMagick, CodecsReadWhatItWrites) {
    const Image rgba = test::Pattern(23, 19);
    const Image opaque = test::Opaque(rgba);
    const Image few = FewColours(21, 13);
    const Image grey = Grey(opaque);
    Image blackWhite = grey;
    blackWhite.forEachPixel([](Color& c) { c = c.r < 128 ? Color(0, 0, 0) : Color(255, 255, 255); });

    struct Case {
        const char* name;
        const Image& source;
        std::vector<std::string> options;
        std::string output;
        const IImageFormat& codec;
        const Image& expected;
        int tolerance = 0;
    };
    const ImageFormat_PNG png;
    const ImageFormat_BMP bmp;
    const ImageFormat_TGA tga;
    const ImageFormat_PPM ppm;
    const ImageFormat_GIF gif;
    const ImageFormat_JPEG jpeg;
    const ImageFormat_WebP webp;
    Image fewWithHole = few;
    fewWithHole[2][3] = Color(0, 0, 0, 0);
    const Image smooth = [] {
        Image image(40, 24);
        for (int32 y = 0; y < 24; ++y) {
            for (int32 x = 0; x < 40; ++x) image[y][x] = Color(static_cast<uint8>(x * 5), static_cast<uint8>(y * 8), 90);
        }
        return image;
    }();
    const Case cases[] = {
        {"PNG RGBA", rgba, {}, "PNG32:", png, rgba},
        {"PNG RGB", opaque, {}, "PNG24:", png, opaque},
        {"PNG 16-bit RGB", opaque, {}, "PNG48:", png, opaque},
        {"PNG 16-bit RGBA", rgba, {}, "PNG64:", png, rgba},
        {"PNG palette", few, {}, "PNG8:", png, few},
        {"PNG grey", grey, {"-type", "Grayscale"}, "PNG:", png, grey},
        {"PNG 1-bit grey", blackWhite, {"-type", "Bilevel"}, "PNG:", png, blackWhite},
        {"PNG interlaced", rgba, {"-interlace", "PNG"}, "PNG32:", png, rgba},
        {"BMP 24-bit", opaque, {}, "BMP3:", bmp, opaque},
        {"BMP 32-bit", rgba, {"-define", "bmp3:alpha=true"}, "BMP3:", bmp, rgba},
        {"BMP 8-bit palette", few, {"-type", "Palette", "-compress", "None"}, "BMP3:", bmp, few},
        // This ImageMagick stores rows top first whatever its descriptor says and only marks the
        // origin, so the top-down file is asked for, and the bottom-up one made by flipping.
        {"TGA 32-bit top-down", rgba, {"-compress", "None", "-orient", "TopLeft"}, "TGA:", tga, rgba},
        {"TGA 24-bit bottom-up", opaque, {"-compress", "None", "-type", "TrueColor", "-flip"}, "TGA:", tga, opaque},
        {"PPM P6", opaque, {}, "PPM:", ppm, opaque},
        {"PPM P3", opaque, {"-compress", "None"}, "PPM:", ppm, opaque},
        {"PGM P5", grey, {}, "PGM:", ppm, grey},
        {"PGM P2", grey, {"-compress", "None"}, "PGM:", ppm, grey},
        {"PBM P4", blackWhite, {}, "PBM:", ppm, blackWhite},
        {"PBM P1", blackWhite, {"-compress", "None"}, "PBM:", ppm, blackWhite},
        {"GIF", few, {}, "GIF:", gif, few},
        {"GIF with transparency", fewWithHole, {}, "GIF:", gif, fewWithHole},
        {"WebP lossless", rgba, {"-define", "webp:lossless=true", "-define", "webp:exact=true"}, "WEBP:", webp, rgba},
        {"WebP lossy", smooth, {"-quality", "100"}, "WEBP:", webp, smooth, 12},
        {"JPEG", smooth, {"-quality", "100"}, "JPEG:", jpeg, smooth, 6},
        {"JPEG grey", Grey(smooth), {"-quality", "100", "-type", "Grayscale"}, "JPEG:", jpeg, Grey(smooth), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = encodeWithConvert(c.source, c.options, c.output);
        ASSERT_FALSE(file.empty());
        const Image decoded = test::Decode(c.codec, file);
        EXPECT_EQ(decoded.size(), c.expected.size());
        EXPECT_LE(test::MaxDifference(decoded, c.expected), c.tolerance);
    }
}

} // namespace imagemagick_interop_test
} // namespace hvn
