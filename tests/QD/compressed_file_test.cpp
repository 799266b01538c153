#include "QD/compressed_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "QD/lz4_codec.hpp"
#include "QD/qd_node.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace fs = std::filesystem;

namespace {

using QdBytes = QD_BYTES;

// A content limit that refuses nothing the codec accepts.
constexpr std::size_t kAny = LZ4::kMaxLength - 1;

QdBytes Pattern(std::size_t n) {
    QdBytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));
    }
    return bytes;
}

QdBytes Noise(std::size_t n) {
    std::mt19937 engine(42);
    QdBytes bytes(n);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(engine());
    }
    return bytes;
}

QdBytes Encode(const QdBytes& content) {
    CODEC_BUFFER input;
    CODEC_BUFFER output;
    input.bytes = content;
    LZ4().Encode(input, output);
    EXPECT_EQ(output.position, 0u);
    return output.bytes;
}

QdBytes Inverted(QdBytes bytes) {
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(~b);
    }
    return bytes;
}

class CompressedFile : public testing::Test {
protected:
    static QdBytes Slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return QdBytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Store(const fs::path& path, const QdBytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<fs::path> Listing() const {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    hvn::test::ScratchSubfolder m_scratch{"qd_container"};
    const fs::path m_dir = m_scratch.path;
};

} // namespace

TEST_F(CompressedFile, RoundTripsContentOfEverySize) {
    const fs::path path = m_dir / "score.bin";
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{65536},
                             std::size_t{200001}}) {
        const QdBytes content = size % 2 ? Noise(size) : Pattern(size);
        std::string error;
        ASSERT_TRUE(WriteCompressedFile(path, content.data(), content.size(), &error)) << error;
        const auto read = ReadCompressedFile(path, kAny);
        ASSERT_TRUE(read.has_value()) << size;
        EXPECT_EQ(*read, content) << size;
    }
    EXPECT_EQ(Listing(), std::vector<fs::path>{"score.bin"}) << "no temporary file is left behind";
}

// A save is any program's file: a new one gets 0666 less the umask, and one the player chose to
// protect keeps its mode when it is saved again.
TEST_F(CompressedFile, ASavesModeIsAPlainFilesAndAReplacedOneKeepsIts) {
    const fs::path path = m_dir / "score.bin";
    const QdBytes content = Pattern(100);
    const mode_t umask = ::umask(027);
    const bool created = WriteCompressedFile(path, content.data(), content.size());
    struct stat made{};
    ::stat(path.c_str(), &made);
    ::chmod(path.c_str(), 0600);
    const bool replaced = WriteCompressedFile(path, content.data(), content.size());
    struct stat kept{};
    ::stat(path.c_str(), &kept);
    ::umask(umask);
    ASSERT_TRUE(created);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(made.st_mode & 07777, 0640u);
    EXPECT_EQ(kept.st_mode & 07777, 0600u);
}

TEST_F(CompressedFile, StoredForm) {
    const fs::path path = m_dir / "replay0101.bin";
    const QdBytes content = Pattern(1000);
    ASSERT_TRUE(WriteCompressedFile(path, content.data(), content.size()));
    const QdBytes stored = Inverted(Slurp(path));
    ASSERT_GE(stored.size(), 15u);
    // Word 0, the length (1000 = E8 03 00 00, stored inverted as 17 FC FF FF), then the frame:
    // magic, FLG (version 1, independent blocks, no checksums, no content size), BD (64 KB).
    const QdBytes head(stored.begin(), stored.begin() + 14);
    EXPECT_EQ(head, (QdBytes{0, 0, 0, 0, 0xE8, 0x03, 0, 0, 0x04, 0x22, 0x4D, 0x18, 0x60, 0x40}));
    EXPECT_EQ(Slurp(path)[4], 0x17);
    // The frame ends with the end mark.
    EXPECT_EQ(QdBytes(stored.end() - 4, stored.end()), (QdBytes{0, 0, 0, 0}));
}

TEST_F(CompressedFile, CarriesADataTree) {
    QD_NODE root;
    root.WriteString("NAME", "AAA");
    for (int i = 0; i < 20; ++i) {
        root.CreateIndexedChild("RANK", i)->WriteInt("SCORE", i * 1000);
    }
    QdBytes image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    const fs::path path = m_dir / "score.bin";
    ASSERT_TRUE(WriteCompressedFile(path, image.data(), image.size()));

    const auto read = ReadCompressedFile(path, kAny);
    ASSERT_TRUE(read.has_value());
    QD_NODE parsed(QD_NODE::NoBuffer{});
    ASSERT_EQ(parsed.Parse(read->data(), read->size()), static_cast<std::int32_t>(image.size()));
    EXPECT_EQ(parsed.FindIndexedChild("RANK", 19)->Find("SCORE")->Int(), 19000);
}

