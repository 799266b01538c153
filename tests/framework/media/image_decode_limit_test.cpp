// Every codec refuses a picture whose pixels would pass the caller's limit, from its header and
// before it allocates them: an empty image, the refusal noted in the limit, nothing logged (the
// caller names the picture).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "framework/core/io/binary_reader.hpp"
#include "framework/media/image_format.hpp"
#include "framework/media/image_format_bmp.hpp"
#include "framework/media/image_format_gif.hpp"
#include "framework/media/image_format_jpeg.hpp"
#include "framework/media/image_format_png.hpp"
#include "framework/media/image_format_ppm.hpp"
#include "framework/media/image_format_tga.hpp"
#include "framework/media/image_format_webp.hpp"
#include "media_test_support.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/death_test_deadline.hpp"
#include "tests/support/largest_allocation.hpp"
#include "tests/support/picture_lies.hpp"
#include "tests/support/progressive_jpeg.hpp"
#include "tests/support/sparse_file.hpp"
#include "tests/support/webp_lossless_craft.hpp"

namespace hvn {
namespace image_decode_limit_test {

const ImageFormat_BMP Bmp;
const ImageFormat_PNG Png;
const ImageFormat_JPEG Jpeg;
const ImageFormat_GIF Gif;
const ImageFormat_PPM Ppm;
const ImageFormat_TGA Tga;
const ImageFormat_WebP WebP;
const IImageFormat* const Codecs[] = {&Bmp, &Png, &Jpeg, &Gif, &Ppm, &Tga, &WebP};

// Each side alone, and both.
const Point Sizes[] = {{40, 30}, {1, 97}, {97, 1}};

TEST(ImageDecodeLimit, EveryCodecRefusesOneByteShortAndDecodesAtTheLimit) {
    for (const IImageFormat* codec : Codecs) {
        for (const Point size : Sizes) {
            SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(codec->format()) << ", " << size.x << "x"
                                             << size.y);
            const test::Bytes file = test::Encode(*codec, test::Pattern(size.x, size.y));
            ASSERT_FALSE(file.empty());
            const uint64 bytes = static_cast<uint64>(size.x) * size.y * 4;

            test::LogLines log;
            ImageDecodeLimit shortLimit{bytes - 1};
            ByteArray reader = test::Reader(file);
            EXPECT_TRUE(codec->decode(reader, shortLimit).isEmpty());
            EXPECT_TRUE(shortLimit.refused);
            EXPECT_EQ(shortLimit.neededBytes, bytes);
            EXPECT_TRUE(log.lines().empty()) << "the caller names the picture, not the codec";

            ImageDecodeLimit exact{bytes};
            ByteArray again = test::Reader(file);
            EXPECT_EQ(codec->decode(again, exact).size(), size);
            EXPECT_FALSE(exact.refused);
        }
    }
}

TEST(ImageDecodeLimit, TheRegistryHandsTheLimitToTheCodec) {
    const test::TestEngine engine;
    const IHalvernImageFormat& registry = *detail::GetImageFormatRegistry();
    const test::Bytes file = test::Encode(Png, test::Pattern(16, 16));
    for (const ImageFormat format : {ImageFormat::PNG, ImageFormat::Unspecified}) {
        ImageDecodeLimit limit{16 * 16 * 4 - 1};
        ByteArray reader = test::Reader(file);
        EXPECT_TRUE(registry.decode(reader, format, limit).isEmpty());
        EXPECT_TRUE(limit.refused);
    }
}

// Small files that state 8192 x 8192 (256 MiB of RGBA) in headers each codec reads; what follows
// the header is short or missing.
constexpr uint16 HugeSide = 8192;

void PutLE16(test::Bytes& bytes, std::size_t at, uint32 value) {
    bytes[at] = static_cast<uint8>(value);
    bytes[at + 1] = static_cast<uint8>(value >> 8);
}

void PutLE32(test::Bytes& bytes, std::size_t at, uint32 value) {
    PutLE16(bytes, at, value);
    PutLE16(bytes, at + 2, value >> 16);
}

test::Bytes HugeBmp() {
    test::Bytes file(54 + 64, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLE32(file, 2, static_cast<uint32>(file.size()));
    PutLE32(file, 10, 54);
    PutLE32(file, 14, 40);
    PutLE32(file, 18, HugeSide);
    PutLE32(file, 22, HugeSide);
    PutLE16(file, 26, 1);
    PutLE16(file, 28, 32);
    return file;
}

// A genuine baseline JPEG of 16 x 16 whose frame header is rewritten: libjpeg reads the header
// and starts decompressing without touching the scan.
test::Bytes HugeJpeg() {
    test::Bytes file = test::Encode(Jpeg, test::Pattern(16, 16));
    for (std::size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = HugeSide >> 8;
            file[i + 6] = HugeSide & 0xFF;
            file[i + 7] = HugeSide >> 8;
            file[i + 8] = HugeSide & 0xFF;
            return file;
        }
    }
    return {};
}

// One frame filling the logical screen, a two-colour map and a few bytes of LZW.
test::Bytes HugeGif() {
    test::Bytes file{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    PutLE16(file, 6, HugeSide);
    PutLE16(file, 8, HugeSide);
    const test::Bytes frame{0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B};
    file.insert(file.end(), frame.begin(), frame.end());
    PutLE16(file, 19 + 5, HugeSide);
    PutLE16(file, 19 + 7, HugeSide);
    return file;
}

test::Bytes HugePpm() {
    const std::string_view header = "P6\n8192 8192\n255\n";
    test::Bytes file(header.begin(), header.end());
    file.resize(file.size() + 64, 0x80);
    return file;
}

test::Bytes HugeTga() {
    test::Bytes file(18 + 64, 0);
    file[2] = 2; // true colour
    PutLE16(file, 12, HugeSide);
    PutLE16(file, 14, HugeSide);
    file[16] = 32;
    file[17] = 8;
    return file;
}

// A lossless (VP8L) header: signature, then 14 bits each of width - 1 and height - 1.
test::Bytes HugeWebP() {
    test::Bytes file{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0, 0x2F};
    const uint32 bits = (HugeSide - 1u) | ((HugeSide - 1u) << 14);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8>(bits >> (8 * i)));
    file.resize(file.size() + 32, 0);
    PutLE32(file, 16, static_cast<uint32>(file.size() - 20));
    PutLE32(file, 4, static_cast<uint32>(file.size() - 8));
    return file;
}

// The smallest PNG stating the size: an IHDR of 8-bit RGBA, then IEND.
test::Bytes HugePng() {
    test::Bytes file = test::BlackBitmapPng(16, 16);
    file.resize(33);
    for (int i = 0; i < 4; ++i) {
        file[16 + i] = static_cast<uint8>(uint32{HugeSide} >> (24 - 8 * i));
        file[20 + i] = static_cast<uint8>(uint32{HugeSide} >> (24 - 8 * i));
    }
    file[24] = 8;
    file[25] = 6;
    test::lies::PutBE32(file, 29, static_cast<uint32>(crc32(0, file.data() + 12, 17)));
    const test::Bytes end{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    file.insert(file.end(), end.begin(), end.end());
    return file;
}

// A lossy (VP8) key frame's header stating the size, and 64 bytes of its first partition.
test::Bytes HugeLossyWebP() {
    test::Bytes file{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ', 0, 0, 0, 0,
                     0x50, 0x02, 0x00, 0x9D, 0x01, 0x2A, 0, 0, 0, 0};
    PutLE16(file, 26, HugeSide);
    PutLE16(file, 28, HugeSide);
    file.resize(file.size() + 64, 0);
    PutLE32(file, 16, static_cast<uint32>(file.size() - 20));
    PutLE32(file, 4, static_cast<uint32>(file.size() - 8));
    return file;
}

// An extended header with the animation flag and a canvas of the size, and its ANIM chunk.
test::Bytes AnimatedWebP() {
    test::Bytes file{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0,
                     0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     'A', 'N', 'I', 'M', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        file[24 + i] = static_cast<uint8>((HugeSide - 1u) >> (8 * i));
        file[27 + i] = static_cast<uint8>((HugeSide - 1u) >> (8 * i));
    }
    PutLE32(file, 4, static_cast<uint32>(file.size() - 8));
    return file;
}

// A whole lossless picture of one colour: one group, its five codes of one symbol each, so no bits
// a pixel.
test::Bytes FlatLosslessWebP() {
    test::WebPBitWriter out;
    out.put(0x2F, 8);
    out.put(HugeSide - 1, 14);
    out.put(HugeSide - 1, 14);
    out.put(0, 4); // no alpha, version 0
    out.put(0, 1); // no transform
    out.put(0, 1); // no colour cache
    out.put(0, 1); // no group image
    for (int code = 0; code < 5; ++code) test::PutSingleSymbolCode(out);
    return test::WebPLosslessFile(out.bytes());
}

test::Bytes CutTo(test::Bytes file, std::size_t bytes) {
    file.resize(std::min(bytes, file.size()));
    return file;
}

// A file too short for the picture its header states is damaged, not a picture the limit
// refuses: told so, from the header and before anything of that size is allocated, and the limit
// is never asked for its pixels (a caller would name it as memory, and count what it cannot hold).
// The bytes counted are those that hold the picture's data (a PNG's IDATs, a JPEG's scans before
// EOI, a GIF frame's sub-blocks, a WebP's picture chunk), and a header the library refuses is
// refused first, before the file is read whole for it.
TEST(ImageDecodeLimit, EveryCodecTellsAHugeStatedSizeItsBytesCannotHoldAsDamage) {
    namespace lies = test::lies;
    const struct {
        const IImageFormat& codec;
        test::Bytes file;
        const char* reason;
        bool copied = false; // told after the file is read whole
    } cases[] = {
        {Bmp, HugeBmp(), "the pixel data is truncated"},
        {Png, HugePng(), "the data is truncated"},
        {Png, lies::PaddedPng(false), "the data is truncated"},
        {Png, lies::PaddedPng(true), "the data is truncated"},
        // An 8-bit row is 8 times a 1-bit one: 10,000 bytes hold the rows of the second alone.
        {Png, lies::ShortEightBitPng(10000), "the data is truncated"},
        {Png, lies::PngHeader(HugeSide, HugeSide, 8, 80), "invalid colour type"},
        {Png, lies::PngHeader(HugeSide, HugeSide, 4, 2), "invalid bit depth"},
        {Png, lies::CutPngHeader(HugeSide, HugeSide), "the header is truncated"},
        {Jpeg, HugeJpeg(), "the scan data is truncated"},
        {Jpeg, lies::JpegStating(HugeSide, HugeSide, 131073), "the scan data is truncated"},
        {Jpeg, lies::WithStrayByteBeforeDht(HugeJpeg()), "the scan data is truncated"},
        {Jpeg, CutTo(HugeJpeg(), 200), "the file holds no frame and scan"}, // in its tables
        {Gif, HugeGif(), "the pixel data is truncated"},
        // 8192 x 8192 takes 24,573 bytes of codes at the most a code stands for.
        {Gif, lies::GifFrame(HugeSide, HugeSide, 0, 0, HugeSide, HugeSide, 5000), "the pixel data is truncated"},
        {Gif, lies::GifFrame(HugeSide, HugeSide, 0, 0, HugeSide, HugeSide, 2, 30000), "the pixel data is truncated"},
        {Ppm, HugePpm(), "the pixel data is truncated"},
        {Tga, HugeTga(), "the pixel data is truncated"},
        {WebP, HugeWebP(), "the data is not a valid WebP image: the Huffman codes are damaged", true},
        {WebP, HugeLossyWebP(), "the data is truncated"},
        {WebP, lies::LossyWebP(40000), "the data is truncated"},
        {WebP, AnimatedWebP(), "the file uses an unsupported feature (animation?)"},
    };
    constexpr uint64 limitBytes = uint64{16} << 20;
    {
        // The counter sees a request of that size, so a quiet decode below is not a blind one.
        const test::LargestAllocation largest;
        std::vector<uint8> probe(limitBytes);
        EXPECT_GE(largest.bytes(), probe.size());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(c.codec.format()) << ", " << c.reason);
        ASSERT_FALSE(c.file.empty());
        ASSERT_LT(c.file.size(), 160u * 1024);
        ByteArray reader = test::Reader(c.file);
        bool asked = false;
        bool copied = false;
        ImageDecodeLimit limit;
        limit.reserve = [&](uint64, ImageDecodeLimit::Holding what) {
            asked = asked || what != ImageDecodeLimit::Holding::FileCopy;
            copied = copied || what == ImageDecodeLimit::Holding::FileCopy;
            return true;
        };
        test::LogLines log;
        const test::LargestAllocation largest;
        EXPECT_TRUE(c.codec.decode(reader, limit).isEmpty());
        EXPECT_FALSE(limit.refused);
        EXPECT_FALSE(asked) << "the limit was asked for pixels the file cannot hold";
        EXPECT_EQ(copied, c.copied);
        EXPECT_LT(largest.bytes(), limitBytes);
        const Array<String> lines = log.lines(LogKind::Fail);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].toUTF8().find(c.reason), std::string::npos) << lines[0].toUTF8();
    }
}

