/*
 * Tests a codec for the six PPM variants, P1 to P6, with files written out as string literals.
 * Decoding is compared with small images built by hand, encoding with the exact expected bytes,
 * and round trips link the two for images that a variant can hold without loss. The cases also fix
 * where the decoder is lenient: text samples and P4 bits may end early and leave the remaining
 * pixels unset, while P5 and P6 data that ends early is refused. Sizes are read from the header
 * alone, without moving the reader.
 */
#include "framework/media/image_format_ppm.hpp"

#include <gtest/gtest.h>

#include <string>

#include "media_test_support.hpp"

namespace hvn {
namespace image_format_ppm_test {

using test::Bytes;

const ImageFormat_PPM Ppm;
const Color White(255, 255, 255, 255);
const Color Black(0, 0, 0, 255);
const Color Clear(0, 0, 0, 0);

// Takes a std::string and not a C string, so that samples of value 0 inside a binary file are
// kept.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Yields no bytes when the codec refuses to encode, which the test with an unknown PPMType relies
// on.
Bytes Encode(const Image& image, PPMType type) {
    return test::EncodeWith([&](IWriter& writer) { return Ppm.encode(image, writer, type); });
}

Image Row(std::initializer_list<Color> pixels) {
    Image image(pixels.size(), 1);
    std::size_t x = 0;
    for (const Color& c : pixels) image[0][x++] = c;
    return image;
}

TEST(ImageFormatPPM, DecodesEachVariant) {
    struct Case {
        const char* name;
        std::string file;
        Image expected;
    };
    // In P1 a 0 is white and a 1 is black. Samples are scaled to 255 by the stated maximum: 8 of
    // 15 gives 136, and 50 of 100 gives 127.5, rounded to 128, while 101 of 100 is held at 255. A
    // pixel that the text breaks off inside keeps alpha 0, as in the P3 case ending in 4. Exactly
    // one blank separates the P6 header from the data, so a second line feed is already the red
    // value 10.
    const Case cases[] = {
        {"P1", "P1\n2 1\n0 1\n", Row({White, Black})},
        {"P1 lines need not match rows", "P1\n2 2\n1\n0 1\n", [] {
             Image i(2, 2);
             i[0][0] = Black;
             i[0][1] = White;
             i[1][0] = Black;
             return i;
         }()},
        {"P1 without separators", "P1\n3 1\n010", Row({White, Black, White})},
        {"P2 max 15", "P2\n3 1\n15\n15 8 0\n", Row({White, Color(136, 136, 136), Black})},
        {"P2 runs of whitespace", "P2\n3 1\n255\n7 \t 9 \n\n 4", Row({Color(7, 7, 7), Color(9, 9, 9), Color(4, 4, 4)})},
        {"P2 CRLF", "P2\r\n2 1\r\n255\r\n1 2\r\n", Row({Color(1, 1, 1), Color(2, 2, 2)})},
        {"P3 fills in order", "P3\n2 1\n255\n1 2 3\n4 5 6\n", Row({Color(1, 2, 3), Color(4, 5, 6)})},
        {"P3 with trailing blanks", "P3\n2 1\n255\n1 2 3 \n4 5 6 \n", Row({Color(1, 2, 3), Color(4, 5, 6)})},
        {"P3 short pixel", "P3\n2 1\n255\n1 2 3 4\n", Row({Color(1, 2, 3), Color(4, 0, 0, 0)})},
        {"P4 nine wide", std::string("P4\n9 1\n") + char(0x80) + char(0x80), [] {
             // P4 puts the leftmost pixel in the highest bit and starts each row on a new byte.
             // The first 0x80 blackens pixel 0, the second pixel 8, and the seven bits after that
             // are padding.
             Image i(9, 1, White);
             i[0][0] = Black;
             i[0][8] = Black;
             return i;
         }()},
        {"P5", std::string("P5\n2 1\n255\n") + char(0) + char(200), Row({Black, Color(200, 200, 200)})},
        {"P6 first byte is a line feed", "P6\n1 1\n255\n\n\1\2", Row({Color(10, 1, 2)})},
        {"P6 comment after the magic", "P6\n# made by hand\n1 1\n255\nabc", Row({Color('a', 'b', 'c')})},
        {"P6 max 100", std::string("P6\n1 1\n100\n") + char(50) + char(100) + char(101), Row({Color(128, 255, 255)})},
        {"P2 short keeps what was read", "P2\n2 2\n255\n9", [] {
             // Only one of four samples is present; the other three pixels keep the value a new
             // Image has.
             Image i(2, 2);
             i[0][0] = Color(9, 9, 9);
             return i;
         }()},
        {"P3 extra values ignored", "P3\n1 1\n255\n1 2 3 4 5 6 7\n", Row({Color(1, 2, 3)})},
        {"P1 extra columns and rows ignored", "P1\n1 1\n0 1 1\n1\n", Row({White})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = test::Decode(Ppm, Text(c.file));
        EXPECT_EQ(image.size(), c.expected.size());
        EXPECT_EQ(image.asArray(), c.expected.asArray());
    }
}

TEST(ImageFormatPPM, WritesEachVariant) {
    // Light, dark, and a grey whose luminance is 127.
    const Image image = Row({Color(255, 255, 255, 0), Color(0, 0, 10), Color(127, 128, 126)});
    // P1 and P4 turn luminance 127 into black. In P4 the pixels 0 1 1 fill the top bits of one
    // byte, 0110 0000, which is 0x60. The alpha of 0 in the first pixel has no effect on the
    // output.
    const struct {
        PPMType type;
        std::string text;
    } cases[] = {
        {PPMType::P1, "P1\n3 1\n0 1 1\n"},
        {PPMType::P2, "P2\n3 1\n255\n255 1 127\n"},
        {PPMType::P3, "P3\n3 1\n255\n255 255 255 0 0 10 127 128 126\n"},
        {PPMType::P4, std::string("P4\n3 1\n") + char(0x60)},
        {PPMType::P5, std::string("P5\n3 1\n255\n") + char(255) + char(1) + char(127)},
        {PPMType::P6, std::string("P6\n3 1\n255\n") + char(255) + char(255) + char(255) + char(0) + char(0) + char(10) +
                          char(127) + char(128) + char(126)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(AsText(Encode(image, c.type)), c.text);
    }
    EXPECT_EQ(test::Encode(Ppm, image), Encode(image, PPMType::P6));
    // 7 matches no variant, so nothing may be written, not even a header.
    EXPECT_TRUE(Encode(image, static_cast<PPMType>(7)).empty());
}

TEST(ImageFormatPPM, RoundTripsAndRowBytes) {
    // The format has no alpha, so the image has to be opaque to come back equal.
    const Image image = test::Opaque(test::Pattern(17, 5));
    for (const PPMType type : {PPMType::P3, PPMType::P6}) {
        EXPECT_EQ(test::Decode(Ppm, Encode(image, type)).asArray(), image.asArray());
    }
    Image grey = image;
    // With three equal channels the luminance is that same value, so the grey variants lose
    // nothing.
    grey.forEachPixel([](Color& c) { c = Color(c.g, c.g, c.g); });
    for (const PPMType type : {PPMType::P2, PPMType::P5}) {
        EXPECT_EQ(test::Decode(Ppm, Encode(grey, type)).asArray(), grey.asArray());
    }
    Image bits = grey;
    // Black or white is all that one bit can hold. 17 pixels a row also make P4 use a third byte
    // with seven bits of padding.
    bits.forEachPixel([](Color& c) { c = c.r < 128 ? Black : White; });
    for (const PPMType type : {PPMType::P1, PPMType::P4}) {
        EXPECT_EQ(test::Decode(Ppm, Encode(bits, type)).asArray(), bits.asArray());
    }
    // One byte per row at 8 pixels, two at 9.
    EXPECT_EQ(Encode(Image(8, 3, White), PPMType::P4).size(), std::string("P4\n8 3\n").size() + 3);
    // 9 pixels need two bytes a row, so three rows take 6 bytes behind the header.
    EXPECT_EQ(Encode(Image(9, 3, White), PPMType::P4).size(), std::string("P4\n9 3\n").size() + 6);
}

TEST(ImageFormatPPM, BitmapDataThatEndsEarlyKeepsWhatWasRead) {
    // One byte covers pixels 0 to 7 of the first row. Pixel 8 would need the second byte, so it
    // and the whole second row stay clear.
    const Image image = test::Decode(Ppm, Text(std::string("P4\n9 2\n") + char(0xFF)));
    ASSERT_EQ(image.size(), Point(9, 2));
    EXPECT_EQ(image[0][7], Black);
    EXPECT_EQ(image[0][8], Clear);
    EXPECT_EQ(image[1][0], Clear);
}

TEST(ImageFormatPPM, RejectsBrokenFiles) {
    // Text that is not a number is refused, unlike text that merely ends early. The twenty nines
    // are more than 64 bits can hold, so the number must not wrap round to a small width.
    const char* cases[] = {
        "P",                    // short magic
        "P7\n1 1\n255\n",       // unknown variant
        "Q6\n1 1\n255\n",       //
        "P6\n1 1\n65535\nabcdef", // binary samples of two bytes
        "P6\n2 2\n255\nabc",    // ends early
        "P5\n2 1\n255\n",       //
        "P6\n1 1\n0\nabc",      // maximum value 0
        "P2\n1 1\n0\n1\n",      //
        "P2\n2 1\n255\n1 x\n",  // not a number
        "P6\nx 1\n255\nabc",    // bad header
        "P6\n1\n",              // no height
        "P1\n0 5\n",            // no pixels
        "P6\n99999999999999999999 1\n255\n",
    };
    for (const char* file : cases) {
        SCOPED_TRACE(file);
        test::ExpectRejected(Ppm, Text(file), "ImageFormat_PPM::decode()");
    }
    // The size limit, on each side alone, with every pixel present.
    std::string pixels;
    // 8193 samples fill either shape completely, so that only the size is left to object to.
    for (int i = 0; i < 8193; ++i) pixels += "0 ";
    test::ExpectRejected(Ppm, Text("P1\n8193 1\n" + pixels), "ImageFormat_PPM::decode()",
                         "Image size (8193x1) not supported");
    test::ExpectRejected(Ppm, Text("P1\n1 8193\n" + pixels), "ImageFormat_PPM::decode()",
                         "Image size (1x8193) not supported");
}

TEST(ImageFormatPPM, SizeFromTheHeader) {
    const struct {
        const char* file;
        Point size;
    } cases[] = {
        {"P6\n4 2\n255\n", Point(4, 2)},
        {"P6\n# comment\n4 2\n255\n", Point(4, 2)},
        {"P1\n12\t34\n", Point(12, 34)},
        {"P3 7 8 255 ", Point(7, 8)},
        {"P6\n4", Point(0, 0)},
        {"nonsense", Point(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ByteArray reader = test::Reader(Text(c.file));
        EXPECT_EQ(Ppm.getSize(reader), c.size);
        EXPECT_EQ(reader.getPos(), 0);
    }
    EXPECT_EQ(Ppm.possibleExtensions(), (Array<String>{U"ppm", U"pgm", U"pbm", U"pnm"}));
    // Even a real P6 magic is not claimed as a header, so this format has to be chosen by
    // extension or by name.
    EXPECT_FALSE(Ppm.isHeader(ImageHeader{'P', '6', '\n'}));
}

} // namespace image_format_ppm_test
} // namespace hvn
