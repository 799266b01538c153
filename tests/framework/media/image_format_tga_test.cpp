/*
 * Checks a TGA codec's writing, reading, size query and refusals against bytes laid out by hand.
 * Header() builds the 18 fixed bytes and the tests append image ID and pixel bytes to it, so that
 * a broken case differs from a readable file in a chosen respect. Encoder output is compared with
 * a literal header and decoded again, while the decoder is also fed hand-made files with other row
 * orders and depths.
 */
#include "framework/media/image_format_tga.hpp"

#include <gtest/gtest.h>

#include "media_test_support.hpp"

namespace hvn {
namespace image_format_tga_test {

using test::Bytes;

const ImageFormat_TGA Tga;

// An uncompressed true-colour header; pixel bytes are appended by the caller.
Bytes Header(uint32 width, uint32 height, uint8 bitsPerPixel, uint8 descriptor, uint8 idLength = 0, uint8 type = 2) {
    // The vector starts zeroed, so the fields not set below stay 0. Sizes go low byte first: a
    // width of 640 (0x0280) becomes 0x80, 0x02.
    Bytes b(18, 0);
    b[0] = idLength;
    b[2] = type;
    b[12] = static_cast<uint8>(width);
    b[13] = static_cast<uint8>(width >> 8);
    b[14] = static_cast<uint8>(height);
    b[15] = static_cast<uint8>(height >> 8);
    b[16] = bitsPerPixel;
    b[17] = descriptor;
    return b;
}

TEST(ImageFormatTGA, WritesTheDocumentedHeaderAndRoundTrips) {
    const Bytes header = {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x80, 0x02, 0xE0, 0x01, 0x20, 0x20};
    const Bytes file = test::Encode(Tga, Image(640, 480));
    ASSERT_EQ(file.size(), 18u + 640 * 480 * 4);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), header);

    const Image image = test::Pattern(13, 6);
    const Bytes small = test::Encode(Tga, image);
    // Pixels start right after the header in the order blue, green, red, alpha, which puts the
    // first blue at 18 and the first alpha at 21.
    EXPECT_EQ(small[18], image[0][0].b);
    EXPECT_EQ(small[21], image[0][0].a);
    EXPECT_EQ(test::Decode(Tga, small).asArray(), image.asArray());
}

TEST(ImageFormatTGA, ReadsRowOrderDepthAndImageId) {
    // 2 x 2: stored rows (1,2,3) (4,5,6) / (7,8,9) (10,11,12) as blue, green, red.
    const Bytes rows24 = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
    // Descriptor 0 leaves bit 0x20 clear, which means that rows are stored from the bottom up.
    Bytes bottomUp = Header(2, 2, 24, 0);
    bottomUp.insert(bottomUp.end(), rows24.begin(), rows24.end());
    const Image up = test::Decode(Tga, bottomUp);
    ASSERT_EQ(up.size(), Point(2, 2));
    EXPECT_EQ(up[1][0], Color(1, 2, 3, 255)); // first stored row at the bottom
    EXPECT_EQ(up[0][1], Color(10, 11, 12, 255));

    Bytes withId = Header(1, 1, 32, 0x20, 10);
    // The ID bytes lie between header and pixels; if they were not skipped, 0xEE would turn up as
    // a colour.
    withId.insert(withId.end(), 10, 0xEE);
    withId.insert(withId.end(), {30, 20, 10, 0});
    EXPECT_EQ(test::Decode(Tga, withId).asArray(), (Array<Color>{Color(10, 20, 30, 0)}));

    ByteArray reader = test::Reader(bottomUp);
    EXPECT_EQ(Tga.getSize(reader), Point(2, 2));
    EXPECT_EQ(reader.getPos(), 0);
    EXPECT_EQ(Tga.possibleExtensions(), (Array<String>{U"tga"}));
}

TEST(ImageFormatTGA, RejectsWhatItCannotRead) {
    auto withPixels = [](Bytes header, std::size_t bytes) {
        header.insert(header.end(), bytes, 0x40);
        return header;
    };
    // The unsupported formats carry complete pixel data (2 x 2 at 16 bits is 8 bytes), so missing
    // bytes cannot explain their refusal. The early end has 11 of the 12 bytes needed.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"short header", Bytes(17, 0)},
        {"16 bits", withPixels(Header(2, 2, 16, 0x20), 8)},
        {"8-bit grey", withPixels(Header(2, 2, 8, 0x20, 0, 3), 4)},
        {"run-length", withPixels(Header(2, 2, 24, 0x20, 0, 10), 12)},
        {"pixels end early", withPixels(Header(2, 2, 24, 0x20), 11)},
        {"image ID beyond the data", withPixels(Header(1, 1, 24, 0x20, 200), 3)},
        {"zero width", Header(0, 2, 32, 0x20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExpectRejected(Tga, c.file, "ImageFormat_TGA::decode()");
    }
    // The size limit, on each side alone.
    test::ExpectRejected(Tga, withPixels(Header(9000, 1, 24, 0x20), 27000), "ImageFormat_TGA::decode()",
                         "Image size (9000x1) not supported");
    // 27000 bytes are 9000 pixels of 3 bytes, so the file is complete and its side length is the
    // reason expected in the log.
    test::ExpectRejected(Tga, withPixels(Header(1, 9000, 24, 0x20), 27000), "ImageFormat_TGA::decode()",
                         "Image size (1x9000) not supported");
}

} // namespace image_format_tga_test
} // namespace hvn