// The same size in files that hold it, as flat as a picture comes (a deflate stream near its
// bound, a JPEG's blocks in a few bits each, a lossless WebP of no bits a pixel): the limit
// refuses them from the header, before it allocates them.
TEST(ImageDecodeLimit, EveryCodecRefusesAHugePictureItsBytesHoldBeforeAllocatingForIt) {
    const struct {
        const IImageFormat& codec;
        test::Bytes file;
    } cases[] = {
        {Png, test::BlackBitmapPng(HugeSide, HugeSide)},
        {Jpeg, test::ProgressiveGreyJpeg(HugeSide, HugeSide, 2)},
        {WebP, FlatLosslessWebP()},
    };
    constexpr uint64 limitBytes = uint64{16} << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(c.codec.format()));
        ASSERT_FALSE(c.file.empty());
        ByteArray reader = test::Reader(c.file);
        ImageDecodeLimit limit{limitBytes};
        test::LogLines log;
        const test::LargestAllocation largest;
        EXPECT_TRUE(c.codec.decode(reader, limit).isEmpty());
        EXPECT_TRUE(limit.refused);
        EXPECT_EQ(limit.neededBytes, uint64{HugeSide} * HugeSide * 4);
        EXPECT_LT(largest.bytes(), limitBytes);
        const Array<String> lines = log.lines(LogKind::Fail);
        EXPECT_TRUE(lines.empty()) << lines[0].toUTF8();
    }
}

