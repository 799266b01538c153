// The check of a cached font against its packed source: XXH64 against the checksums Zstandard
// itself writes into frames, what a frame states, and how a cached copy compares.
#include "framework/font/font_cache.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zstd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/io/embedded_files.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/support/fifo_open.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace hvn::font_cache_test {

namespace fs = std::filesystem;
using detail::CachedCopy;
using detail::PackedContent;

std::vector<Byte> Noise(std::size_t count) {
    std::vector<Byte> bytes(count);
    uint32 state = static_cast<uint32>(count) * 2654435761u + 1;
    for (Byte& b : bytes) b = static_cast<Byte>((state = state * 1103515245u + 12345u) >> 24);
    return bytes;
}

// One frame of the bytes, made by the library with or without its size and checksum.
std::vector<Byte> Frame(const std::vector<Byte>& content, bool statesSize, bool checksum) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, statesSize ? 1 : 0);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, checksum ? 1 : 0);
    std::vector<Byte> frame(ZSTD_compressBound(content.size()));
    const std::size_t size = ZSTD_compress2(context, frame.data(), frame.size(), content.data(), content.size());
    ZSTD_freeCCtx(context);
    EXPECT_FALSE(ZSTD_isError(size));
    frame.resize(ZSTD_isError(size) ? 0 : size);
    return frame;
}

// Every length class of the hash: under 4, 8 and 32 bytes, whole stripes and tails of each kind.
TEST(FontCache, Xxh64IsTheChecksumZstandardWrites) {
    EXPECT_EQ(detail::Xxh64("", 0), 0xEF46DB3751D8E999ull); // the published value for no input
    for (const std::size_t count : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 15u, 31u, 32u, 33u, 36u, 39u, 40u, 63u, 64u,
                                    100u, 1000u, 65'537u}) {
        SCOPED_TRACE(count);
        const std::vector<Byte> content = Noise(count);
        const std::vector<Byte> frame = Frame(content, true, true);
        const std::optional<PackedContent> stated = detail::StatedContent(frame.data(), frame.size());
        ASSERT_TRUE(stated);
        EXPECT_EQ(stated->size, count);
        EXPECT_EQ(stated->checksum, static_cast<uint32>(detail::Xxh64(content.data(), content.size())));
    }
}

// A frame that states no size or no checksum cannot be checked against; nor can what is no frame.
// The program's own packed fonts state both, so their copies are checked, not unpacked each start.
TEST(FontCache, OnlyAFrameStatingSizeAndChecksumCanBeCheckedAgainst) {
    const std::vector<Byte> content = Noise(5000);
    const std::vector<Byte> noSize = Frame(content, false, true), noChecksum = Frame(content, true, false);
    EXPECT_FALSE(detail::StatedContent(noSize.data(), noSize.size()));
    EXPECT_FALSE(detail::StatedContent(noChecksum.data(), noChecksum.size()));
    const std::vector<Byte> frame = Frame(content, true, true);
    ASSERT_TRUE(detail::StatedContent(frame.data(), frame.size()));
    EXPECT_FALSE(detail::StatedContent(frame.data(), frame.size() / 2)) << "cut short";
    EXPECT_FALSE(detail::StatedContent(content.data(), content.size())) << "no frame";
    for (const char32_t* name : {U"engine/font/mplus/mplus-1p-regular.ttf.zstdcmp",
                                 U"engine/font/mplus/mplus-1p-medium.ttf.zstdcmp"}) {
        const detail::EmbeddedFile* packed = detail::FindEmbeddedFile(name);
        ASSERT_NE(packed, nullptr);
        EXPECT_TRUE(detail::StatedContent(packed->data, static_cast<std::size_t>(packed->size)));
    }
}

// Only a regular file of the stated size and checksum is the same; a link to one is not (it is
// replaced, never written through), and a FIFO is not opened, so not waited on.
TEST(FontCache, ACachedCopyIsTheSameOnlyAsTheRegularFileItWasUnpackedTo) {
    const test::ScratchSubfolder folder("font_cache");
    const std::string text = "twelve bytes";
    const PackedContent content{text.size(), static_cast<uint32>(detail::Xxh64(text.data(), text.size()))};
    std::ofstream(folder / "good", std::ios::binary) << text;
    std::ofstream(folder / "short", std::ios::binary) << "twelve byte";
    std::ofstream(folder / "changed", std::ios::binary) << "twelve bytez";
    fs::create_symlink(folder / "good", folder / "link");
    fs::create_directory(folder / "folder");
    ASSERT_TRUE(test::MakeFifo(folder / "fifo"));
    const struct {
        const char* name;
        CachedCopy expected;
    } cases[] = {
        {"good", CachedCopy::Same},       {"missing", CachedCopy::Missing}, {"short", CachedCopy::Differs},
        {"changed", CachedCopy::Differs}, {"link", CachedCopy::Differs},    {"folder", CachedCopy::Differs},
        {"fifo", CachedCopy::Differs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        CachedCopy copy = CachedCopy::Same;
        EXPECT_TRUE(test::ReturnsWithoutAWriter(
            path, [&] { return detail::CompareCachedCopy(Unicode::FromUTF8(path.string()), content); }, copy));
        EXPECT_EQ(copy, c.expected);
    }
}

} // namespace hvn::font_cache_test
