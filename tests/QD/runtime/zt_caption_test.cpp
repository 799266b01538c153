// Captions are cut to 1,023 bytes: only the part of the format that the cut text shows is
// formatted, and the text is the one the whole format gave, byte for byte.
#include "QD/runtime/zt_caption.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "QD/qd_safe_format.hpp"

namespace zt_caption_test {

constexpr std::size_t kCut = 1023;

// The caption as it was made before: the whole format, piece by piece, then cut.
std::string WholeFormatCaption(std::string_view format, const std::array<std::int32_t, 3>& values) {
    // The format ends at its first NUL, as a C string would; without one, find gives npos and
    // substr keeps the whole.
    format = format.substr(0, format.find('\0'));
    // Finds the next % that starts a conversion, stepping over "%%" as a pair: in "%%%d" the
    // search from 0 skips two bytes and returns 2. The format's size means there is none left.
    auto nextConversion = [&](std::size_t i) {
        while ((i = format.find('%', i)) != std::string_view::npos) {
            if (i + 1 < format.size() && format[i + 1] == '%') {
                i += 2;
                continue;
            }
            return i;
        }
        return format.size();
    };
    std::size_t next = nextConversion(0);
    std::string out = QD_FormatInt(format.substr(0, next), 0);
    for (std::size_t k = 0; next < format.size(); ++k) {
        const std::size_t start = next;
        // Searching from start + 1 keeps the piece from finding its own %. A piece runs up to the
        // next conversion and carries the plain text between them. "%-%%d" stays one piece,
        // because the %% inside it is skipped as a pair.
        next = nextConversion(start + 1);
        // Conversions beyond the third value are given 0, so the last two of "%d %d %d %d %x"
        // print 0.
        out += QD_FormatInt(format.substr(start, next - start), k < values.size() ? values[k] : 0);
    }
    // The cut counts bytes, not letters, and may leave part of a UTF-8 sequence at the end.
    return out.substr(0, kCut);
}

std::string Times(std::string_view piece, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
}

struct Case {
    const char* name;
    // An owning string, since most formats are built from temporaries and some contain NUL bytes.
    std::string format;
    std::array<std::int32_t, 3> values;
};

// The repeated letters place the piece under test right at the cut: after 1021 of them, -12345
// shows just "-1". After 1000, a 64-wide field shows 23 of its bytes. Formats with an inner NUL
// need the s suffix, because a plain literal would end there.
std::vector<Case> Cases() {
    using namespace std::string_literals;
    const std::string a1021 = Times("a", 1021), a1022 = Times("a", 1022), a1023 = Times("a", 1023);
    return {
        {"empty", "", {1, 2, 3}},
        {"a number cut inside", a1021 + "%d", {-12345, 0, 0}},
        {"a conversion just past the cut", a1023 + "%d", {7, 0, 0}},
        {"a conversion at the last byte", a1022 + "%d!", {7, 0, 0}},
        {"%% across the cut", a1022 + "%%b", {0, 0, 0}},
        {"%% at the last byte", a1021 + "%%%d", {9, 0, 0}},
        {"a widest conversion at the cut", Times("a", 1000) + "%-64d|", {5, 0, 0}},
        {"a wider one shows the value plainly", Times("a", 1000) + "%65d|tail", {5, 0, 0}},
        {"two-byte letter cut in half", a1022 + "\xC3\xA9", {0, 0, 0}},
        {"three-byte letter cut after one", a1022 + "\xE2\x82\xAC", {0, 0, 0}},
        {"four-byte letter after a value", "%d" + Times("a", 1020) + "\xF0\x9F\x98\x80", {7, 0, 0}},
        {"letters of a value's tail", "%d\xC3\xA9" + Times("\xE2\x82\xAC", 400), {42, 0, 0}},
        {"%s drops its text", "%s" + Times("x", 2000) + "%d", {1, 2, 3}},
        {"an unsafe piece's text with %% in it", "%q" + Times("%%", 900) + "%x", {1, 255, 3}},
        {"%c of 0 is a NUL byte", "[%c]" + Times("b", 1100), {0, 0, 0}},
        {"%-5c", "%c%-5c|", {65, 66, 0}},
        {"NUL before the cut", "ab\0cd%d"s, {1, 0, 0}},
        {"NUL inside a conversion", "%5\0d tail"s, {3, 0, 0}},
        {"NUL past the cut", a1023 + "zz\0%d"s, {1, 0, 0}},
        {"a lone % at the end", "abc%", {4, 0, 0}},
        {"a lone % at the cut", a1022 + "%", {4, 0, 0}},
        {"% inside a conversion", "%-%%d", {6, 0, 0}},
        {"empty conversions", "%.d%.0d%.d%.d%.d[tail]", {0, 5, 0}},
        {"empty conversions past the cut", a1022 + "%.d%.dX", {0, 0, 0}},
        {"more conversions than values", "%d %d %d %d %x", {1, 2, 3}},
        {"length modifiers", "%hd %ld %lld|%I64x %llu %hhd", {-1, -2, -3}},
        {"flags", "% d|%+d|%#x|%#o|%08.3d|%-4d|", {5, 255, 8}},
        {"long runs of flags and zeros", a1021 + "%" + Times("0", 300) + "5d", {9, 0, 0}},
        {"a long zero precision", "%." + Times("0", 500) + "64d" + Times("c", 800), {9, 0, 0}},
        {"%* and other types", "%*d %n %f %p %s %S", {1, 2, 3}},
        {"a head of %% only", Times("%%", 1100) + "%d", {1, 0, 0}},
        {"a megabyte of text", Times("txt ", 1 << 18), {0, 0, 0}},
        {"a megabyte after each value", "%d" + Times("a", 1 << 20) + "%d", {1, 2, 3}},
    };
}

TEST(ZtCaption, TheCutTextIsTheWholeFormatsTextByteForByte) {
    for (const Case& c : Cases()) {
        EXPECT_EQ(ZT_FormatCaption(c.format, c.values), WholeFormatCaption(c.format, c.values)) << c.name;
    }
}

TEST(ZtCaption, GeneratedFormatsAroundTheCutGiveTheWholeFormatsText) {
    // The first five tokens are plain letters of one to four bytes, which the loop below relies on
    // when it picks from them more often. The NUL token needs its explicit length, or it would be
    // empty.
    const std::array<std::string_view, 20> tokens = {
        "a", "bc", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "%%", "%d", "%5d", "%.d", "%c", "%s",
        "%",  "%x", "%-64d", "%65d", "%I64d", "%lld", "%-%", std::string_view("\0", 1), "%08.3o"};
    // A fixed seed makes the same formats on each run, so a failing case number can be reproduced.
    std::mt19937 random(85);
    for (int n = 0; n < 3000; ++n) {
        std::string format;
        // Lengths from 900 to 1199 lie on both sides of the cut.
        const std::size_t length = 900 + random() % 300;
        while (format.size() < length) {
            // Mostly letters, so that the cut falls on every kind of token.
            format += random() % 4 != 0 ? tokens[random() % 5] : tokens[random() % tokens.size()];
        }
        // One value spans the whole 32-bit range, one is 0 to 2 so that zeros are frequent, and
        // one is zero or negative. Zero matters because %c turns it into a NUL byte and %.d into
        // no text.
        const std::array<std::int32_t, 3> values = {static_cast<std::int32_t>(random()), static_cast<std::int32_t>(random() % 3),
                                                    -static_cast<std::int32_t>(random() % 100000)};
        ASSERT_EQ(ZT_FormatCaption(format, values), WholeFormatCaption(format, values)) << "case " << n;
    }
}

TEST(ZtCaption, FormatsNoMoreThanTheCutShows) {
    // The text shown is at most 1,023 bytes, and each byte of it comes from at most two of the
    // format ("%%"), or from a conversion of a few bytes.
    for (const Case& c : Cases()) {
        // Receives how many bytes of the format were processed, not the length of the text. The
        // limit is 2 * 1023 + 8 = 2054, even for formats of a megabyte.
        std::size_t formatted = 0;
        ZT_FormatCaption(c.format, c.values, &formatted);
        EXPECT_LE(formatted, 2 * kCut + 8) << c.name;
    }
    std::size_t formatted = 0;
    ZT_FormatCaption(Times("a", 1 << 20), {0, 0, 0}, &formatted);
    EXPECT_EQ(formatted, kCut);
    // The variable is reused without a reset, so the count has to be set by the call and not added
    // to. Two bytes of "%d" and 1,022 letters make 1,024.
    ZT_FormatCaption("%d" + Times("a", 1 << 20), {0, 0, 0}, &formatted);
    EXPECT_EQ(formatted, kCut + 1); // "%d" gives one byte, then 1,022 letters
}

} // namespace zt_caption_test