// A caller counting its memory is asked for the decode's own buffers beside the pixels, in all,
// before the pixels or those buffers are taken: a caller that refuses them gets the picture
// refused, nothing logged, and nothing of the pixels' size allocated.
struct WorkAsked {
    bool asked = false;
    uint64 bytes = 0;
};

Image DecodeCounting(const IImageFormat& codec, ByteArray reader, bool refuseWork, ImageDecodeLimit& limit,
                     WorkAsked& work) {
    limit.reserve = [&](uint64 bytes, ImageDecodeLimit::Holding what) {
        if (what != ImageDecodeLimit::Holding::Work) return true;
        work.asked = true;
        work.bytes = bytes;
        return !refuseWork;
    };
    return codec.decode(reader, limit);
}

TEST(ImageDecodeLimit, EveryCodecAsksForItsOwnBuffersBeforeTakingThem) {
    constexpr int32 side = 512;
    constexpr uint64 pixels = uint64{side} * side * 4;
    for (const IImageFormat* codec : Codecs) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(codec->format()));
        const test::Bytes file = test::Encode(*codec, test::Pattern(side, side));
        ASSERT_FALSE(file.empty());
        // A Netpbm file is read whole and decoded straight into the pixels: no work of its own.
        const bool works = codec != &Ppm;

        ImageDecodeLimit admitted;
        WorkAsked work;
        EXPECT_FALSE(DecodeCounting(*codec, test::Reader(file), false, admitted, work).isEmpty());
        EXPECT_EQ(work.asked, works);
        EXPECT_EQ(admitted.workBytes, work.bytes);

        test::LogLines log;
        ImageDecodeLimit refused;
        WorkAsked again;
        ByteArray reader = test::Reader(file);
        const test::LargestAllocation largest;
        const bool empty = DecodeCounting(*codec, std::move(reader), true, refused, again).isEmpty();
        EXPECT_EQ(empty, works);
        EXPECT_EQ(refused.refused, works);
        if (works) {
            EXPECT_EQ(refused.neededBytes, pixels);
            EXPECT_EQ(refused.workBytes, work.bytes);
            EXPECT_LT(largest.bytes(), pixels) << "the pixels were allocated";
            EXPECT_TRUE(log.lines().empty()) << "the caller names the picture, not the codec";
        }
    }
}

