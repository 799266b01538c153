// Files written by the codecs must read back in another program's decoder, and files written
// by that program must read in the codecs. ImageMagick (Debian package imagemagick, installed by
// scripts/install-deps) is the other program; its absolute path avoids stand-ins earlier in PATH.
#include <gtest/gtest.h>

#include "framework/media/image_format_bmp.hpp"
#include "framework/media/image_format_png.hpp"
#include "media_test_support.hpp"

namespace hvn {
namespace {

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

    test::TempDir m_dir;
};

TEST_F(ImageMagick, ReadsWhatTheCodecsWrite) {
    const Image image = test::Pattern(29, 17);
    test::WriteFile(m_dir / "ours.png", test::Encode(ImageFormat_PNG(), image));
    EXPECT_EQ(decodeWithConvert("ours.png"), RawRgba(image));
    test::WriteFile(m_dir / "ours.bmp", test::Encode(ImageFormat_BMP(), image));
    EXPECT_EQ(decodeWithConvert("ours.bmp"), RawRgba(test::Opaque(image)));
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
    };
    const ImageFormat_PNG png;
    const ImageFormat_BMP bmp;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = encodeWithConvert(c.source, c.options, c.output);
        ASSERT_FALSE(file.empty());
        const Image decoded = test::Decode(c.codec, file);
        EXPECT_EQ(decoded.size(), c.expected.size());
        EXPECT_EQ(decoded.asArray(), c.expected.asArray());
    }
}

} // namespace
} // namespace hvn
