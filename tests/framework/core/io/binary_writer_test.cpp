/*
 * Checks a buffered file writer by comparing what it reports with what has reached the disk. Small
 * writes wait in a buffer until something flushes them: a write that does not fit, flush(),
 * size(), close(), a reopen, or the end of the last copy. Tests that compare the final content
 * therefore close the writer or let its scope end first. Failures are checked through return
 * values, which may come later than the write that caused them.
 */
#include "framework/core/io/binary_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/framework/core/scratch_folder.hpp"

using hvn::BinaryWriter;
using hvn::int64;
using hvn::OpenMode;
using hvn::test::ReadFileBytes;
using hvn::test::ScratchFolder;

namespace binary_writer_test {

// The size on disk, seen from outside the writer (size() would flush first).
int64 DiskSize(const hvn::String& path) {
    return static_cast<int64>(std::filesystem::file_size(hvn::Unicode::ToUTF8(path)));
}

TEST(BinaryWriter, SmallWritesCollectInTheBufferLargeOnesGoStraightOut) {
    ScratchFolder scratch;
    const hvn::String path = scratch / U"out.bin";
    BinaryWriter writer(path);
    ASSERT_TRUE(writer.isOpen());
    const std::string block(70000, 'b');

    // Fits in the buffer, so the file is still empty on disk afterwards.
    EXPECT_EQ(writer.write(block.data(), 40000), 40000);
    EXPECT_EQ(DiskSize(path), 0);
    EXPECT_EQ(writer.write(block.data(), 40000), 40000); // flushes the first, keeps the second
    EXPECT_EQ(DiskSize(path), 40000);
    EXPECT_EQ(writer.write(block.data(), 65535), 65535); // still buffered: flushes the second
    EXPECT_EQ(DiskSize(path), 80000);
    // Too large to buffer. The waiting 65535 bytes must go out first or the file would be out of
    // order; the disk then holds 80000 + 65535 + 70000 = 215535.
    EXPECT_EQ(writer.write(block.data(), 70000), 70000); // flush, then one direct write
    EXPECT_EQ(DiskSize(path), 80000 + 65535 + 70000);

    EXPECT_EQ(writer.write(block.data(), 0), 0);
    EXPECT_EQ(writer.write(block.data(), -1), 0);
    EXPECT_EQ(writer.write(block.data(), 5), 5);
    EXPECT_EQ(writer.size(), 80000 + 65535 + 70000 + 5); // size flushes
    EXPECT_TRUE(writer.close());
}

TEST(BinaryWriter, ClearDropsBufferedBytesAndEmptiesTheFile) {
    ScratchFolder scratch;
    const hvn::String path = scratch / U"out.bin";
    BinaryWriter writer(path);
    const std::string big(70000, 'x');
    // The large block goes straight to disk while "tail" stays buffered, so clear has to discard
    // bytes in both places.
    writer.write(big.data(), 70000);
    writer.write("tail", 4);
    writer.clear();
    EXPECT_EQ(writer.size(), 0);
    // Lands at offset 0: had the old position survived the clear, the file would not be just
    // "new".
    writer.write("new", 3);
    writer.close();
    EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(BinaryWriter, PositionsOverwriteInPlace) {
    ScratchFolder scratch;
    const hvn::String path = scratch / U"out.bin";
    BinaryWriter writer(path);
    writer.write("0123456789", 10);
    // The position counts bytes that are still in the buffer.
    EXPECT_EQ(writer.getPos(), 10);
    EXPECT_FALSE(writer.setPos(11));
    EXPECT_FALSE(writer.setPos(-1));
    EXPECT_TRUE(writer.setPos(2));
    // Replaces offsets 2 and 3 only; the bytes after them stay, and the file is not cut at the new
    // position.
    writer.write("ab", 2);
    writer.close();
    EXPECT_EQ(ReadFileBytes(path), "01ab456789");
}

TEST(BinaryWriter, OpenModesAndMissingFolders) {
    ScratchFolder scratch;
    const hvn::String path = scratch / U"new/deeper/file.txt";
    BinaryWriter writer(path, OpenMode::Append); // creates folders and the file
    ASSERT_TRUE(writer.isOpen());
    EXPECT_EQ(writer.path(), path);
    writer.write("one", 3);
    // "one" may still be buffered here. It has to reach the file before the reopen looks for the
    // end, or the position would be 0 instead of 3.
    writer.open(path, OpenMode::Append); // closes (flushing) first
    EXPECT_EQ(writer.getPos(), 3);
    writer.write("two", 3);
    writer.close();
    EXPECT_EQ(ReadFileBytes(path), "onetwo");

    writer.open(path, OpenMode::Trunc);
    writer.close();
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST(BinaryWriter, ClosedWriterDoesNothing) {
    BinaryWriter writer;
    EXPECT_FALSE(writer.open(U""));
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.size(), 0);
    EXPECT_EQ(writer.getPos(), 0);
    EXPECT_EQ(writer.write("x", 1), 0);
    // A closed writer has size 0, so 0 is the one position within range.
    EXPECT_TRUE(writer.setPos(0));
    EXPECT_FALSE(writer.setPos(1));
    EXPECT_TRUE(writer.close());
}

TEST(BinaryWriter, RefusesAFolderThatCannotBeMade) {
    ScratchFolder scratch;
    // A plain file stands where the folder "plain" would be needed, so "plain/sub" cannot be
    // created.
    hvn::test::WriteFileBytes(scratch.native("plain"), "x");
    BinaryWriter writer;
    EXPECT_FALSE(writer.open(scratch / U"plain/sub/file.bin"));
    EXPECT_FALSE(writer.open(scratch.path())); // a folder
}

TEST(BinaryWriter, FailedWritesAreReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // On Linux this device opens for writing, but writes to it fail as if the disk were full.
    BinaryWriter writer(U"/dev/full");
    ASSERT_TRUE(writer.isOpen());
    EXPECT_EQ(writer.write("abc", 3), 3); // buffered: the failure shows at the flush
    EXPECT_FALSE(writer.flush());
    const std::string big(70000, 'x');
    // Too large for the buffer, so the failure shows in this call's own count.
    EXPECT_EQ(writer.write(big.data(), 70000), 0);
    EXPECT_FALSE(writer.close());
}

TEST(BinaryWriter, LastCopyFlushesAndCloses) {
    ScratchFolder scratch;
    const hvn::String path = scratch / U"out.bin";
    {
        // Both objects share one file and one buffer, so the writes join in call order. Nothing
        // closes them explicitly; the end of the scope does.
        BinaryWriter writer(path);
        BinaryWriter copy = writer;
        writer.write("ab", 2);
        copy.write("cd", 2);
    }
    EXPECT_EQ(ReadFileBytes(path), "abcd");
}

} // namespace binary_writer_test
