#include "ruk/sjis.hpp"

#include <gtest/gtest.h>

namespace {
// "日本語ABC" in code page 932.
const std::string NihongoSjis = "\x93\xfa\x96\x7b\x8c\xea" "ABC";
} // namespace

TEST(Sjis, Conversions) {
    EXPECT_EQ(ruk::SjisToString(NihongoSjis), U"日本語ABC");
    EXPECT_EQ(ruk::SjisToUtf8(NihongoSjis), "日本語ABC");
    EXPECT_EQ(ruk::StringToSjis(U"日本語ABC"), NihongoSjis);
    // Half-width katakana is one byte.
    EXPECT_EQ(ruk::SjisToString("\xb1"), U"ｱ");
    EXPECT_EQ(ruk::StringToSjis(U"～"), "\x81\x60"); // the code page's wave dash
}

TEST(Sjis, EmptyAndBadInput) {
    EXPECT_EQ(ruk::SjisToString(""), U"");
    EXPECT_EQ(ruk::SjisToUtf8(""), "");
    EXPECT_EQ(ruk::StringToSjis(U""), "");
    // A lead byte with nothing after it cannot decode.
    EXPECT_EQ(ruk::SjisToString("A\x93"), U"A\uFFFD");
    // Characters the code page lacks become '?'.
    EXPECT_EQ(ruk::StringToSjis(U"a\U0001F600b"), "a?b");
}

// The input is read as zero-terminated text: a fixed-size field (a 16-byte ranking name) keeps
// leftover bytes after its NUL, and they are not part of the name.
TEST(Sjis, StopsAtTheFirstNul) {
    using namespace std::string_literals;
    const std::string field = "ab\0cd"s;
    EXPECT_EQ(ruk::SjisToString(field), U"ab");
    EXPECT_EQ(ruk::SjisToUtf8(field), "ab");
    EXPECT_EQ(ruk::SjisToUtf8("\x93\xfa\0\0\x96\x7bXYZ\0\0\0\0\0\0\0"s), "日");
    EXPECT_EQ(ruk::StringToSjis(U"ab\0cd"s), "ab");
    EXPECT_EQ(ruk::SjisToString("\0abc"s), U"");
}
