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

// Run() uses posix_spawn, which does not search PATH, so this has to be a full path.
const std::string Convert = "/usr/bin/convert";

// Bytes go out in memory order, which matches ImageMagick's rgba: format only while Color is four
// bytes laid out r, g, b, a.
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
            // k runs from 0 to 36, which gives 37 colours and leaves room in a palette for a
            // transparent entry. No channel wraps: the extremes are 36 * 7 = 252, 255 - 36 * 5 =
            // 75 and 36 * 3 = 108.
            const int k = (x * 3 + y * 5) % 37;
            image[y][x] = Color(static_cast<uint8>(k * 7), static_cast<uint8>(255 - k * 5), static_cast<uint8>(k * 3));
        }
    }
    return image;
}

Image Grey(Image image) {
    // Green goes into all three colour channels and alpha becomes 255. The picture is taken by
    // value, so the caller's own stays as it was.
    image.forEachPixel([](Color& c) { c = Color(c.g, c.g, c.g, 255); });
    return image;
}

class ImageMagick : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a machine without the program
    // gives one clear message per test instead of a failure per case.
    void SetUp() override { ASSERT_EQ(test::Run({Convert, "-version"}), 0) << Convert << " must be installed"; }

    // Converts a file to raw 8-bit RGBA with ImageMagick.
    Bytes decodeWithConvert(const std::string& name) const {
        const std::string raw = (m_dir / "out.rgba").string();
        // -depth 8 gives one byte a channel whatever depth the file has, and the rgba: prefix
        // picks the headerless format. Callers must compare the byte count with the size they
        // expect, as the output doesn't state its own.
        EXPECT_EQ(test::Run({Convert, (m_dir / name).string(), "-depth", "8", "rgba:" + raw}), 0) << name;
        return test::ReadFile(raw);
    }

    // Writes the image with ImageMagick, the options before the output name.
    Bytes encodeWithConvert(const Image& image, const std::vector<std::string>& options, const std::string& output) {
        const std::string raw = (m_dir / "in.rgba").string();
        test::WriteFile(raw, RawRgba(image));
        // Order matters here: -size and -depth are settings for reading the raw input and must
        // come before its name, the options then act on the loaded picture, and the output comes
        // last.
        std::vector<std::string> argv = {Convert, "-size", SizeArg(image), "-depth", "8", "rgba:" + raw};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back((m_dir / "made").string());
        // This replaces the plain path just added. The part of output up to the colon stays in
        // front, so PNG32: is followed by the path of made, and the prefix picks the format as the
        // name has no extension. Without a colon, find gives npos, npos + 1 wraps to 0 and the
        // prefix is empty.
        argv.back() = output.substr(0, output.find(':') + 1) + (m_dir / "made").string();
        EXPECT_EQ(test::Run(argv), 0) << output;
        return test::ReadFile(m_dir / "made");
    }

    test::ScratchSubfolder m_dir;
};

TEST_F(ImageMagick, ReadsWhatTheCodecsWrite) {
    // An odd width tests row padding: 29 one-bit pixels fill 3 bytes and 5 bits of a fourth. Alpha
    // goes from 255 down to 255 - 28 * 5 - 16 = 99, so no pixel is fully transparent and its
    // colour always counts.
    const Image image = test::Pattern(29, 17);
    const Image opaque = test::Opaque(image);
    Image grey = Grey(opaque);
    Image blackWhite = grey;
    blackWhite.forEachPixel([](Color& c) { c = c.r < 128 ? Color(0, 0, 0) : Color(255, 255, 255); });
    Image withHole = FewColours(21, 13);
    withHole[4][5] = Color(0, 0, 0, 0);
    // The type is an extra argument that the shared IImageFormat call doesn't take, so these go
    // through EncodeWith instead of Encode.
    auto ppm = [](const Image& source, PPMType type) {
        return test::EncodeWith([&](IWriter& writer) { return ImageFormat_PPM().encode(source, writer, type); });
    };
    auto webpLossless = test::EncodeWith(
        [&](IWriter& writer) { return ImageFormat_WebP().encode(image, writer, true, 75.0, WebPMethod::Default); });

    struct Case {
        const char* name;
        Bytes file;
        // A reference, so rows can share one picture. Rows that decode in place bind it to a
        // temporary, which lives as long as the array only because Case is an aggregate
        // initialised with braces; a constructor would leave it dangling.
        const Image& expected;
        int tolerance;
    };
    // Rows whose file carries no alpha are compared with an opaque picture. Lossy ones are
    // compared with the codec's own decoding, and the tolerance of 2 leaves room for decoders that
    // round differently.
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
        // Must hold before the copy, which writes raw.size() bytes into seen: 29 x 17 pixels are
        // 1972 bytes.
        ASSERT_EQ(raw.size(), seen.size_bytes());
        std::copy(raw.begin(), raw.end(), seen.dataAsUint8());
        EXPECT_LE(test::MaxDifference(seen, c.expected), c.tolerance);
    }
}

