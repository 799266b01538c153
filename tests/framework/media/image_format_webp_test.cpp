/*
 * Checks a WebP codec against libwebp and against its own output. Encode() runs an image through
 * the codec into bytes, which the tests decode again, compare with another encoding or damage on
 * purpose. LibraryLossless() goes to libwebp directly for images whose sides exceed the codec's
 * limit. Lossless files have to return identical pixels, lossy ones have to stay within a
 * tolerance, and broken or oversized files have to be refused with a message.
 */
#include "framework/media/image_format_webp.hpp"

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "media_test_support.hpp"

namespace hvn {
namespace image_format_webp_test {

using test::Bytes;

const ImageFormat_WebP WebP;

Bytes Encode(const Image& image, bool lossless, double quality, WebPMethod method = WebPMethod::Default) {
    return test::EncodeWith([&](IWriter& writer) { return WebP.encode(image, writer, lossless, quality, method); });
}

// Bytes written by libwebp itself, for sizes our images cannot have.
Bytes LibraryLossless(int width, int height) {
    // The cast comes first so that the whole product is computed in size_t, not in int.
    std::vector<uint8> rgba(static_cast<std::size_t>(width) * height * 4, 0x80);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
    // The bytes are copied before libwebp's buffer is freed. A failed encoding reports size 0,
    // which gives an empty vector.
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

TEST(ImageFormatWebP, LosslessKeepsEveryPixelAndIgnoresQuality) {
    // An alpha of 0 would matter because libwebp may alter the colour beneath fully transparent
    // pixels unless told to keep it exactly.
    const Image image = test::Pattern(31, 17); // alpha varies, never 0
    const Bytes file = Encode(image, true, 10.0);
    EXPECT_EQ(test::Decode(WebP, file).asArray(), image.asArray());
    EXPECT_EQ(file, Encode(image, true, 100.0));
    for (const WebPMethod method : {WebPMethod::Fast, WebPMethod::Quality, WebPMethod::MostQuality}) {
        EXPECT_EQ(test::Decode(WebP, Encode(image, true, 50.0, method)).asArray(), image.asArray());
    }
}

// libwebp reads a lossless stream on to the end of the RIFF data, past its chunk's stated size: a
// stream whose last byte stands where the pad byte of a chunk one byte shorter goes decodes whole
// there, and so here, to the same pixels.
TEST(ImageFormatWebP, ALosslessStreamRunningIntoItsPadByteDecodesAsLibwebpDecodesIt) {
    int decodedByLibwebp = 0;
    for (int32 side = 1; side <= 12; ++side) {
        for (const Point size : {Point(side, 2), Point(2, side), Point(side, side)}) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
            Bytes file = Encode(test::Pattern(size.x, size.y, static_cast<uint32>(side)), true, 50.0);
            ASSERT_GT(file.size(), 20u);
            const uint32 chunk = uint32{file[16]} | uint32{file[17]} << 8 | uint32{file[18]} << 16 | uint32{file[19]} << 24;
            if (chunk % 2 == 1) continue; // already padded
            // An even chunk of, say, 48 bytes is now declared as 47. Its last byte then sits where
            // the pad byte of an odd chunk belongs, so the file length and the RIFF size still
            // agree.
            file[16] = static_cast<uint8>(chunk - 1); // sizes below 256 here
            int width = 0;
            int height = 0;
            uint8_t* reference = WebPDecodeRGBA(file.data(), file.size(), &width, &height);
            // What libwebp itself refuses gives no reference to compare with, so that size is
            // skipped.
            if (reference == nullptr) continue;
            ++decodedByLibwebp;
            const Image decoded = test::Decode(WebP, file);
            ASSERT_EQ(decoded.size(), size);
            EXPECT_EQ(std::memcmp(decoded.dataAsUint8(), reference, decoded.size_bytes()), 0);
            WebPFree(reference);
        }
    }
    // Without this the test would pass even if each size had been skipped.
    EXPECT_GT(decodedByLibwebp, 0);
}

TEST(ImageFormatWebP, LossyIsCloseAndClampsTheQuality) {
    const Image image = test::Opaque(test::Pattern(32, 32));
    EXPECT_EQ(test::Encode(WebP, image), Encode(image, false, 90.0, WebPMethod::Default));
    EXPECT_EQ(Encode(image, false, 250.0), Encode(image, false, 100.0));
    EXPECT_EQ(Encode(image, false, -3.0), Encode(image, false, 0.0));
    // NaN compares false with both limits, so a plain range check could let it through; it is
    // expected to count as 0.
    EXPECT_EQ(Encode(image, false, std::nan("")), Encode(image, false, 0.0));
    // Shows that quality changes the output at all, as otherwise the equalities above would prove
    // nothing.
    EXPECT_NE(Encode(image, false, 0.0), Encode(image, false, 100.0));

    Image smooth(40, 24);
    for (int32 y = 0; y < 24; ++y) {
        // The gradients peak at 39 * 5 = 195 and 23 * 8 = 184, so no channel wraps and the picture
        // has no hard edges to blur.
        for (int32 x = 0; x < 40; ++x) smooth[y][x] = Color(static_cast<uint8>(x * 5), static_cast<uint8>(y * 8), 90, 200);
    }
    const Image decoded = test::Decode(WebP, Encode(smooth, false, 100.0));
    ASSERT_EQ(decoded.size(), smooth.size());
    for (std::size_t i = 0; i < smooth.num_pixels(); ++i) {
        const Color a = smooth.asArray()[i];
        const Color b = decoded.asArray()[i];
        // The limit of 24 is for the three colour differences added together. Alpha gets no
        // tolerance, because it has to survive lossy encoding unchanged.
        EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 24) << i;
        EXPECT_EQ(b.a, 200) << i;
    }
}

TEST(ImageFormatWebP, HeaderAndSize) {
    const Image image = test::Pattern(300, 7);
    // The three files differ in layout: a lossless stream, a lossy one with a separate alpha
    // plane, and a lossy one without alpha. The width of 300 does not fit in one byte.
    for (const Bytes& file : {Encode(image, true, 75.0), Encode(image, false, 75.0), Encode(test::Opaque(image), false, 75.0)}) {
        ByteArray reader = test::Reader(file);
        EXPECT_EQ(WebP.getSize(reader), Point(300, 7));
        EXPECT_EQ(reader.getPos(), 0);
        ImageHeader header{};
        std::copy_n(file.begin(), 16, header.begin());
        EXPECT_TRUE(WebP.isHeader(header));
        // Byte 8 starts the WEBP tag, after RIFF and the 4-byte size, and the tag is
        // case-sensitive.
        header[8] = 'w';
        EXPECT_FALSE(WebP.isHeader(header));
    }
    ByteArray tiny = test::Reader(Bytes(31, 0));
    EXPECT_EQ(WebP.getSize(tiny), Point(0, 0));
    EXPECT_EQ(WebP.possibleExtensions(), (Array<String>{U"webp"}));
}

TEST(ImageFormatWebP, RejectsBrokenFiles) {
    const Bytes good = Encode(test::Pattern(64, 64), false, 80.0);
    Bytes garbled = good;
    // The damage starts at byte 40 to leave the leading RIFF header intact. XOR with a non-zero
    // value changes each byte it touches.
    for (std::size_t i = 40; i < garbled.size(); i += 3) garbled[i] ^= 0xA5;
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"header only", Bytes(good.begin(), good.begin() + 30)},
        {"cut in half", Bytes(good.begin(), good.begin() + good.size() / 2)},
        {"garbled", garbled},
        {"not WebP", Bytes(100, 'R')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExpectRejected(WebP, c.file, "ImageFormat_WebP::decode()");
    }
    // The size limit, on each side alone.
    test::ExpectRejected(WebP, LibraryLossless(9000, 1), "ImageFormat_WebP::decode()", "Image size (9000x1) not supported");
    // libwebp allows sides up to 16383, so these files are valid and the refusal has to come from
    // our own limit.
    test::ExpectRejected(WebP, LibraryLossless(1, 9000), "ImageFormat_WebP::decode()", "Image size (1x9000) not supported");
}

} // namespace image_format_webp_test
} // namespace hvn
