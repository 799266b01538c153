#include "framework/media/image_format_jpeg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "media_test_support.hpp"
#include "tests/support/picture_lies.hpp"
#include "tests/support/progressive_jpeg.hpp"

namespace hvn {
namespace image_format_jpeg_test {

using test::Bytes;

const ImageFormat_JPEG Jpeg;

Bytes Encode(const Image& image, int32 quality) {
    return test::EncodeWith([&](IWriter& writer) { return Jpeg.encode(image, writer, quality); });
}

// Gentle gradients survive JPEG almost unchanged.
Image Smooth(int32 width, int32 height, uint8 alpha = 255) {
    Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    for (int32 y = 0; y < height; ++y) {
        for (int32 x = 0; x < width; ++x) {
            image[y][x] = Color(static_cast<uint8>(x * 4), static_cast<uint8>(y * 4), 128, alpha);
        }
    }
    return image;
}

// A segment: marker, then the 16-bit length and `payload` bytes.
void Segment(Bytes& b, uint8 marker, std::size_t payload) {
    b.insert(b.end(), {0xFF, marker, static_cast<uint8>((payload + 2) >> 8), static_cast<uint8>(payload + 2)});
    b.insert(b.end(), payload, 0);
}

Bytes Jfif() {
    Bytes b = {0xFF, 0xD8};
    Segment(b, 0xE0, 14);
    std::copy_n("JFIF", 4, b.begin() + 6);
    return b;
}

void FrameHeader(Bytes& b, uint16 width, uint16 height) {
    b.insert(b.end(), {0xFF, 0xC0, 0x00, 0x11, 0x08, static_cast<uint8>(height >> 8), static_cast<uint8>(height),
                       static_cast<uint8>(width >> 8), static_cast<uint8>(width), 3});
    b.insert(b.end(), 9, 0);
}

// The headers a decoder reads before the first scan: a baseline frame of the size with three
// components, and the scan header; no tables or data follow.
Bytes HeadersOfSize(uint16 width, uint16 height) {
    // JFIF 1.01, no thumbnail.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    b.insert(b.end(), {0xFF, 0xC0, 0x00, 0x11, 0x08, static_cast<uint8>(height >> 8), static_cast<uint8>(height),
                       static_cast<uint8>(width >> 8), static_cast<uint8>(width), 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 0x3F, 0, 0xFF, 0xD9});
    return b;
}

TEST(ImageFormatJPEG, RoundTripIsCloseAndOpaque) {
    const Image image = Smooth(48, 40, 0); // fully transparent: colours are encoded as they stand
    const Image decoded = test::Decode(Jpeg, Encode(image, 100));
    ASSERT_EQ(decoded.size(), image.size());
    Image expected = test::Opaque(image);
    EXPECT_LE(test::MaxDifference(decoded, expected), 6);
    const Image rougher = test::Decode(Jpeg, test::Encode(Jpeg, image));
    EXPECT_LE(test::MaxDifference(rougher, expected), 12);
}

TEST(ImageFormatJPEG, QualityIsClampedAndDefaultsTo90) {
    const Image image = test::Pattern(32, 32);
    EXPECT_EQ(Encode(image, 150), Encode(image, 100));
    EXPECT_EQ(Encode(image, -5), Encode(image, 0));
    EXPECT_NE(Encode(image, 0), Encode(image, 100));
    EXPECT_EQ(test::Encode(Jpeg, image), Encode(image, 90));
}

