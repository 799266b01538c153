/*
 * Tests the BMP codec with small files put together byte by byte and with pictures it encodes
 * itself. Header() writes the 54 header bytes through Put16 and Put32; a test then patches further
 * fields, appends palette or pixel bytes and hands the result to the test:: helpers together with
 * the shared Bmp object. Cases that must fail create a LogLines object before calling the codec
 * and afterwards compare the fail lines it holds, so the wording of the messages is part of what
 * is tested.
 */
#include "framework/media/image_format_bmp.hpp"

#include <gtest/gtest.h>

#include "media_test_support.hpp"

namespace hvn {
namespace image_format_bmp_test {

using test::Bytes;

const ImageFormat_BMP Bmp;

// Stores the low 16 bits of v, low byte first, and drops the rest: 8193 (0x2001) becomes 01 20. It
// overwrites in place without a bounds check, so b must already hold at + 2 bytes.
void Put16(Bytes& b, std::size_t at, uint32 v) {
    b[at] = static_cast<uint8>(v);
    b[at + 1] = static_cast<uint8>(v >> 8);
}

// Writing the low half before the high half keeps all four bytes little-endian: 78 becomes 4E 00
// 00 00.
void Put32(Bytes& b, std::size_t at, uint32 v) {
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}

// A bitmap header with the given fields; pixel bytes are appended by the caller.
Bytes Header(int32 width, int32 height, uint32 bitsPerPixel, uint32 infoSize = 40, uint32 compression = 0) {
    // 14 bytes of file header and 40 of information header. Fields not set below stay zero, among
    // them the file size at 2, the pixel offset at 10 and the palette count at 46; tests that need
    // them patch them.
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 14, infoSize);
    // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF and
    // reads back as negative.
    Put32(b, 18, static_cast<uint32>(width));
    Put32(b, 22, static_cast<uint32>(height));
    Put16(b, 26, 1);
    Put16(b, 28, bitsPerPixel);
    Put32(b, 30, compression);
    return b;
}

void Append(Bytes& b, std::initializer_list<uint8> bytes) {
    b.insert(b.end(), bytes);
}

TEST(ImageFormatBMP, EncodesTheDocumentedLayout) {
    Image image(3, 2);
    image[0][0] = Color(1, 2, 3, 4);
    image[1][2] = Color(10, 20, 30, 0);
    const Bytes file = test::Encode(Bmp, image);
    // Three pixels take 9 bytes, padded to 12; two such rows are 24 bytes, plus 54 of headers.
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    const Bytes expectedHeader = [] {
        Bytes h = Header(3, 2, 24);
        // The encoder fills in three fields that Header() leaves at zero: file size 78, pixel
        // offset 54 and pixel data size 24.
        Put32(h, 2, 78);
        Put32(h, 10, 54);
        Put32(h, 34, 24);
        return h;
    }();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), expectedHeader);
    // Bottom row first, blue-green-red, three zero bytes of padding per row.
    const Bytes bottom = {0, 0, 0, 0, 0, 0, 30, 20, 10, 0, 0, 0};
    // The alpha of 4 has no place in a 24-bit pixel, so only 3, 2, 1 appear.
    const Bytes top = {3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 66), bottom);
    EXPECT_EQ(Bytes(file.begin() + 66, file.end()), top);
}

