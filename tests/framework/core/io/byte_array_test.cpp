/*
 * Checks the in-memory readers: ByteArray, whose copies share bytes and position, and ReaderView,
 * which reads a block the caller provides. Most tests start from the same ten digits, so an offset
 * equals the digit found there. They follow the position through reads, skips and lookaheads,
 * including positions outside the data.
 */
#include "framework/core/io/byte_array.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using hvn::Byte;
using hvn::ByteArray;
using hvn::int64;
using hvn::IReader;
using hvn::ReaderView;

namespace byte_array_test {

// The literal also has a terminating zero, so the length 10 is passed explicitly to leave it out.
const char Digits[] = "0123456789";

ByteArray MakeDigits() {
    ByteArray bytes;
    bytes.create(Digits, 10);
    return bytes;
}

TEST(ByteArray, EmptyAndZeroBytesAreNotOpen) {
    ByteArray empty;
    ByteArray zero;
    zero.create(hvn::Array<Byte>{});
    // A default array and one created from no bytes must behave alike.
    for (ByteArray* b : {&empty, &zero}) {
        char dst[4] = {};
        EXPECT_FALSE(b->isOpen());
        EXPECT_EQ(b->size(), 0);
        EXPECT_EQ(b->read(dst, 4), 0);
        EXPECT_EQ(b->read(dst, 0, 4), 0);
        EXPECT_EQ(b->lookahead(dst, 4), 0);
        EXPECT_EQ(b->data(), nullptr);
    }
}

TEST(ByteArray, ReadsAdvanceAndCutAtTheEnd) {
    ByteArray bytes = MakeDigits();
    char dst[16] = {};
    EXPECT_EQ(bytes.read(dst, 4), 4);
    EXPECT_EQ(std::string(dst, 4), "0123");
    EXPECT_EQ(bytes.getPos(), 4);
    // Reading 16 from offset 7 yields the three bytes left and ends at 10.
    EXPECT_EQ(bytes.read(dst, 7, 16), 3); // cut to what remains
    EXPECT_EQ(std::string(dst, 3), "789");
    EXPECT_EQ(bytes.getPos(), 10);
    EXPECT_EQ(bytes.read(dst, bytes.size(), 1), 0);
    EXPECT_EQ(bytes.getPos(), 10);
    EXPECT_EQ(bytes.read(dst, 20, 1), 0); // beyond the size: nothing
    EXPECT_EQ(bytes.read(nullptr, 0, 1), 0);
    EXPECT_EQ(bytes.read(dst, 0, -1), 0);
}

TEST(ByteArray, NegativePositionStaysUntilMoved) {
    ByteArray bytes = MakeDigits();
    char dst[4] = {};
    // The read fails but still stores -3, so the plain read after it also gets nothing. skip(0)
    // clamps -3 to 0 and makes reading possible again.
    EXPECT_EQ(bytes.read(dst, -3, 2), 0);
    EXPECT_EQ(bytes.getPos(), -3);
    EXPECT_EQ(bytes.read(dst, 2), 0);
    EXPECT_EQ(bytes.getPos(), -3);
    EXPECT_EQ(bytes.skip(0), 0);
    EXPECT_EQ(bytes.read(dst, 2), 2);
}

TEST(ByteArray, SetPosAndSkipClamp) {
    ByteArray bytes = MakeDigits();
    EXPECT_FALSE(bytes.setPos(-1));
    EXPECT_FALSE(bytes.setPos(11));
    EXPECT_TRUE(bytes.setPos(10));
    EXPECT_TRUE(bytes.setPos(2));
    // From 2, -5 would give -3 and is clamped to 0; +100 is clamped to the size, 10; -4 then gives
    // 6.
    EXPECT_EQ(bytes.skip(-5), 0);
    EXPECT_EQ(bytes.skip(100), 10);
    EXPECT_EQ(bytes.skip(-4), 6);
}

TEST(ByteArray, LookaheadDoesNotMove) {
    ByteArray bytes = MakeDigits();
    bytes.setPos(3);
    char dst[4] = {};
    EXPECT_EQ(bytes.lookahead(dst, 2), 2);
    EXPECT_EQ(std::string(dst, 2), "34");
    EXPECT_EQ(bytes.lookahead(dst, 8, 4), 2);
    EXPECT_EQ(std::string(dst, 2), "89");
    EXPECT_EQ(bytes.getPos(), 3);
}

TEST(ByteArray, CopiesShareBytesAndPosition) {
    ByteArray a = MakeDigits();
    ByteArray b = a;
    char dst[2];
    a.read(dst, 2);
    EXPECT_EQ(b.getPos(), 2);
    // Creating through one copy replaces the content for both and resets the shared position to 0.
    b.create("xy", 2);
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(a.getPos(), 0);
}

TEST(ByteArray, ReadAllCopiesFromTheStart) {
    ByteArray bytes = MakeDigits();
    bytes.setPos(7);
    // The result holds all ten bytes and starts at 0, although the source was set to 7.
    ByteArray all = static_cast<IReader&>(bytes).readAll();
    ASSERT_EQ(all.size(), 10);
    EXPECT_EQ(std::memcmp(all.data(), Digits, 10), 0);
    EXPECT_EQ(all.getPos(), 0);
}

TEST(ReaderView, ReadsTheCallersBlock) {
    ReaderView view(Digits, 10);
    char dst[4] = {};
    EXPECT_TRUE(view.isOpen());
    EXPECT_EQ(view.read(dst, 8, 4), 2);
    // The read before left the position at 10; going back 100 clamps to 0, so the next read starts
    // at "012".
    EXPECT_EQ(view.skip(-100), 0);
    EXPECT_EQ(view.read(dst, 3), 3);
    EXPECT_EQ(std::string(dst, 3), "012");
    EXPECT_FALSE(ReaderView().isOpen());
}

} // namespace byte_array_test