TEST(ImageFormatJPEG, SizeByWalkingTheMarkers) {
    Bytes walked = Jfif();
    Segment(walked, 0xDB, 67); // quantisation table
    Segment(walked, 0xC4, 30); // Huffman table: not a frame header
    FrameHeader(walked, 320, 200);
    Bytes cut(walked.begin(), walked.end() - 12);
    // No application segment and no frame: the segment at 2 is not one.
    Bytes bare = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x12, 0x34, 0x05, 0x06};
    bare.resize(40, 0);
    // As other encoders start: a table first, an Adobe APP14 first (`cjpeg -rgb`), stray bytes
    // between segments (libjpeg skips them).
    const Bytes own = Encode(Smooth(227, 149), 90);
    const struct {
        const char* name;
        Bytes file;
        Point size;
    } cases[] = {
        {"after DQT and DHT", walked, Point(320, 200)},
        {"cut before the frame header", cut, Point(0, 0)},
        {"no application marker and no frame", bare, Point(0, 0)},
        {"DQT first", test::lies::DqtFirst(own), Point(227, 149)},
        {"APP14 first", test::lies::Adobe14First(own), Point(227, 149)},
        {"a stray byte before DHT", test::lies::WithStrayByteBeforeDht(own), Point(227, 149)},
        {"four components (CMYK), never shown", test::lies::AsFourComponents(own), Point(0, 0)},
        {"our own file", Encode(Image(77, 5), 50), Point(77, 5)},
        {"not a JPEG", Bytes(30, 0xFF), Point(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray reader = test::Reader(c.file);
        EXPECT_EQ(Jpeg.getSize(reader), c.size);
        EXPECT_EQ(reader.getPos(), 0);
    }

    ImageHeader header{};
    std::copy_n(walked.begin(), 16, header.begin());
    EXPECT_TRUE(Jpeg.isHeader(header));
    // Any segment may come first; a restart, scan or end marker may not.
    for (const uint8 first : {0xE1, 0xEE, 0xDB, 0xC4, 0xFE, 0xC0}) {
        header[3] = first;
        EXPECT_TRUE(Jpeg.isHeader(header)) << int{first};
    }
    for (const uint8 first : {0xD0, 0xD8, 0xD9, 0xDA, 0x00, 0xFF}) {
        header[3] = first;
        EXPECT_FALSE(Jpeg.isHeader(header)) << int{first};
    }
    EXPECT_EQ(Jpeg.possibleExtensions(), (Array<String>{U"jpg", U"jpeg"}));
}

TEST(ImageFormatJPEG, RejectsBrokenFiles) {
    const Bytes good = Encode(test::Pattern(64, 64), 90);
    auto cut = [&](std::size_t length) { return Bytes(good.begin(), good.begin() + length); };
    Bytes huge = Jfif();
    FrameHeader(huge, 9000, 16);
    Bytes garbage = good;
    std::fill(garbage.begin() + 2, garbage.begin() + 40, 0x11);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"start marker only", cut(2)},
        {"garbled headers", garbage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExpectRejected(Jpeg, c.file, "ImageFormat_JPEG::decode()");
    }
    // The size limit, on each side alone: refused once the headers are read, before any data.
    test::ExpectRejected(Jpeg, HeadersOfSize(9000, 16), "ImageFormat_JPEG::decode()", "Image size (9000x16) not supported");
    test::ExpectRejected(Jpeg, HeadersOfSize(16, 9000), "ImageFormat_JPEG::decode()", "Image size (16x9000) not supported");
}

// Each scan of a progressive picture is a pass over all of its blocks: 500 scans of 8000 x 4000
// took 22 s. The scans are bounded by the size, 2^30 pixel-scans and at most 500: past the bound
// the picture is refused before its pixels are made, at the bound it decodes.
TEST(ImageFormatJPEG, ScansAreBoundedByThePicturesSize) {
    // An ordinary progressive picture (libjpeg's own 10 scans) decodes like any other.
    const Image colour = test::Decode(Jpeg, test::ProgressiveColourJpeg(64, 48));
    ASSERT_EQ(colour.size(), Point(64, 48));
    EXPECT_LE(test::MaxDifference(Image(1, 1, colour[10][10]), Image(1, 1, Color(80, 80, 0, 255))), 8);

    const Bytes small = test::ProgressiveGreyJpeg(64, 64, 501);
    // 2048 x 2048 has the blocks of 4096 x 1024: one file serves each side alone.
    const Bytes large = test::ProgressiveGreyJpeg(2048, 2048, 257);
    const struct {
        uint32 width, height;
        int scans;
        Bytes file;
    } cases[] = {
        {64, 64, 500, test::WithoutLastScan(small)},
        {64, 64, 501, small},
        {2048, 2048, 256, test::WithoutLastScan(large)},
        {2048, 2048, 257, large},
        {4096, 1024, 257, test::WithStatedSize(large, 4096, 1024)},
        {1024, 4096, 257, test::WithStatedSize(large, 1024, 4096)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << c.scans << " scans");
        const uint64 bound = std::min<uint64>(500, (uint64{1} << 30) / (uint64{c.width} * c.height));
        if (static_cast<uint64>(c.scans) > bound) {
            test::ExpectRejected(Jpeg, c.file, "ImageFormat_JPEG::decode()",
                                 "more than " + std::to_string(bound) + " scans, the most for " +
                                     std::to_string(c.width) + "x" + std::to_string(c.height) + " pixels");
            continue;
        }
        test::LogLines log;
        const Image image = test::Decode(Jpeg, c.file);
        ASSERT_EQ(image.size(), Point(static_cast<int32>(c.width), static_cast<int32>(c.height)));
        EXPECT_LE(std::abs(image[c.height - 1][c.width - 1].r - 128), 1);
        EXPECT_EQ(image[c.height - 1][c.width - 1].a, 255);
        EXPECT_TRUE(log.lines().empty());
    }
}

