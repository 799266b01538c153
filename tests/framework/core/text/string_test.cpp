/*
 * Pins down how String and StringView behave at their edges: splitting, padding, replacing,
 * positions past the end, ordering and moves. The tests are independent and build their own
 * strings. Those about errors pass a lambda to thrownMessage and compare the text it returns.
 */
#include "framework/core/text/string.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using hvn::String;
using hvn::StringView;

namespace {

// Returns what() of the exception f throws. If f throws nothing, the marker text comes back
// instead, so the caller's comparison fails and shows why.
template <class F>
std::string thrownMessage(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<nothing thrown>";
}

} // namespace

TEST(String, SplitCases) {
    struct Case {
        const char32_t* text;
        std::vector<String> expected;
    };
    // A text with n separators gives n + 1 pieces, empty ones included, but an empty text gives no
    // piece at all.
    const Case cases[] = {
        {U"", {}},
        {U",", {U"", U""}},
        {U"a,b,", {U"a", U"b", U""}},
        {U"a,,b", {U"a", U"", U"b"}},
        {U"abc", {U"abc"}},
    };
    for (const auto& c : cases) {
        const auto pieces = String(c.text).split(U',');
        EXPECT_EQ(std::vector<String>(pieces.begin(), pieces.end()), c.expected) << String(c.text).size();
    }
}

TEST(String, SplitLinesDropsEveryCarriageReturn) {
    const auto lines = String(U"a\rb\r\nc\r").splitLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], U"ab");
    EXPECT_EQ(lines[1], U"c");
}

TEST(String, PadLeft) {
    // The first argument is the width to reach, not the number of characters to add, so a text
    // already that wide stays as it is.
    String s(U"7");
    s.padLeft(1, U'0');
    EXPECT_EQ(s, U"7");
    s.padLeft(4, U'0');
    EXPECT_EQ(s, U"0007");
    EXPECT_EQ(String(U"12").padLeft(3, U' '), U" 12");
}

TEST(String, ReplacedNeverOverlaps) {
    // Matches are taken from the left and the search goes on behind them: in aaa the first two
    // letters become b and the third stays. An empty pattern matches nowhere.
    EXPECT_EQ(String(U"aaaa").replaced(String(U"aa"), String(U"b")), U"bb");
    EXPECT_EQ(String(U"aaa").replaced(String(U"aa"), String(U"b")), U"ba");
    EXPECT_EQ(String(U"x.y.z").replaced(String(U"."), String(U"::")), U"x::y::z");
    EXPECT_EQ(String(U"abc").replaced(String(), String(U"x")), U"abc");
    EXPECT_EQ(String(U"abca").replaced(U'a', U'z'), U"zbcz");
}

TEST(String, SmallMembers) {
    String s(U"ÀBc-Z");
    // Letters outside ASCII keep their case.
    s.lowercase();
    EXPECT_EQ(s, U"Àbc-z");
    EXPECT_FALSE(String().endsWith(U'a'));
    EXPECT_TRUE(String(U"ab").endsWith(U'b'));
    EXPECT_TRUE(String(U"ab").startsWith(StringView()));
    EXPECT_FALSE(String(U"a").startsWith(U"ab"));
    EXPECT_TRUE(String(U"ab").includes(U'b'));
    EXPECT_EQ(String(U"a-b-c").remove(U'-'), U"abc");
    EXPECT_EQ(String(U"<>&\"'\n").xmlEscaped(), U"&lt;&gt;&amp;&quot;&apos;\n");
}

TEST(String, PositionErrors) {
    // A position equal to the size is valid and gives an empty rest; one past it throws. Counts
    // that reach too far are cut to what is there.
    String s(U"abcd");
    EXPECT_EQ(s.substr(4), U"");
    EXPECT_EQ(s.substr(1, 100), U"bcd");
    EXPECT_EQ(thrownMessage([&] { (void)s.substr(5); }), "invalid string position");
    EXPECT_EQ(thrownMessage([&] { s.erase(5, 1); }), "invalid string position");
    EXPECT_EQ(thrownMessage([&] { s.insert(5, U"x"); }), "invalid string position");
    EXPECT_EQ(thrownMessage([&] { s.resize(s.max_size() + 1); }), "string too long");
    EXPECT_EQ(s.erase(1, 100), U"a");
    EXPECT_EQ(thrownMessage([] { (void)StringView(U"ab").substr(3); }), "StringView::substr()");
    EXPECT_TRUE(StringView(U"ab").substr(2).empty());
}

TEST(String, OrderingAndConcatenation) {
    EXPECT_LT(String(U"ab"), String(U"abc"));
    // Units compare as unsigned; as a signed value this one would be -1 and sort before the
    // letter.
    EXPECT_GT(String(1, char32_t(0xFFFFFFFF)), String(U"a"));
    String a(U"ab");
    EXPECT_EQ(a + U"c", U"abc");
    EXPECT_EQ(U'x' + a, U"xab");
    EXPECT_EQ(String(U"1") + a + U'2', U"1ab2");
    EXPECT_EQ(a + StringView(U"zz"), U"abzz");
    String moved = std::move(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(moved, U"ab");
}