TEST_F(ImageMagick, CodecsReadWhatItWrites) {
    // 23 pixels of 3 bytes are 69 bytes, so 24-bit BMP rows need 3 bytes of padding to reach 72.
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
    // The steps of 5 and 8 never wrap, with 39 * 5 = 195 and 23 * 8 = 184 at most, so the picture
    // has no sharp edges for lossy coding to blur and small tolerances hold.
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
        // MaxDifference stops at the end of the shorter picture, so an empty result would count as
        // equal without this check.
        EXPECT_EQ(decoded.size(), c.expected.size());
        EXPECT_LE(test::MaxDifference(decoded, c.expected), c.tolerance);
    }
}

// Each codec tests that a file's bytes can hold the picture its header states before the picture
// is charged; the least bytes it allows must let every real picture through. A flat colour is
// what compresses best (a PNG about 1000:1, near deflate's bound), so ImageMagick's flat pictures
// of 4096 x 1024 in every format and setting that packs them tightest decode, and so does its
// own artwork, in every format.
TEST_F(ImageMagick, TheBoundsOnStatedSizesLetFlatAndRealPicturesThrough) {
    // Many settings here lose detail, so a case names no expected picture; the size and the
    // absence of fail lines decide.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string output;
        const IImageFormat& codec;
    };
    const ImageFormat_PNG png;
    const ImageFormat_BMP bmp;
    const ImageFormat_TGA tga;
    const ImageFormat_GIF gif;
    const ImageFormat_JPEG jpeg;
    const ImageFormat_WebP webp;
    const Case cases[] = {
        {"PNG RGBA", {"-define", "png:compression-level=9"}, "PNG32:", png},
        {"PNG RGB", {"-define", "png:compression-level=9"}, "PNG24:", png},
        {"PNG 16-bit RGBA", {"-define", "png:compression-level=9"}, "PNG64:", png},
        {"PNG palette", {}, "PNG8:", png},
        {"PNG interlaced", {"-interlace", "PNG"}, "PNG32:", png},
        // Ours reads these uncompressed, of 8 bits a pixel at least.
        {"BMP 24-bit", {"-type", "TrueColor", "-compress", "None"}, "BMP3:", bmp},
        {"BMP 32-bit", {"-type", "TrueColorAlpha", "-define", "bmp3:alpha=true", "-compress", "None"}, "BMP3:", bmp},
        {"TGA 32-bit", {"-type", "TrueColorAlpha", "-compress", "None"}, "TGA:", tga},
        {"TGA 24-bit", {"-type", "TrueColor", "-compress", "None"}, "TGA:", tga},
        {"GIF", {}, "GIF:", gif},
        {"JPEG", {"-quality", "10"}, "JPEG:", jpeg},
        {"JPEG optimised", {"-quality", "10", "-define", "jpeg:optimize-coding=true"}, "JPEG:", jpeg},
        {"JPEG progressive", {"-quality", "10", "-interlace", "Plane"}, "JPEG:", jpeg},
        {"JPEG grey", {"-quality", "10", "-type", "Grayscale"}, "JPEG:", jpeg},
        {"JPEG 4:4:4", {"-quality", "10", "-sampling-factor", "1x1"}, "JPEG:", jpeg},
        {"WebP lossy", {"-quality", "0"}, "WEBP:", webp},
        {"WebP lossy with alpha", {"-quality", "0", "-alpha", "on", "-channel", "A", "-evaluate", "set", "50%",
                                   "+channel"}, "WEBP:", webp},
        {"WebP lossless", {"-define", "webp:lossless=true"}, "WEBP:", webp},
    };
    // The source arguments make the input inside ImageMagick: xc: fills a canvas of the preceding
    // -size with one colour, and logo: is its built-in 640 x 480 picture.
    const struct {
        const char* name;
        std::vector<std::string> source;
        Point size;
    } pictures[] = {
        {"flat", {"-size", "4096x1024", "xc:#336699"}, {4096, 1024}},
        {"artwork", {"logo:"}, {640, 480}},
    };
    for (const auto& picture : pictures) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << picture.name << ", " << c.name);
            // Built by hand since encodeWithConvert needs an Image as its source. The order is the
            // same: source, options, output.
            std::vector<std::string> argv = {Convert};
            argv.insert(argv.end(), picture.source.begin(), picture.source.end());
            argv.insert(argv.end(), c.options.begin(), c.options.end());
            argv.push_back(c.output + (m_dir / "made").string());
            ASSERT_EQ(test::Run(argv), 0);
            const Bytes file = test::ReadFile(m_dir / "made");
            ASSERT_FALSE(file.empty());
            // Has to exist before decode so that it catches what the codec logs.
            test::LogLines log;
            ByteArray reader = test::Reader(file);
            // A new limit for each file, so that what one picture is charged doesn't count against
            // the next.
            ImageDecodeLimit limit;
            const Image decoded = c.codec.decode(reader, limit);
            EXPECT_EQ(decoded.size(), picture.size) << file.size() << " bytes";
            const Array<String> lines = log.lines(LogKind::Fail);
            // The message after the check is evaluated only when the check fails, so lines[0] is
            // not touched on an empty list.
            EXPECT_TRUE(lines.empty()) << lines[0].toUTF8();
        }
    }
}

} // namespace imagemagick_interop_test
} // namespace hvn