// Data the decoder only warns about still gives what it decoded: a picture with stray bytes
// before its end marker whole, a cut-off scan its top rows at the frame's size.
// Stray bytes between segments leave the picture whole; data lost (a file cut short) is damage,
// not a picture grey where the data was missing.
TEST(ImageFormatJPEG, StrayBytesAreWarnedAndLostDataIsDamage) {
    const Image image = Smooth(48, 64);
    const Bytes good = Encode(image, 100);
    ASSERT_EQ(good[good.size() - 2], 0xFF);
    ASSERT_EQ(good[good.size() - 1], 0xD9);
    Bytes stray = good;
    stray.insert(stray.end() - 2, {0x12, 0x34, 0x56});
    const Image whole = test::Decode(Jpeg, stray);
    ASSERT_EQ(whole.size(), image.size());
    EXPECT_LE(test::MaxDifference(whole, test::Opaque(image)), 6);

    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 3 / 4));
    test::ExpectRejected(Jpeg, cut, "ImageFormat_JPEG::decode()", "Premature end of JPEG file");
    // A marker inside the scan: the data segment ends early.
    Bytes marker = cut;
    marker.insert(marker.end(), {0xFF, 0xD9});
    test::ExpectRejected(Jpeg, marker, "ImageFormat_JPEG::decode()",
                         "Corrupt JPEG data: premature end of data segment");
}

// Files laid out as other encoders lay them decode as the usual ones do; a frame of four
// components (CMYK) is refused as one the decoder cannot show, before its pixels are asked for.
TEST(ImageFormatJPEG, EveryLayoutLibjpegReadsDecodes) {
    const Image image = Smooth(227, 149);
    const Bytes own = Encode(image, 100);
    const Image expected = test::Decode(Jpeg, own);
    ASSERT_EQ(expected.size(), image.size());
    for (const Bytes& file : {test::lies::DqtFirst(own), test::lies::Adobe14First(own),
                              test::lies::WithStrayByteBeforeDht(own)}) {
        const Image decoded = test::Decode(Jpeg, file);
        ASSERT_EQ(decoded.size(), image.size());
        EXPECT_EQ(decoded.asArray(), expected.asArray());
    }
    bool asked = false;
    ImageDecodeLimit limit;
    limit.reserve = [&](uint64, ImageDecodeLimit::Holding what) {
        asked = asked || what == ImageDecodeLimit::Holding::Pixels;
        return true;
    };
    test::LogLines log;
    ByteArray reader = test::Reader(test::lies::AsFourComponents(own));
    EXPECT_TRUE(Jpeg.decode(reader, limit).isEmpty());
    EXPECT_FALSE(asked);
    EXPECT_EQ(log.lines(LogKind::Fail),
              (Array<String>{U"❌ ImageFormat_JPEG::decode(): 4 colour components (CMYK?) are not supported"}));
}

} // namespace image_format_jpeg_test
} // namespace hvn
