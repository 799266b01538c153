/*
 * Checks unpacking zstd files to disk and into the engine cache. Inputs are packed here with the
 * zstd library, written to a scratch folder and unpacked, and the result is compared byte by byte.
 * A failed unpack must leave neither a partial target nor a temporary file, and must not harm an
 * earlier good one. The cache part unpacks an embedded file the first time it is asked for and
 * afterwards returns the path of the file that is there.
 */
#include "framework/core/io/zstd.hpp"

#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <string>

#include "framework/core/io/file_system.hpp"
#include "tests/framework/core/scratch_folder.hpp"
#include "tests/support/test_data_dir.hpp"

using hvn::String;
using hvn::test::ReadFileBytes;
using hvn::test::ScratchFolder;
using hvn::test::WriteFileBytes;
namespace Zstd = hvn::Zstd;

namespace zstd_test {

// With a content checksum, as the zstd tool writes by default, so corruption is detectable.
std::string Compress(const std::string& bytes) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    // ZSTD_compressBound() gives the worst-case size, so the output fits in one call; the resize
    // then cuts it to the length really used.
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    out.resize(ZSTD_compress2(context, out.data(), out.size(), bytes.data(), bytes.size()));
    ZSTD_freeCCtx(context);
    return out;
}

// Varied text, so that it spans several 128 KiB blocks after decompression.
std::string Sample(size_t lines) {
    std::string text;
    for (size_t i = 0; i < lines; ++i) text += "line " + std::to_string(i * 7919 % 100003) + " of the sample\n";
    return text;
}

// Counts what lies directly in the folder, and throws if the folder does not exist.
size_t EntriesIn(const std::filesystem::path& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(ZstdDecompressFile, UnpacksAFileIntoNewFolders) {
    ScratchFolder scratch;
    const std::string text = Sample(20000);
    WriteFileBytes(scratch.native("in.zst"), Compress(text));
    ASSERT_TRUE(Zstd::DecompressFile(scratch / U"in.zst", scratch / U"out/deep/plain.txt"));
    EXPECT_EQ(ReadFileBytes(scratch / U"out/deep/plain.txt"), text);
    EXPECT_EQ(EntriesIn(scratch.native("out/deep")), 1u); // no temporary left over
}

TEST(ZstdDecompressFile, OnlyTheFirstFrameIsDecoded) {
    ScratchFolder scratch;
    WriteFileBytes(scratch.native("two.zst"), Compress("first frame") + Compress("second frame"));
    // Data after the first frame is no error: the call succeeds and the second text is left out.
    ASSERT_TRUE(Zstd::DecompressFile(scratch / U"two.zst", scratch / U"one.txt"));
    EXPECT_EQ(ReadFileBytes(scratch / U"one.txt"), "first frame");
}

TEST(ZstdDecompressFile, FailuresLeaveNoPartialFile) {
    ScratchFolder scratch;
    const std::string packed = Compress(Sample(20000));
    std::string badChecksum = packed;
    // The checksum is the last four bytes of the frame. Damage there shows after all the text has
    // been decoded, so by then a complete but unconfirmed output has to be thrown away.
    badChecksum[badChecksum.size() - 2] ^= 0x5A;
    std::string badMiddle = packed;
    // Damage in the middle strikes while part of the output has already been produced.
    badMiddle[badMiddle.size() / 2] ^= 0x5A;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", packed.substr(0, packed.size() / 2)},
        {"bad checksum", badChecksum},
        {"bad middle", badMiddle},
        {"not zstd", "plain text, no frame"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(scratch.native("bad.zst"), c.bytes);
        EXPECT_FALSE(Zstd::DecompressFile(scratch / U"bad.zst", scratch / U"out/bad.txt"));
        EXPECT_FALSE(hvn::FileSystem::Exists(scratch / U"out/bad.txt"));
        // The target's folder is there even after a failure, but it must be empty: a temporary
        // file would be counted here.
        EXPECT_EQ(EntriesIn(scratch.native("out")), 0u);
    }
    EXPECT_FALSE(Zstd::DecompressFile(scratch / U"missing.zst", scratch / U"out/x.txt"));
}

TEST(ZstdDecompressFile, FailedUnpackKeepsAnEarlierGoodFile) {
    ScratchFolder scratch;
    WriteFileBytes(scratch.native("good.zst"), Compress("good"));
    WriteFileBytes(scratch.native("bad.zst"), "garbage");
    ASSERT_TRUE(Zstd::DecompressFile(scratch / U"good.zst", scratch / U"file.txt"));
    // An unpack that emptied its target before it had the whole text would lose the good file at
    // this point.
    EXPECT_FALSE(Zstd::DecompressFile(scratch / U"bad.zst", scratch / U"file.txt"));
    EXPECT_EQ(ReadFileBytes(scratch / U"file.txt"), "good");
}

TEST(ZstdEngineCache, EmbeddedFileIsUnpackedOnce) {
    ScratchFolder scratch; // the engine cache lives under its XDG data folder
    const String expected = hvn::EngineCacheDirectory() + U"test/sample.txt";
    // The folder and the name are joined below the cache directory, and the full path comes back
    // as the sign of success.
    EXPECT_EQ(Zstd::UnpackToEngineCache(U"test/", U"sample.txt"), expected);
    const std::string original = ReadFileBytes(hvn::Unicode::FromUTF8(hvn::test::DataPath("sample.txt")));
    // The plain file in the test data is what the unpacked one must equal.
    EXPECT_EQ(ReadFileBytes(expected), original);

    // Present already: left alone, whatever it holds.
    WriteFileBytes(expected, "changed");
    EXPECT_EQ(Zstd::UnpackToEngineCache(U"test/", U"sample.txt"), expected);
    EXPECT_EQ(ReadFileBytes(expected), "changed");

    // A name that is not embedded gives an empty path, and no empty file may stay in the cache,
    // since a later call would take it for the unpacked one.
    EXPECT_EQ(Zstd::UnpackToEngineCache(U"test/", U"absent.txt"), U"");
    EXPECT_FALSE(hvn::FileSystem::Exists(hvn::EngineCacheDirectory() + U"test/absent.txt"));
}

} // namespace zstd_test
