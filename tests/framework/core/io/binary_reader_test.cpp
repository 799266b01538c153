/*
 * Checks a file reader against a ten-digit file on disk, a name served from the embedded table,
 * and paths that cannot be opened. The fixture writes and opens the digits file before each of its
 * tests, so those start with an open reader. The other tests build their own reader. A read is
 * judged by the count it returns, the bytes it delivers and the position it leaves.
 */
#include "framework/core/io/binary_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/io/byte_array.hpp"
#include "tests/framework/core/scratch_folder.hpp"

using hvn::BinaryReader;
using hvn::int64;
using hvn::test::ScratchFolder;

namespace binary_reader_test {

// Must equal the embedded file byte for byte, with "\r\n" kept as two bytes: 44 in all.
const std::string Hello = "Hello from the embedded table.\r\nSecond line\n";

class BinaryReaderFile : public ::testing::Test {
protected:
    void SetUp() override {
        hvn::test::WriteFileBytes(m_scratch.native("digits.bin"), "0123456789");
        ASSERT_TRUE(m_reader.open(m_scratch / U"digits.bin"));
    }
    // Declared before the reader, so it is destroyed after it, and the file is let go before its
    // folder.
    ScratchFolder m_scratch;
    BinaryReader m_reader;
};

TEST_F(BinaryReaderFile, OpensWithFullPathAndSize) {
    EXPECT_TRUE(m_reader.isOpen());
    EXPECT_EQ(m_reader.size(), 10);
    EXPECT_EQ(m_reader.path(), m_scratch / U"digits.bin");
    m_reader.close();
    EXPECT_FALSE(m_reader.isOpen());
    EXPECT_EQ(m_reader.size(), 0);
    EXPECT_TRUE(m_reader.path().empty());
}

TEST_F(BinaryReaderFile, ReadsAtPositionsAndLooksAheadWithoutMoving) {
    char dst[16] = {};
    // The three-argument form takes position, then count, and moves: 6 plus 2 leaves the position
    // at 8.
    EXPECT_EQ(m_reader.read(dst, 6, 2), 2);
    EXPECT_EQ(std::string(dst, 2), "67");
    EXPECT_EQ(m_reader.getPos(), 8);
    EXPECT_EQ(m_reader.lookahead(dst, 1, 3), 3);
    EXPECT_EQ(std::string(dst, 3), "123");
    EXPECT_EQ(m_reader.lookahead(dst, 8), 2);
    EXPECT_EQ(m_reader.getPos(), 8);
    EXPECT_EQ(m_reader.read(dst, 16), 2); // the end cuts the read short
    EXPECT_EQ(m_reader.read(dst, 16), 0);
}

TEST_F(BinaryReaderFile, SetPosChecksAndSkipDoesNotClamp) {
    // With ten bytes, position 10 (the end) is valid and 11 is not.
    EXPECT_FALSE(m_reader.setPos(11));
    EXPECT_FALSE(m_reader.setPos(-1));
    EXPECT_TRUE(m_reader.setPos(10));
    EXPECT_EQ(m_reader.skip(5), 15);
    EXPECT_EQ(m_reader.getPos(), 15);
}

TEST_F(BinaryReaderFile, CopiesShareThePosition) {
    BinaryReader copy = m_reader;
    char dst[3];
    copy.read(dst, 3);
    EXPECT_EQ(m_reader.getPos(), 3);
}

TEST_F(BinaryReaderFile, ReadAllReadsTheWholeFile) {
    // Starting in the middle shows that readAll does not begin at the current position.
    m_reader.setPos(5);
    hvn::ByteArray all = m_reader.readAll();
    ASSERT_EQ(all.size(), 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.data()), 10), "0123456789");
}

TEST(BinaryReader, FailedOpensStayClosed) {
    ScratchFolder scratch;
    BinaryReader reader;
    EXPECT_FALSE(reader.open(scratch / U"missing.bin"));
    EXPECT_FALSE(reader.open(scratch.path())); // a folder is not a file
    EXPECT_FALSE(reader.open(U""));
    EXPECT_FALSE(reader.isOpen());
    char dst[4];
    EXPECT_EQ(reader.read(dst, 4), 0);
    EXPECT_EQ(reader.lookahead(dst, 0, 4), 0);
}

TEST(BinaryReader, EmbeddedFilesReadFromMemory) {
    BinaryReader reader(U"/TEST/hello.txt");
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.path(), U"/TEST/hello.txt"); // as given
    EXPECT_EQ(reader.size(), int64(Hello.size()));
    char dst[64] = {};
    EXPECT_EQ(reader.read(dst, 5), 5);
    EXPECT_EQ(std::string(dst, 5), "Hello");
    // Offset 40 of 44 leaves four bytes, so a request for ten is cut to four.
    EXPECT_EQ(reader.lookahead(dst, 40, 10), 4);
    EXPECT_EQ(std::string(dst, 4), "ine\n");
    EXPECT_EQ(reader.getPos(), 5);
    // Unlike the disk file above, skip clamps here: 5 - 10 gives 0, not -5.
    EXPECT_EQ(reader.skip(-10), 0);
    EXPECT_EQ(reader.skip(1000), reader.size());
    EXPECT_EQ(reader.read(dst, 0, -1), 0);
}

TEST(BinaryReader, SlashPathOutsideTheTableIsADiskPath) {
    ScratchFolder scratch;
    hvn::test::WriteFileBytes(scratch.native("disk.txt"), "disk");
    // An absolute path opens from disk; the test table has no such name.
    BinaryReader reader(scratch / U"disk.txt");
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.size(), 4);
}

} // namespace binary_reader_test