TEST_F(CompressedFile, UndecodableFilesAreReturnedAsStored) {
    const QdBytes content = Pattern(1000);
    const QdBytes container = Encode(content);
    auto patched = [&](std::size_t offset, std::uint32_t word) {
        QdBytes bytes = container;
        for (int k = 0; k < 4; ++k) {
            bytes[offset + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(word >> (8 * k));
        }
        return bytes;
    };
    QD_NODE tree;
    tree.WriteInt("SIZEX", 1);
    QdBytes plain(static_cast<std::size_t>(tree.GetSize()));
    tree.Serialize(plain.data());

    const struct {
        const char* what;
        QdBytes container; // before inversion
    } cases[] = {
        {"length word of 1 GiB", patched(4, 0x40000000)},
        {"frame expanding past its length", patched(4, 500)},
        {"frame shorter than its length", patched(4, 1001)},
        {"word 0 not zero", patched(0, 1)},
        {"frame cut short", QdBytes(container.begin(), container.end() - 5)},
        {"header only", QdBytes(container.begin(), container.begin() + 8)},
        {"a plain data-tree image", Inverted(plain)},
    };
    for (const auto& c : cases) {
        const fs::path path = m_dir / "demo01.bin";
        const QdBytes stored = Inverted(c.container);
        Store(path, stored);
        const auto read = ReadCompressedFile(path, kAny);
        ASSERT_TRUE(read.has_value()) << c.what;
        EXPECT_EQ(*read, stored) << c.what;

        QdBytes buffer = stored;
        EXPECT_FALSE(DecodeCompressedBuffer(buffer.data(), buffer.size(), kAny).has_value()) << c.what;
        EXPECT_EQ(buffer, c.container) << c.what << ": the caller's bytes stay inverted";
    }
}

// A library's error is named in the log, and nothing is printed: a line left in stdout's buffer
// is written at exit, which a pipe nobody reads would hold for good.
TEST_F(CompressedFile, LibraryErrorsAreLoggedNotPrinted) {
    QdBytes container = Encode(Pattern(100));
    container[8] = 0x00; // break the frame's magic number
    CODEC_BUFFER input;
    CODEC_BUFFER output;
    input.bytes = container;
    hvn::test::LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_THROW(LZ4().Decode(input, output), CODEC::ERR);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(hvn::test::ContainsInOrder(log.take(), {"[warning] LZ4 frame not decoded: ERROR_frameType_unknown"}));
}

TEST_F(CompressedFile, DecodeCompressedBuffer) {
    EXPECT_FALSE(DecodeCompressedBuffer(nullptr, 10, kAny).has_value());
    const QdBytes content = Pattern(5000);
    QdBytes stored = Inverted(Encode(content));
    const auto decoded = DecodeCompressedBuffer(stored.data(), stored.size(), kAny);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, content);
    EXPECT_EQ(stored, Encode(content)) << "inverted in place";
}

TEST_F(CompressedFile, ContentAboveTheReadersLimitIsRefusedBeforeDecoding) {
    const QdBytes content = Pattern(1000);
    QdBytes stored = Inverted(Encode(content));
    QdBytes copy = stored;
    ASSERT_TRUE(DecodeCompressedBuffer(copy.data(), copy.size(), 1000).has_value()) << "the limit is inclusive";
    copy = stored;
    EXPECT_FALSE(DecodeCompressedBuffer(copy.data(), copy.size(), 999).has_value());

    // A broken frame behind a length word over the limit: the library never sees it.
    QdBytes container = Encode(content);
    container[8] = 0x00;
    CODEC_BUFFER input;
    CODEC_BUFFER output;
    input.bytes = container;
    testing::internal::CaptureStdout();
    EXPECT_THROW(LZ4(999).Decode(input, output), CODEC::ERR);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // A file read with that limit falls back to its stored bytes, which are no data tree.
    const fs::path path = m_dir / "replay.bin";
    Store(path, stored);
    EXPECT_EQ(ReadCompressedFile(path, 999), stored);
    EXPECT_EQ(ReadCompressedFile(path, 1000), content);
    // A file larger than any container of the limit is not read at all.
    Store(path, Inverted(Encode(Noise(5000))));
    EXPECT_FALSE(ReadCompressedFile(path, 1000).has_value());
    EXPECT_TRUE(ReadCompressedFile(path, 5000).has_value());
}

