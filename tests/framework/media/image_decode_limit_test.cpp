// Every codec refuses a picture whose pixels would pass the caller's limit, from its header and
// before it allocates them: an empty image, the refusal noted in the limit, nothing logged (the
// caller names the picture).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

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