TEST(ImageFormatBMP, RoundTripMakesAlphaOpaque) {
    // The widths 1, 3, 4, 5 and 7 need 1, 3, 0, 1 and 3 padding bytes per row, so a wrong row
    // length shows up as shifted pixels.
    for (const Point size : {Point(1, 1), Point(3, 2), Point(4, 4), Point(5, 3), Point(7, 9)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const Image image = test::Pattern(size.x, size.y);
        const Image decoded = test::Decode(Bmp, test::Encode(Bmp, image));
        EXPECT_EQ(decoded.size(), size);
        EXPECT_EQ(decoded.asArray(), test::Opaque(image).asArray());
    }
}

TEST(ImageFormatBMP, DecodesEachPixelLayout) {
    // 2x2 images; the first stored row is listed first.
    Bytes bottomUp24 = Header(2, 2, 24);
    // Two pixels are 6 bytes, so each row ends in two padding bytes.
    Append(bottomUp24, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    // A negative height marks rows stored top first. The bytes equal those above, so the expected
    // rows simply swap.
    Bytes topDown24 = Header(2, -2, 24);
    Append(topDown24, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    Bytes bgra32 = Header(2, -2, 32);
    Append(bgra32, {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 10, 11, 12, 1});
    Bytes palette8 = Header(2, -2, 8);
    // A palette count of zero stands for all 256 entries of four bytes each, hence 1024 bytes
    // before the pixels.
    Bytes palette(1024, 0);
    palette[4 * 1 + 0] = 30; // entry 1: blue, green, red, unused
    palette[4 * 1 + 1] = 20;
    palette[4 * 1 + 2] = 10;
    palette[4 * 1 + 3] = 99;
    palette[4 * 255 + 2] = 255;
    palette8.insert(palette8.end(), palette.begin(), palette.end());
    // Each row is two indices and two padding bytes. Index 0 was left all zero and must come out
    // as opaque black.
    Append(palette8, {1, 0, 0, 0, 255, 1, 0, 0});

    // The file is held by reference, so each entry has to name a local that outlives the table,
    // not a temporary.
    struct Case {
        const char* name;
        const Bytes& file;
        Color topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {"24-bit bottom-up", bottomUp24, {9, 8, 7, 255}, {12, 11, 10, 255}, {3, 2, 1, 255}, {6, 5, 4, 255}},
        {"24-bit top-down", topDown24, {3, 2, 1, 255}, {6, 5, 4, 255}, {9, 8, 7, 255}, {12, 11, 10, 255}},
        {"32-bit keeps alpha", bgra32, {3, 2, 1, 0}, {6, 5, 4, 128}, {9, 8, 7, 255}, {12, 11, 10, 1}},
        {"8-bit palette", palette8, {10, 20, 30, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}, {10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = test::Decode(Bmp, c.file);
        // A fatal check, because the lines below index the picture by row and column and need it
        // to be 2x2.
        ASSERT_EQ(image.size(), Point(2, 2));
        EXPECT_EQ(image[0][0], c.topLeft);
        EXPECT_EQ(image[0][1], c.topRight);
        EXPECT_EQ(image[1][0], c.bottomLeft);
        EXPECT_EQ(image[1][1], c.bottomRight);
    }
}

// Writers may store fewer than 256 palette entries ("colours used") and put the pixels after a
// gap; the pixel-offset field says where they start.
TEST(ImageFormatBMP, ShortPaletteAndPixelOffset) {
    Bytes file = Header(3, 1, 8);
    Put32(file, 46, 2);          // two palette entries
    Put32(file, 10, 54 + 8 + 4); // four spare bytes after the palette
    // Entry 0 is (10, 20, 30) and entry 1 is (255, 0, 0), both stored blue first.
    Append(file, {30, 20, 10, 0, 0, 0, 255, 0});
    // If the gap were read as pixels, index 0xEE would lie beyond the two entries and give black
    // instead of the expected colours.
    Append(file, {0xEE, 0xEE, 0xEE, 0xEE});
    Append(file, {1, 0, 1, 0});
    const Image image = test::Decode(Bmp, file);
    ASSERT_EQ(image.size(), Point(3, 1));
    EXPECT_EQ(image[0][0], Color(255, 0, 0, 255));
    EXPECT_EQ(image[0][1], Color(10, 20, 30, 255));
    EXPECT_EQ(image[0][2], Color(255, 0, 0, 255));

    // An entry beyond the stored palette is black; an offset inside the header is not followed.
    Bytes outOfRange = Header(1, 1, 8);
    Put32(outOfRange, 46, 1);
    // Offset 14 points into the headers, so the pixels are taken from right after the single
    // palette entry: the first is index 7, which that palette does not have.
    Put32(outOfRange, 10, 14);
    Append(outOfRange, {1, 2, 3, 0, 7, 0, 0, 0});
    EXPECT_EQ(test::Decode(Bmp, outOfRange).asArray(), (Array<Color>{Color(0, 0, 0, 255)}));
}

TEST(ImageFormatBMP, LargestWidthDecodes) {
    Bytes file = Header(8192, 1, 24);
    // 8192 * 3 is a multiple of four, so the row needs no padding, and the last column is read
    // from the last three bytes of the file.
    file.resize(file.size() + 8192 * 3, 0x40);
    const Image image = test::Decode(Bmp, file);
    EXPECT_EQ(image.size(), Point(8192, 1));
    EXPECT_EQ(image[0][8191], Color(0x40, 0x40, 0x40, 255));
}

// Hostile and unsupported files: an empty image and one fail line, never an over-read.
TEST(ImageFormatBMP, RejectsBadFiles) {
    // Rows of 15 bytes padded to 16, four of them: 118 bytes in all, so dropping one byte already
    // cuts the last row.
    const Bytes good = test::Encode(Bmp, test::Pattern(5, 4));
    auto withRgb16 = [] {
        Bytes b = Header(2, 2, 16);
        b.resize(b.size() + 16, 0);
        return b;
    };
    auto withRgb4 = [] {
        Bytes b = Header(2, 2, 4);
        b.resize(b.size() + 8, 0);
        return b;
    };
    // Works on its own copy of b. The zeros stand in for pixel data, so that a case fails for its
    // header field and not for its length; "palette cut short" instead stops at 1000 of the 1024
    // palette bytes on purpose.
    auto padded = [](Bytes b, std::size_t extra) {
        b.resize(b.size() + extra, 0);
        return b;
    };
    // Owns its bytes, unlike the table of pixel layouts, because these files are mostly
    // temporaries.
    struct Case {
        const char* name;
        Bytes file;
        const char32_t* message;
    };
    // The INT32_MIN row expects the height 2147483648, which an int32 cannot hold, so the codec
    // has to form the magnitude in a wider or unsigned type.
    const Case cases[] = {
        {"empty", {}, U"❌ ImageFormat_BMP::decode(): the header is truncated"},
        {"short header", Bytes(good.begin(), good.begin() + 53), U"❌ ImageFormat_BMP::decode(): the header is truncated"},
        {"124-byte info header", padded(Header(2, 2, 24, 124), 16),
         U"❌ ImageFormat_BMP::decode(): only the 40-byte information header is supported"},
        {"run-length compression", padded(Header(2, 2, 8, 40, 1), 1040),
         U"❌ ImageFormat_BMP::decode(): compressed bitmaps are not supported"},
        {"8193 wide", padded(Header(8193, 1, 24), 8196 * 3),
         U"❌ ImageFormat_BMP::decode(): Image size (8193x1) not supported"},
        {"8193 tall", padded(Header(1, 8193, 24), 8193 * 4),
         U"❌ ImageFormat_BMP::decode(): Image size (1x8193) not supported"},
        {"zero height", Header(4, 0, 24), U"❌ ImageFormat_BMP::decode(): Image size (4x0) not supported"},
        {"negative width", Header(-4, 4, 24), U"❌ ImageFormat_BMP::decode(): Image size (-4x4) not supported"},
        {"smallest height", padded(Header(1, INT32_MIN, 24), 4),
         U"❌ ImageFormat_BMP::decode(): Image size (1x2147483648) not supported"},
        {"16 bits per pixel", withRgb16(), U"❌ ImageFormat_BMP::decode(): 16 bits per pixel are not supported"},
        {"4 bits per pixel", withRgb4(), U"❌ ImageFormat_BMP::decode(): 4 bits per pixel are not supported"},
        {"pixels cut short", Bytes(good.begin(), good.end() - 1),
         U"❌ ImageFormat_BMP::decode(): the pixel data is truncated"},
        {"palette cut short", padded(Header(2, 2, 8), 1000),
         U"❌ ImageFormat_BMP::decode(): the pixel data is truncated"},
        {"palette of 257 colours", [] {
             Bytes b = Header(2, 2, 8);
             Put32(b, 46, 257);
             // 257 entries of four bytes and two rows of four: the file is complete, which leaves
             // the colour count as the only reason to refuse it.
             b.resize(b.size() + 1028 + 8, 0);
             return b;
         }(),
         U"❌ ImageFormat_BMP::decode(): a palette of 257 colours is not supported"},
        {"pixel offset beyond the end", [&] {
             Bytes b = good;
             // Sixteen below 2^31: adding the 64 pixel bytes overflows a signed 32-bit sum, and a
             // wrapped end position must not pass the length check.
             Put32(b, 10, 0x7FFFFFF0);
             return b;
         }(),
         U"❌ ImageFormat_BMP::decode(): the pixel data is truncated"},
        // Claims 8192 x 8192 but holds nothing: refused before 256 MiB are allocated.
        {"huge claim", Header(8192, 8192, 32), U"❌ ImageFormat_BMP::decode(): the pixel data is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the comparison below sees the lines of one decode only and
        // also catches a second fail line.
        test::LogLines log;
        EXPECT_TRUE(test::Decode(Bmp, c.file).isEmpty());
        EXPECT_EQ(log.lines(LogKind::Fail), (Array<String>{c.message}));
    }
}

TEST(ImageFormatBMP, Header) {
    test::Bytes header(16, 0);
    header[0] = 'B';
    header[1] = 'M';
    ImageHeader bytes{};
    std::copy(header.begin(), header.end(), bytes.begin());
    EXPECT_TRUE(Bmp.isHeader(bytes));
    // The two letters decide: the other 14 bytes were zero when the header was accepted, and
    // changing one letter is enough to refuse it.
    bytes[1] = 'A';
    EXPECT_FALSE(Bmp.isHeader(bytes));
    EXPECT_EQ(Bmp.possibleExtensions(), (Array<String>{U"bmp"}));
    EXPECT_EQ(Bmp.format(), ImageFormat::BMP);
}

TEST(ImageFormatBMP, GetSize) {
    // A top-down file still reports a positive height: -5 becomes 5.
    ByteArray topDown = test::Reader(Header(7, -5, 24));
    EXPECT_EQ(Bmp.getSize(topDown), Point(7, 5));
    EXPECT_EQ(topDown.getPos(), 0); // looked ahead, not read
    ByteArray bottomUp = test::Reader(Header(3, 9, 8));
    EXPECT_EQ(Bmp.getSize(bottomUp), Point(3, 9));
    // The height field takes bytes 22 to 25 counted from zero, so 25 bytes end one short of it.
    ByteArray shortData = test::Reader(Bytes(25, 0));
    EXPECT_EQ(Bmp.getSize(shortData), Point(0, 0));
}

TEST(ImageFormatBMP, EncoderReportsFailures) {
    const Image image = test::Pattern(9, 9);
    // A row of 9 pixels is 27 bytes, padded to 28, so the file has 54 + 252 = 306 bytes. The
    // capacities stop the writer at the start, one byte short of the headers, after them, after
    // one row, and one byte short of the end.
    for (const int64 capacity : {0, 53, 54, 54 + 28, 54 + 28 * 9 - 1}) {
        SCOPED_TRACE(capacity);
        test::LogLines log;
        test::FailingWriter full(capacity);
        EXPECT_FALSE(Bmp.encode(image, full));
        EXPECT_EQ(log.lines(LogKind::Fail), (Array<String>{U"❌ ImageFormat_BMP::encode(): writing failed"}));
    }
    // Exactly the file's size: encode() must succeed without trying to write a byte more.
    test::FailingWriter roomy(54 + 28 * 9);
    EXPECT_TRUE(Bmp.encode(image, roomy));

    test::LogLines log;
    MemoryWriter memory;
    EXPECT_FALSE(Bmp.encode(Image(), memory));
    // The empty image is refused before any header byte goes out.
    EXPECT_EQ(memory.size(), 0);
    EXPECT_EQ(log.lines(LogKind::Fail), (Array<String>{U"❌ ImageFormat_BMP::encode(): Image is empty"}));
    BinaryWriter closed;
    EXPECT_FALSE(Bmp.encode(image, closed));
}

} // namespace image_format_bmp_test
} // namespace hvn
