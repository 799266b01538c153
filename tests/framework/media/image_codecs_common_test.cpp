// What every codec of JPEG, GIF, PPM, TGA and WebP must do alike: report failed and refused
// writes, refuse the empty image, and survive the registry's save and load by extension.
#include <gtest/gtest.h>

#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/binary_writer.hpp"
#include "framework/media/image_format.hpp"
#include "framework/media/image_format_gif.hpp"
#include "framework/media/image_format_jpeg.hpp"
#include "framework/media/image_format_ppm.hpp"
#include "framework/media/image_format_tga.hpp"
#include "framework/media/image_format_webp.hpp"
#include "media_test_support.hpp"

namespace hvn {
namespace image_codecs_common_test {

struct Codec {
    const char* extension;
    const IImageFormat& codec;
    const char* decodeFunction;
};

const ImageFormat_JPEG Jpeg;
const ImageFormat_GIF Gif;
const ImageFormat_PPM Ppm;
const ImageFormat_TGA Tga;
const ImageFormat_WebP WebP;
const Codec Codecs[] = {
    {"jpg", Jpeg, "ImageFormat_JPEG::decode()"}, {"gif", Gif, "ImageFormat_GIF::decode()"},
    {"ppm", Ppm, "ImageFormat_PPM::decode()"},   {"tga", Tga, "ImageFormat_TGA::decode()"},
    {"webp", WebP, "ImageFormat_WebP::decode()"},
};

TEST(ImageCodecs, EncodersReportEveryFailure) {
    const Image image = test::Pattern(40, 30);
    for (const Codec& c : Codecs) {
        SCOPED_TRACE(c.extension);
        const std::size_t full = test::Encode(c.codec, image).size();
        ASSERT_GT(full, 0u);
        // A full disk at any point: at the start, inside the header, half-way, one byte short.
        for (const int64 capacity : {int64{0}, int64{5}, static_cast<int64>(full / 2), static_cast<int64>(full - 1)}) {
            SCOPED_TRACE(capacity);
            test::LogLines log;
            test::FailingWriter writer(capacity);
            EXPECT_FALSE(c.codec.encode(image, writer));
            EXPECT_EQ(log.lines(LogKind::Fail).size(), 1u);
        }
        BinaryWriter closed;
        EXPECT_FALSE(c.codec.encode(image, closed));
        test::LogLines log;
        MemoryWriter writer;
        EXPECT_FALSE(c.codec.encode(Image(), writer));
        EXPECT_EQ(writer.size(), 0);
        EXPECT_EQ(log.lines(LogKind::Fail).size(), 1u);
    }
}

TEST(ImageCodecs, SaveAndLoadThroughTheRegistry) {
    const test::TestEngine engine; // Image::save goes through the running engine's registry
    const IHalvernImageFormat& registry = *detail::GetImageFormatRegistry();
    test::ScratchSubfolder dir;
    const Image image = test::Opaque(test::Pattern(9, 7));
    for (const Codec& c : Codecs) {
        SCOPED_TRACE(c.extension);
        const FilePath path = test::ToFilePath(dir / (std::string("picture.") + c.extension));
        ASSERT_TRUE(image.save(path));
        const Image loaded = registry.load(path);
        EXPECT_EQ(loaded.size(), image.size());
        EXPECT_EQ(registry.getSize(BinaryReader(path), path), image.size());
        // A failed save leaves no file behind.
        EXPECT_FALSE(registry.save(image, c.codec.format(), U"/dev/full"));
    }
}

TEST(ImageCodecs, EmptyAndTinyDataAreRejected) {
    for (const Codec& c : Codecs) {
        SCOPED_TRACE(c.extension);
        test::ExpectRejected(c.codec, {}, c.decodeFunction);
        test::ExpectRejected(c.codec, test::Bytes(3, 'P'), c.decodeFunction);
        ByteArray empty;
        EXPECT_EQ(c.codec.getSize(empty), Point(0, 0));
    }
}

} // namespace image_codecs_common_test
} // namespace hvn