// Content stated past what the stored bytes can hold is refused before its output is allocated:
// 4 MiB of zeros, the content that packs tightest, decodes; a length word past 256 bytes for each
// stored byte never reaches the library, whatever the reader's limit.
TEST_F(CompressedFile, ContentPastWhatItsBytesCanHoldIsRefusedBeforeDecoding) {
    const QdBytes zeros(std::size_t{4} << 20, 0);
    QdBytes container = Encode(zeros);
    ASSERT_LE(zeros.size(), LZ4::ContentBound(container.size()));
    QdBytes stored = Inverted(container);
    ASSERT_EQ(DecodeCompressedBuffer(stored.data(), stored.size(), kAny), zeros);

    QdBytes small = Encode(Pattern(1000));
    small[8] = 0x00; // a broken frame: the library would log it
    const auto stated = static_cast<std::uint32_t>(LZ4::ContentBound(small.size()) + 1);
    for (int k = 0; k < 4; ++k) small[4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(stated >> (8 * k));
    CODEC_BUFFER input;
    CODEC_BUFFER output;
    input.bytes = small;
    hvn::test::LogCapture log;
    EXPECT_THROW(LZ4().Decode(input, output), CODEC::ERR);
    EXPECT_TRUE(log.take().empty()) << "refused before the frame is looked at";
    EXPECT_LT(output.bytes.capacity(), stated);
}

TEST_F(CompressedFile, ReadingMissingOrEmptyFiles) {
    EXPECT_FALSE(ReadCompressedFile(m_dir / "absent.bin", kAny).has_value());
    Store(m_dir / "empty.bin", {});
    EXPECT_FALSE(ReadCompressedFile(m_dir / "empty.bin", kAny).has_value());
    EXPECT_FALSE(ReadCompressedFile(m_dir, kAny).has_value()) << "a folder is not a file";

    // Missing, empty and oversized files are nothing to keep; a file that cannot be read is reported.
    std::string error = "stale";
    EXPECT_FALSE(ReadCompressedFile(m_dir / "absent.bin", kAny, &error).has_value());
    EXPECT_EQ(error, "");
    EXPECT_FALSE(ReadCompressedFile(m_dir / "absent" / "below.bin", kAny, &error).has_value());
    EXPECT_EQ(error, "");
    EXPECT_FALSE(ReadCompressedFile(m_dir / "empty.bin", kAny, &error).has_value());
    EXPECT_EQ(error, "");
    Store(m_dir / "large.bin", Inverted(Encode(Noise(5000))));
    EXPECT_FALSE(ReadCompressedFile(m_dir / "large.bin", 1000, &error).has_value());
    EXPECT_EQ(error, "");
    EXPECT_FALSE(ReadCompressedFile(m_dir, kAny, &error).has_value());
    EXPECT_EQ(error, "ReadCompressedFile(): cannot read '" + m_dir.string() + "': not a regular file");
}

TEST_F(CompressedFile, FailedWritesReportAndKeepTheOldFile) {
    const QdBytes content = Pattern(100);
    std::string error;
    EXPECT_FALSE(WriteCompressedFile(m_dir / "missing" / "score.bin", content.data(), content.size(), &error));
    EXPECT_EQ(error.rfind("WriteCompressedFile(): cannot create a temporary file beside '", 0), 0u) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(m_dir / "missing"));

    // The rename fails: the target is a folder. The temporary file must go away.
    fs::create_directories(m_dir / "taken" / "inside");
    EXPECT_FALSE(WriteCompressedFile(m_dir / "taken", content.data(), content.size(), &error));
    EXPECT_EQ(error.rfind("WriteCompressedFile(): cannot replace '", 0), 0u) << error;
    EXPECT_EQ(Listing(), std::vector<fs::path>{"taken"});

    // Writing fails halfway (file size limit): the old save stays whole.
    const fs::path path = m_dir / "score.bin";
    const QdBytes old = Pattern(50);
    ASSERT_TRUE(WriteCompressedFile(path, old.data(), old.size()));
    const QdBytes stored = Slurp(path);
    const QdBytes big = Noise(100000);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteCompressedFile(path, big.data(), big.size(), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(error.rfind("WriteCompressedFile(): cannot write '", 0), 0u) << error;
    EXPECT_EQ(Slurp(path), stored);
    EXPECT_EQ(Listing().size(), 2u) << "only score.bin and the folder 'taken'";
}

TEST(CODEC, BaseCodecDoesNothing) {
    CODEC codec;
    CODEC_BUFFER input;
    CODEC_BUFFER output;
    input.bytes = {1, 2, 3};
    codec.Encode(input, output);
    codec.Decode(input, output);
    EXPECT_TRUE(output.bytes.empty());
    EXPECT_EQ(input.bytes, (QdBytes{1, 2, 3}));
}
