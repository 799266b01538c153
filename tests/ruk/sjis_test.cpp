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
