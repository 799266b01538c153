/*
 * Checks writing into memory at a movable position. A write cuts off whatever lay behind its end,
 * and takeByteArray() hands the bytes over and leaves the writer ready for new ones.
 */
#include "framework/core/io/memory_writer.hpp"

#include <gtest/gtest.h>

#include <string>

using hvn::MemoryWriter;

namespace memory_writer_test {

std::string Bytes(const hvn::ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(bytes.size()));
}

TEST(MemoryWriter, WriteBeforeTheEndCutsOffTheRest) {
    MemoryWriter writer;
    EXPECT_TRUE(writer.isOpen());
    EXPECT_EQ(writer.write("0123456789", 10), 10);
    // Of the ten bytes, the two before the position stay and three are added, which makes five;
    // 56789 does not survive behind them.
    EXPECT_TRUE(writer.setPos(2));
    EXPECT_EQ(writer.write("abc", 3), 3);
    EXPECT_EQ(writer.size(), 5);
    EXPECT_EQ(writer.getPos(), 5);
    EXPECT_EQ(Bytes(writer.takeByteArray()), "01abc");
}

TEST(MemoryWriter, PositionRulesAndEmptyWrites) {
    MemoryWriter writer;
    writer.write("xyz", 3);
    // Valid positions run from 0 to the size, here 3, which is the place for appending.
    EXPECT_FALSE(writer.setPos(4));
    EXPECT_FALSE(writer.setPos(-1));
    EXPECT_TRUE(writer.setPos(3));
    // A zero or negative length writes nothing and returns 0, not an error value.
    EXPECT_EQ(writer.write("q", 0), 0);
    EXPECT_EQ(writer.write("q", -2), 0);
    EXPECT_EQ(writer.size(), 3);
}

TEST(MemoryWriter, TakeByteArrayLeavesTheWriterEmpty) {
    MemoryWriter writer;
    MemoryWriter copy = writer;
    writer.write("data", 4);
    hvn::ByteArray bytes = copy.takeByteArray(); // copies share the bytes
    EXPECT_EQ(Bytes(bytes), "data");
    EXPECT_EQ(writer.size(), 0);
    EXPECT_EQ(writer.getPos(), 0);
    writer.write("again", 5);
    EXPECT_EQ(Bytes(writer.takeByteArray()), "again");
    // The later write went into fresh storage, so the bytes taken before are unchanged.
    EXPECT_EQ(Bytes(bytes), "data");
}

} // namespace memory_writer_test