// libjpeg keeps every block's coefficients of a picture of several scans until its last scan (at
// 4:4:4, 1.5 times its RGBA pixels); one scan needs a few rows. Refused, the buffer is never taken.
TEST(ImageDecodeLimit, AProgressiveJpegAsksForItsWholeImageCoefficients) {
    constexpr uint32 side = 512;
    constexpr uint64 pixels = uint64{side} * side * 4;
    constexpr uint64 component = uint64{side / 8} * (side / 8) * 64 * sizeof(short); // one component's
    const struct {
        const char* what;
        test::Bytes file;
        uint64 atLeast; // the whole-image buffer
        uint64 below;
    } cases[] = {
        {"progressive, 4:4:4", test::ProgressiveFlatColourJpeg(side, side), 3 * component, 4 * component},
        {"progressive grey", test::ProgressiveGreyJpeg(side, side, 12), component, 2 * component},
        {"one scan", test::Encode(Jpeg, test::Pattern(side, side)), 0, pixels / 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageDecodeLimit admitted;
        WorkAsked work;
        EXPECT_FALSE(DecodeCounting(Jpeg, test::Reader(c.file), false, admitted, work).isEmpty());
        EXPECT_GE(work.bytes, c.atLeast);
        EXPECT_LT(work.bytes, c.below);

        ImageDecodeLimit refused;
        WorkAsked again;
        ByteArray reader = test::Reader(c.file);
        const test::LargestAllocation largest;
        EXPECT_TRUE(DecodeCounting(Jpeg, std::move(reader), true, refused, again).isEmpty());
        EXPECT_TRUE(refused.refused);
        if (c.atLeast > 0) {
            EXPECT_LT(largest.bytes(), component) << "libjpeg took its coefficient buffer";
        }
    }
}

// The codecs that hand a library the whole file check its size against the limit before reading
// it: a sparse file of a small genuine picture and gigabytes of nothing is never read, one of the
// limit's size is (a file of up to 1 MiB always is: headers may outweigh a tiny picture).
TEST(ImageDecodeLimit, AFileReadWholeIsRefusedPastTheLimitBeforeItIsRead) {
    const IImageFormat* const wholeReaders[] = {&Jpeg, &Ppm, &WebP};
    constexpr uint64 limitBytes = uint64{3} << 20;
    const struct {
        uint64 size;
        bool refused;
    } sizes[] = {{uint64{2} << 30, true}, {limitBytes + 1, true}, {limitBytes, false}};
    for (const IImageFormat* codec : wholeReaders) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(codec->format()) << ", " << size.size
                                             << " bytes");
            ASSERT_TRUE(test::WriteSparseFile("whole.bin", test::Encode(*codec, test::Pattern(16, 16)), size.size));
            BinaryReader reader(U"whole.bin");
            ASSERT_EQ(reader.size(), static_cast<int64>(size.size));
            ImageDecodeLimit limit{limitBytes};
            test::LogLines log;
            const test::LargestAllocation largest;
            (void)codec->decode(reader, limit);
            EXPECT_EQ(limit.refused, size.refused);
            EXPECT_EQ(limit.refusedData, size.refused);
            if (size.refused) {
                EXPECT_EQ(limit.neededBytes, size.size);
                EXPECT_LT(largest.bytes(), std::size_t{1} << 20);
                EXPECT_TRUE(log.lines(LogKind::Fail).empty()) << "the caller names the picture";
            } else {
                EXPECT_GE(largest.bytes(), limitBytes) << "read whole";
            }
        }
    }
    std::remove("whole.bin");
}

