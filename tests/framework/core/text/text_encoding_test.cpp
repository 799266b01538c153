/*
 * Checks how DetectTextEncoding classifies the bytes of a reader. A byte order mark decides at
 * once; without one the bytes are checked for the shape of UTF-8 sequences, and a break in them
 * gives Unknown. Detect wraps a byte string in a reader for the table, while the later tests use
 * readers directly to check position and short delivery.
 */
#include "framework/core/text/text_encoding.hpp"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/io/byte_array.hpp"
#include "tests/framework/core/short_reader.hpp"

using hvn::TextEncoding;

namespace text_encoding_test {

TextEncoding Detect(const std::string& bytes) {
    hvn::ReaderView view(bytes.data(), bytes.size());
    return hvn::DetectTextEncoding(view);
}

TEST(DetectTextEncoding, TableOfInputs) {
    // In the last two rows the lead byte is at offset 4095 and the byte after it at 4096, so the
    // state of an open sequence has to survive from one block to the next.
    const struct {
        std::string bytes;
        TextEncoding expected;
    } cases[] = {
        {"", TextEncoding::UTF8},
        {"plain ascii\r\n", TextEncoding::UTF8},
        {"\xEF\xBB\xBF", TextEncoding::UTF8_BOM},
        {"\xEF\xBB\xBFtext", TextEncoding::UTF8_BOM},
        {"\xFF\xFE", TextEncoding::UTF16LE},
        {"\xFE\xFF\x00" "A", TextEncoding::UTF16BE},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", TextEncoding::UTF8},
        {"ab\xC0", TextEncoding::Unknown},          // never a lead byte
        {"\x80 stray continuation", TextEncoding::Unknown},
        {"x\xC3(", TextEncoding::Unknown},          // continuation missing
        {"a\xFE", TextEncoding::Unknown},
        {"ends cut \xE3\x81", TextEncoding::UTF8},  // the end forgives a cut sequence
        {"\xE0\x80\x80 overlong", TextEncoding::UTF8}, // the check is looser than the decoder
        {"\xF8\x88\x80\x80\x80", TextEncoding::UTF8},
        {std::string(4095, 'a') + "\xC3\xA9", TextEncoding::UTF8},    // a sequence across blocks
        {std::string(4095, 'a') + "\xC3" "A", TextEncoding::Unknown}, // broken across blocks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 32));
        EXPECT_EQ(Detect(c.bytes), c.expected);
    }
}

TEST(DetectTextEncoding, LooksForTheMarkAtThePositionAndDoesNotMove) {
    const std::string bytes = "ab\xFF\xFE";
    hvn::ReaderView view(bytes.data(), bytes.size());
    // From position 0 the same bytes would start with letters and have no mark in front.
    view.setPos(2);
    EXPECT_EQ(hvn::DetectTextEncoding(view), TextEncoding::UTF16LE);
    EXPECT_EQ(view.getPos(), 2);
    EXPECT_EQ(hvn::DetectTextEncoding(hvn::ByteArray()), TextEncoding::UTF8);
}

TEST(DetectTextEncoding, ReaderThatDeliversLessThanItsSizeEndsTheCheck) {
    // The stated size is 1 << 20 but ten bytes arrive, so the check has to stop at the short read
    // and not wait for the size.
    hvn::test::ShortReader reader("short text", 1 << 20);
    EXPECT_EQ(hvn::DetectTextEncoding(reader), TextEncoding::UTF8);
}

} // namespace text_encoding_test
