/*
 * Tests a PNG codec by encoding images and decoding them again, and by feeding the decoder files
 * that are hand-built or damaged on purpose. Files come from the codec's own encoder, from a
 * writer driven by a PngSpec for layouts that encoder does not produce, or from a small black
 * picture with extra chunks in it. Helpers patch a finished file at fixed IHDR offsets. Failures
 * are judged by the empty image and the captured fail lines, so a LogLines has to exist before the
 * call it observes. The chunk tests decode through a PeakHeapReader to bound the heap growth as
 * well.
 */
#include "framework/media/image_format_png.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include "media_test_support.hpp"
#include "peak_heap_reader.hpp"
#include "png_writer.hpp"
#include "tests/support/black_png.hpp"

namespace hvn {
namespace image_format_png_test {

using test::Bytes;
using test::PngSpec;
using test::Spec;

const ImageFormat_PNG Png;

// PNG stores integers with the most significant byte first, so the bytes 00 00 01 2C give 300. The
// caller makes sure that at + 3 lies inside b.
uint32 ReadBE32(const Bytes& b, std::size_t at) {
    return (uint32{b[at]} << 24) | (uint32{b[at + 1]} << 16) | (uint32{b[at + 2]} << 8) | b[at + 3];
}

void PutBE32(Bytes& b, std::size_t at, uint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8>(v >> (24 - 8 * i));
}

// Rewrites the IHDR's size and recomputes its CRC, so only the claim changes.
Bytes WithClaimedSize(Bytes file, uint32 width, uint32 height) {
    // Offsets count from the start of the file: 8 signature bytes, 4 of chunk length and 4 of
    // chunk type put the width at 16 and the height at 20.
    PutBE32(file, 16, width);
    PutBE32(file, 20, height);
    // The CRC covers the type and the 13 data bytes, 17 from offset 12, but not the length, and is
    // stored right behind them at 29. It has to be computed after both sides are written, or the
    // file would be refused for its CRC and the size never judged.
    PutBE32(file, 29, static_cast<uint32>(crc32(0, file.data() + 12, 17)));
    return file;
}

constexpr std::size_t MiB = std::size_t{1} << 20;

// A text chunk of `bytes` bytes in all: tEXt's keyword and its text.
test::PngChunk PlainText(std::size_t bytes) {
    // The keyword and the zero byte that ends it take 8 bytes, which leaves bytes - 8 for the
    // text. With fewer than 8, resize would cut the keyword.
    Bytes data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    data.resize(bytes, 'a');
    return {"tEXt", data, {}};
}

// A filter only changes how rows are predicted before compression, so the decoded pixels must not
// depend on the set that was chosen.
TEST(ImageFormatPNG, RoundTripIsLosslessForEveryFilterSet) {
    const Image image = test::Pattern(37, 23);
    for (const PNGFilter filter : {PNGFilter::None, PNGFilter::Sub, PNGFilter::Up, PNGFilter::Average,
                                   PNGFilter::Paeth, PNGFilter::Sub | PNGFilter::Paeth, PNGFilter::All}) {
        SCOPED_TRACE(static_cast<int>(filter));
        MemoryWriter writer;
        ASSERT_TRUE(Png.encode(image, writer, filter));
        const Bytes file = test::ToBytes(writer.takeByteArray());
        const Image decoded = test::Decode(Png, file);
        EXPECT_EQ(decoded.size(), image.size());
        EXPECT_EQ(decoded.asArray(), image.asArray());
    }
    // Sides of one pixel leave the filters without a left or an upper neighbour, which PNG then
    // counts as zero.
    for (const Point size : {Point(1, 1), Point(1, 300), Point(300, 1)}) {
        const Image small = test::Pattern(size.x, size.y, 7);
        EXPECT_EQ(test::Decode(Png, test::Encode(Png, small)).asArray(), small.asArray());
    }
}

TEST(ImageFormatPNG, EncodesEightBitRgbaWithoutGamma) {
    const Bytes file = test::Encode(Png, test::Pattern(4, 3));
    // The signature takes 8 bytes and the whole IHDR chunk 25, so beyond 33 bytes all the offsets
    // read below exist.
    ASSERT_GT(file.size(), 33u);
    EXPECT_EQ(ReadBE32(file, 16), 4u);
    EXPECT_EQ(ReadBE32(file, 20), 3u);
    EXPECT_EQ(file[24], 8);             // bit depth
    EXPECT_EQ(file[25], 6);             // RGBA
    EXPECT_EQ(file[28], 0);             // not interlaced
    const std::string text(file.begin(), file.end());
    EXPECT_EQ(text.find("gAMA"), std::string::npos);
}

TEST(ImageFormatPNG, DecodesEveryLayoutToRgba) {
    // A 16-bit sample v becomes v / 257, rounded. 0x00FF is 255 / 257 = 0.99 and gives 1, where
    // dropping the low byte would give 0; 0x807F is 32895 / 257 = 127.996 and gives 0x80.
    PngSpec rgb16 = Spec(4, 1, 16, PNG_COLOR_TYPE_RGB, {{0x80, 0x80, 0x00, 0xFF, 0xFF, 0xFF, 0x80, 0x7F, 0, 0, 0, 0,
                                 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0, 0, 0, 0, 0, 0}});
    PngSpec palette = Spec(3, 1, 8, PNG_COLOR_TYPE_PALETTE, {{0, 1, 2}});
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // tRNS may be shorter than the palette: entries 0 and 1 get alpha 0 and 128, and entry 2,
    // which has none, stays at 255.
    palette.transparency = {0, 128};
    // Two indices share a byte, high half first: 0x21 is entry 2 and then entry 1, and the high
    // half of 0x00 is entry 0. The last half is padding.
    PngSpec palette4 = Spec(3, 1, 4, PNG_COLOR_TYPE_PALETTE, {{0x21, 0x00}});
    palette4.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    PngSpec grey1 = Spec(3, 1, 1, PNG_COLOR_TYPE_GRAY, {{0b10100000}});
    // Two bits a pixel, 00 01 10 11, are multiplied by 85 so that the largest value, 3, reaches
    // 255.
    PngSpec grey2 = Spec(4, 1, 2, PNG_COLOR_TYPE_GRAY, {{0b00011011}});
    PngSpec greyAlpha = Spec(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{77, 200, 255, 0}});
    PngSpec greyAlpha16 = Spec(1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x80, 0x80, 0xFF, 0xFF}});
    PngSpec greyKey = Spec(2, 1, 8, PNG_COLOR_TYPE_GRAY, {{50, 51}});
    greyKey.transparentColor.gray = 50;
    greyKey.hasTransparentColor = true;
    PngSpec rgbKey = Spec(2, 1, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3, 1, 2, 4}});
    // The order in libpng's png_color_16 is index, red, green, blue, grey, so the key is 1, 2, 3.
    // The second pixel differs in blue alone and must stay opaque.
    rgbKey.transparentColor = {0, 1, 2, 3, 0};
    rgbKey.hasTransparentColor = true;
    PngSpec rgba16 = Spec(1, 1, 16, PNG_COLOR_TYPE_RGBA, {{0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0x40, 0x40}});
    PngSpec sameGamma = Spec(1, 1, 8, PNG_COLOR_TYPE_RGB, {{128, 64, 200}});
    // A file gamma of 1 / 2.2 and a display exponent of 2.2 cancel out, so the samples have to
    // pass through unchanged.
    sameGamma.gamma = 1 / 2.2;

    struct Case {
        const char* name;
        const PngSpec& spec;
        std::vector<Color> pixels;
    };
    const Case cases[] = {
        {"16-bit RGB scales with rounding", rgb16,
         {{0x80, 0x01, 0xFF, 255}, {0x80, 0, 0, 255}, {0x12, 0x56, 0x9A, 255}, {0, 0, 0, 255}}},
        {"palette with tRNS", palette, {{10, 20, 30, 0}, {40, 50, 60, 128}, {70, 80, 90, 255}}},
        {"4-bit palette", palette4, {{7, 8, 9, 255}, {4, 5, 6, 255}, {1, 2, 3, 255}}},
        {"1-bit grey", grey1, {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"2-bit grey", grey2, {{0, 0, 0, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}, {255, 255, 255, 255}}},
        {"grey with alpha", greyAlpha, {{77, 77, 77, 200}, {255, 255, 255, 0}}},
        {"16-bit grey with alpha", greyAlpha16, {{0x80, 0x80, 0x80, 255}}},
        {"grey colour key", greyKey, {{50, 50, 50, 0}, {51, 51, 51, 255}}},
        {"RGB colour key", rgbKey, {{1, 2, 3, 0}, {1, 2, 4, 255}}},
        {"16-bit RGBA", rgba16, {{255, 0, 0x80, 0x40}}},
        {"gAMA of the display is no change", sameGamma, {{128, 64, 200, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = test::Decode(Png, test::WritePng(c.spec));
        ASSERT_EQ(image.size(), Point(static_cast<int32>(c.spec.width), static_cast<int32>(c.spec.height)));
        EXPECT_EQ(std::vector<Color>(image.begin(), image.end()), c.pixels);
    }
}

// A file gamma of 1.0 means linear samples, which have to be brightened for a display of 2.2: 128
// / 255 = 0.502 becomes 0.731, or 186 of 255. Alpha is not corrected.
TEST(ImageFormatPNG, CorrectsGammaFromTheFile) {
    PngSpec linear = Spec(1, 1, 8, PNG_COLOR_TYPE_GRAY, {{128}});
    linear.gamma = 1.0;
    // Text chunks of every kind beside it are skipped; the gamma is kept.
    linear.texts = {{PNG_TEXT_COMPRESSION_NONE, "Title", "t"}, {PNG_TEXT_COMPRESSION_zTXt, "Comment", "z"},
                    {PNG_ITXT_COMPRESSION_NONE, "Author", "i"}, {PNG_ITXT_COMPRESSION_zTXt, "Software", "c"}};
    const Image image = test::Decode(Png, test::WritePng(linear));
    ASSERT_EQ(image.size(), Point(1, 1));
    EXPECT_NEAR(image[0][0].r, 186, 1); // 255 * (128 / 255)^(1 / 2.2)
    EXPECT_EQ(image[0][0].a, 255);
}

TEST(ImageFormatPNG, DecodesInterlacedFiles) {
    const Image image = test::Pattern(13, 11);
    PngSpec spec = Spec(13, 11, 8, PNG_COLOR_TYPE_RGBA, {});
    spec.interlaced = true;
    // Rows are given as plain bytes in normal picture order, which relies on a Color being laid
    // out as r, g, b, a, one byte each. The end pointer lies 13 pixels past the start.
    for (int32 y = 0; y < 11; ++y) spec.rows.emplace_back(reinterpret_cast<const uint8*>(image[y]),
                                                          reinterpret_cast<const uint8*>(image[y] + 13));
    EXPECT_EQ(test::Decode(Png, test::WritePng(spec)).asArray(), image.asArray());
}

TEST(ImageFormatPNG, SizeLimit) {
    // Each side on its own, just inside and just beyond the limit.
    const struct {
        int32 width;
        int32 height;
        const char32_t* fail;
    } cases[] = {
        {8193, 1, U"❌ ImageFormat_PNG::decode(): Image size (8193x1) not supported"},
        {1, 8193, U"❌ ImageFormat_PNG::decode(): Image size (1x8193) not supported"},
        {8192, 1, nullptr},
        {1, 8192, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        PngSpec spec = Spec(c.width, c.height, 8, PNG_COLOR_TYPE_GRAY, {});
        // All rows are really in the file, so a rejection comes from the size and not from missing
        // data.
        spec.rows.assign(c.height, std::vector<uint8>(c.width, 0x33));
        test::LogLines log;
        const Image image = test::Decode(Png, test::WritePng(spec));
        if (c.fail) {
            EXPECT_TRUE(image.isEmpty());
            EXPECT_EQ(log.lines(LogKind::Fail), (Array<String>{c.fail}));
        } else {
            EXPECT_EQ(image.size(), Point(c.width, c.height));
            EXPECT_EQ(image[c.height - 1][c.width - 1], Color(0x33, 0x33, 0x33, 255));
        }
    }

    // Beyond libpng's own default limit of one million the same line is written.
    test::LogLines log;
    // The file still holds only 2x2 pixels. The expected line names the size and not missing data,
    // so the limit has to be tested before rows are read.
    const Bytes huge = WithClaimedSize(test::Encode(Png, test::Pattern(2, 2)), 2'000'000, 3);
    EXPECT_TRUE(test::Decode(Png, huge).isEmpty());
    EXPECT_EQ(log.lines(LogKind::Fail),
              (Array<String>{U"❌ ImageFormat_PNG::decode(): Image size (2000000x3) not supported"}));
}

// Hostile files: an empty image and one fail line, whatever libpng trips over.
TEST(ImageFormatPNG, RejectsBrokenFiles) {
    // At more than 200 bytes the middle of the file lies well past the 33 bytes of signature and
    // IHDR, so cutting or flipping at half the size hits later data.
    const Bytes good = test::Encode(Png, test::Pattern(64, 64));
    ASSERT_GT(good.size(), 200u);
    // length is the number of bytes kept: 8 leaves the signature, 20 ends between width and
    // height, and 33 ends with the IHDR's CRC. IEND has no data and so takes 12 bytes.
    auto cut = [&](std::size_t length) { return Bytes(good.begin(), good.begin() + length); };
    auto flipped = [&](std::size_t at) {
        Bytes b = good;
        b[at] ^= 0x5A;
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"signature only", cut(8)},
        {"inside IHDR", cut(20)},
        {"after IHDR", cut(33)},
        {"inside IDAT", cut(good.size() / 2)},
        {"without IEND", cut(good.size() - 12)},
        {"last byte missing", cut(good.size() - 1)},
        {"bad signature", flipped(1)},
        {"bad IHDR CRC", flipped(30)},
        {"bad IDAT byte", flipped(good.size() / 2)},
        {"zero width", WithClaimedSize(good, 0, 64)},
        {"8192 x 8192 claimed by a small file", WithClaimedSize(good, 8192, 8192)},
        // Sides and a depth libpng refuses: their product of rows passes 64 bits.
        {"sides of 2^31 - 1 at 255 bits", [&] {
             Bytes b = WithClaimedSize(good, 0x7FFFFFFF, 0x7FFFFFFF);
             b[24] = 255;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogLines log;
        EXPECT_TRUE(test::Decode(Png, c.file).isEmpty());
        const Array<String> lines = log.lines(LogKind::Fail);
        // One broken file gives one line, however many problems it has. This has to be an ASSERT,
        // since lines[0] needs a line to be there.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].startsWith(U"❌ ImageFormat_PNG::decode(): ")) << lines[0].toUTF8();
    }
}

// Text chunks ahead of the picture: libpng inflated and kept every one before the size check
// (200 took 1.66 GB). The decoder has it skip them in small reads: the picture decodes, and the
// heap grows by no more than the decoder's own state.
TEST(ImageFormatPNG, TextChunksCostNoMemory) {
    const auto times = [](std::size_t n, const test::PngChunk& chunk) { return std::vector<test::PngChunk>(n, chunk); };
    const struct {
        const char* name;
        std::vector<test::PngChunk> chunks;
    } cases[] = {
        {"one tEXt as large as a chunk may be", {PlainText(8 * MiB)}},
        {"16 tEXt of 1 MiB", times(16, PlainText(MiB))},
        {"20 zTXt of 4 MiB each", times(20, test::CompressedTextChunk("zTXt", 4 * MiB))},
        {"20 iTXt of 4 MiB each", times(20, test::CompressedTextChunk("iTXt", 4 * MiB))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = test::BlackBitmapPng(16, 8, c.chunks);
        test::LogLines log;
        test::PeakHeapReader reader(file.data(), file.size());
        const Image image = Png.decode(reader);
        ASSERT_EQ(image.size(), Point(16, 8));
        // The last pixel of the last row shows that skipping the text did not disturb the rows
        // behind it.
        EXPECT_EQ(image[7][15], Color(0, 0, 0, 255));
        EXPECT_LT(reader.PeakGrowth(), MiB);
        EXPECT_TRUE(log.lines(LogKind::Fail).empty());
    }
}

// A chunk whose header states more than 8 MiB is refused before anything is read into memory:
// libpng only warned and then allocated the stated length (a zTXt stating 2 GiB in 4 KB). One
// stating more than the file holds hides the rows after it: the file is too short for them.
TEST(ImageFormatPNG, AChunkStatingMoreThanTheLimitIsRefused) {
    const Bytes few(4000, 'a');
    const struct {
        const char* name;
        test::PngChunk chunk;
        const char32_t* fail;
    } cases[] = {
        {"zTXt stating 2 GiB", {"zTXt", few, 0x7FFFFFFFu}, U"❌ ImageFormat_PNG::decode(): the data is truncated"},
        {"tEXt stating one byte past the limit", {"tEXt", few, 8 * MiB + 1},
         U"❌ ImageFormat_PNG::decode(): the data is truncated"},
        {"private chunk stating 9 MiB", {"prIv", few, 9 * MiB}, U"❌ ImageFormat_PNG::decode(): the data is truncated"},
        {"tEXt one byte past the limit", PlainText(8 * MiB + 1),
         U"❌ ImageFormat_PNG::decode(): tEXt: chunk data is too large"},
    };
    // The first three files end long before the stated length, so the fail line speaks of
    // truncated data. The last one really holds its 8 MiB + 1 bytes and fails on the limit itself.
    // The test above decodes a tEXt of exactly 8 MiB, so the limit is inclusive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = test::BlackBitmapPng(16, 8, {c.chunk});
        test::LogLines log;
        test::PeakHeapReader reader(file.data(), file.size());
        EXPECT_TRUE(Png.decode(reader).isEmpty());
        EXPECT_LT(reader.PeakGrowth(), MiB);
        EXPECT_EQ(log.lines(LogKind::Fail), (Array<String>{c.fail}));
    }
}

TEST(ImageFormatPNG, HeaderAndSize) {
    const Bytes file = test::Encode(Png, test::Pattern(300, 5));
    ImageHeader header{};
    std::copy(file.begin(), file.begin() + 16, header.begin());
    EXPECT_TRUE(Png.isHeader(header));
    header[7] = 0;
    EXPECT_FALSE(Png.isHeader(header));
    EXPECT_EQ(Png.possibleExtensions(), (Array<String>{U"png"}));
    EXPECT_EQ(Png.format(), ImageFormat::PNG);

    ByteArray reader = test::Reader(file);
    EXPECT_EQ(Png.getSize(reader), Point(300, 5));
    // The position has to be put back, so that a decode can follow on the same reader.
    EXPECT_EQ(reader.getPos(), 0);
    Bytes notIhdr = file;
    // Byte 12 starts the type of the first chunk, and a size is taken only from an IHDR.
    notIhdr[12] = 'i';
    ByteArray other = test::Reader(notIhdr);
    EXPECT_EQ(Png.getSize(other), Point(0, 0));
    // The height occupies bytes 20 to 23, so 24 bytes are needed. With 23 the width is complete,
    // yet the answer is 0x0 and not half a size.
    ByteArray shortData = test::Reader(Bytes(file.begin(), file.begin() + 23));
    EXPECT_EQ(Png.getSize(shortData), Point(0, 0));
}

TEST(ImageFormatPNG, EncoderReportsFailures) {
    const Image image = test::Pattern(40, 40);
    const std::size_t full = test::Encode(Png, image).size();
    // Room runs out at different stages: at once, right after the signature, behind the 33 bytes
    // of signature and IHDR, and one byte before the end. The last case shows that a failure in
    // the final write is reported too.
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{8}, std::size_t{40}, full - 1}) {
        SCOPED_TRACE(capacity);
        test::LogLines log;
        test::FailingWriter writer(static_cast<int64>(capacity));
        EXPECT_FALSE(Png.encode(image, writer));
        EXPECT_EQ(log.lines(LogKind::Fail), (Array<String>{U"❌ ImageFormat_PNG::encode(): writing failed"}));
    }
    // Exactly enough room has to succeed, which shows that full - 1 failed for the one missing
    // byte.
    test::FailingWriter roomy(static_cast<int64>(full));
    EXPECT_TRUE(Png.encode(image, roomy));

    test::LogLines log;
    MemoryWriter memory;
    EXPECT_FALSE(Png.encode(Image(0, 5), memory));
    // Emptiness is found before output starts, so not even the signature is written.
    EXPECT_EQ(memory.size(), 0);
    EXPECT_EQ(log.lines(LogKind::Fail), (Array<String>{U"❌ ImageFormat_PNG::encode(): Image is empty"}));
    BinaryWriter closed;
    EXPECT_FALSE(Png.encode(image, closed));
}

} // namespace image_format_png_test
} // namespace hvn