// 8 KB of genuine PNG that decodes to 256 MiB, given 64 MiB: refused from its header.
bool HugePngIsRefused() {
    const test::Bytes file = test::BlackBitmapPng(8192, 8192);
    ImageDecodeLimit limit{uint64{64} << 20};
    ByteArray reader = test::Reader(file);
    const bool empty = Png.decode(reader, limit).isEmpty();
    return file.size() < 16 * 1024 && empty && limit.refused && limit.neededBytes == uint64{256} << 20;
}

// The same with the address space held to 128 MiB above what the process has, so that allocating
// the pixels would end the run with std::bad_alloc instead of passing unseen.
[[noreturn]] void HugePngUnderAnAddressLimit() {
    hvn::test::EndChildAfter("the huge PNG's decode under an address limit");
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t room = static_cast<rlim_t>(pages) * 4096 + (rlim_t{128} << 20);
    const rlimit cap{room, room};
    if (pages == 0 || setrlimit(RLIMIT_AS, &cap) != 0) std::exit(2);
    std::exit(HugePngIsRefused() ? 0 : 1);
}

TEST(ImageDecodeLimit, HugePngIsRefusedWithoutAllocatingItsPixels) {
    // A sanitizer's shadow memory needs the address space: there only the refusal is checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    EXPECT_TRUE(HugePngIsRefused());
#else
    EXPECT_EXIT(HugePngUnderAnAddressLimit(), testing::ExitedWithCode(0), "");
#endif
}

} // namespace image_decode_limit_test
} // namespace hvn
