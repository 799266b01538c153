/*
 * Pins the exact text that number, size and placeholder formatting produce, including limits,
 * rounding ties and malformed input. Many tests walk a table of inputs and expected strings,
 * converting each result to UTF-8 so that a mismatch prints readably. The Formatter tests instead
 * append to one FormatData and compare the text gathered there, so the order of their calls is
 * part of the expected result. A change in rounding, zero trimming or letter case shows up here as
 * a changed string.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>

#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/text/unicode.hpp"

using hvn::FormatData;
using hvn::LetterCase;
using hvn::String;

namespace {

std::string utf8(const String& s) {
    return s.toUTF8();
}

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(FormatFixedDouble, RoundsTheExactBinaryValue) {
    struct Case {
        double value;
        int places;
        std::string expected;
    };
    // Ties go away from zero: 0.125 and 2.5 are exact in binary and give 0.13 and 3, where
    // rounding to even would give 0.12 and 2. Trailing zeros are then trimmed, so 1.005 at two
    // places goes from 1.00 to "1". A result that rounds to zero loses its sign, as -0.001 does.
    // 1e60 is not exact as a double, yet prints as 1 and 60 zeros: large values use the shortest
    // digits that read back, padded with zeros.
    const Case cases[] = {
        {3.14159265, 5, "3.14159"},
        {2.5, 5, "2.5"},
        {1.0, 5, "1"},
        {0.0, 5, "0"},
        {-0.0, 5, "0"},
        {-0.000001, 5, "0"},
        {1e-7, 5, "0"},
        {1.005, 2, "1"}, // 1.00499999999999989...
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {-0.001, 2, "0"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {9.995, 2, "9.99"}, // 9.99499999999999966...
        {123456.0, 2, "123456"},
        {-1.10, 3, "-1.1"},
        {0.1, 60, "0.1000000000000000055511151231257827021181583404541015625"},
        {1e60, 5, "1" + std::string(60, '0')},
        {-1e60, 5, "-1" + std::string(60, '0')},
        {0.1, 61, "0.1"},                              // beyond 60 places: shortest form
        {1e-20, 61, "0.00000000000000000001"},
        {DBL_MAX, 5, "17976931348623157" + std::string(292, '0')},
        {5e-324, 61, "0." + std::string(323, '0') + "5"}, // never an exponent
        {Inf, 5, "inf"},
        {-Inf, 0, "-inf"},
        {NaN, 3, "nan"},
        {-7.25, -1, "-7"}, // a negative count of places counts as none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " places " << c.places);
        // The same table runs through both entry points, so ToString() must equal
        // FormatFixedDouble() with its last argument false.
        EXPECT_EQ(utf8(hvn::ToString(c.value, c.places)), c.expected);
        EXPECT_EQ(utf8(hvn::detail::FormatFixedDouble(c.value, c.places, false)), c.expected);
    }
}

TEST(FormatFixedDouble, CanKeepTrailingZeros) {
    EXPECT_EQ(utf8(hvn::detail::FormatFixedDouble(1.5, 3, true)), "1.500");
    // With zero places there is nothing to keep, and no decimal point is left behind.
    EXPECT_EQ(utf8(hvn::detail::FormatFixedDouble(2.0, 0, true)), "2");
    // Negative zero loses its sign in this mode too.
    EXPECT_EQ(utf8(hvn::detail::FormatFixedDouble(-0.0, 2, true)), "0.00");
}

TEST(Formatter, AppendsEachCoreType) {
    FormatData data;
    std::basic_ostringstream<char16_t> utf16;
    // The last two units are a surrogate pair: 0xD83D and 0xDE00 combine to U+1F600, which must
    // come out as the one four-byte UTF-8 sequence F0 9F 98 80.
    utf16 << u"x\u00E9" << std::u16string({char16_t(0xD83D), char16_t(0xDE00)});
    std::wostringstream wide;
    wide << L"w" << 1.5 << L'|' << 42;

    hvn::Formatter(data, hvn::none);
    hvn::Formatter(data, U" ");
    hvn::Formatter(data, true);
    hvn::Formatter(data, false);
    hvn::Formatter(data, U"|");
    // Eight-bit integers have to print as numbers, not as characters.
    hvn::Formatter(data, hvn::int8(-128));
    hvn::Formatter(data, String(U"|"));
    hvn::Formatter(data, hvn::int16(-32768));
    hvn::Formatter(data, hvn::StringView(U"|"));
    hvn::Formatter(data, std::numeric_limits<hvn::int32>::min());
    hvn::Formatter(data, U"|");
    hvn::Formatter(data, hvn::uint8(255));
    hvn::Formatter(data, U"|");
    hvn::Formatter(data, hvn::uint16(65535));
    hvn::Formatter(data, U"|");
    hvn::Formatter(data, std::numeric_limits<hvn::uint32>::max());
    hvn::Formatter(data, U"|");
    hvn::Formatter(data, std::numeric_limits<hvn::int64>::min());
    hvn::Formatter(data, U"|");
    hvn::Formatter(data, std::numeric_limits<hvn::uint64>::max());
    hvn::Formatter(data, U"|");
    hvn::Formatter(data, 0.1f);
    hvn::Formatter(data, U"|");
    hvn::Formatter(data, 1e-7);
    hvn::Formatter(data, U"|");
    hvn::Formatter(data, utf16);
    hvn::Formatter(data, U"|");
    hvn::Formatter(data, wide);

    // 0.1f is slightly more than 0.1, but the default five places hide the difference; the same
    // limit turns 1e-7 into 0. The two streams add the text they have collected.
    EXPECT_EQ(utf8(data.text),
              "none\x20truefalse|-128|-32768|-2147483648|255|65535|4294967295|-9223372036854775808|"
              "18446744073709551615|0.1|0|x\xC3\xA9\xF0\x9F\x98\x80|w1.5|42");
}

TEST(Formatter, UsesTheAccumulatorsDecimalPlaces) {
    FormatData data;
    EXPECT_EQ(data.decimalPlaces, 5);
    data.setDecimalPlaces(10);
    hvn::Formatter(data, 1.0 / 3.0);
    // Affects only what is appended from here on; the ten digits already written stay.
    data.setDecimalPlaces(0);
    hvn::Formatter(data, U" ");
    hvn::Formatter(data, 2.5);
    EXPECT_EQ(utf8(data.text), "0.3333333333 3");
}

TEST(NumberText, Integers) {
    // The smallest int32 has no positive counterpart in its type, so simply negating it before
    // taking digits would overflow.
    EXPECT_EQ(utf8(hvn::ToString(std::numeric_limits<hvn::int32>::min())), "-2147483648");
    EXPECT_EQ(utf8(hvn::ToString(hvn::int32(0))), "0");
    EXPECT_EQ(utf8(hvn::ToString(hvn::int32(7))), "7");
    EXPECT_EQ(utf8(hvn::ToString(hvn::int32(-10))), "-10");
    EXPECT_EQ(utf8(hvn::ToString(hvn::int32(100))), "100");
    EXPECT_EQ(utf8(hvn::ToString(hvn::int32(1009))), "1009");
    EXPECT_EQ(utf8(hvn::ToString(hvn::uint8(255))), "255");
    EXPECT_EQ(utf8(hvn::ToString(std::numeric_limits<hvn::uint64>::max())), "18446744073709551615");
    EXPECT_EQ(utf8(hvn::ToString(std::numeric_limits<hvn::int64>::min())), "-9223372036854775808");
    EXPECT_EQ(utf8(hvn::ToString(hvn::int64(-99))), "-99");
}

TEST(NumberText, Radix) {
    struct Case {
        hvn::uint32 value;
        hvn::uint32 radix;
        bool negative;
        LetterCase letterCase;
        std::string expected;
    };
    // With the negative flag, the value is the two's complement of a negative number and the
    // digits come from 0 - value: uint32(-255) gives 255, hence "-FF". 0x80000000 negated in 32
    // bits is itself, which yields 2147483648 after the sign. A radix outside 2 to 36, here 1 and
    // 37, gives empty text and no error.
    const Case cases[] = {
        {255, 16, false, LetterCase::Upper, "FF"},
        {255, 16, false, LetterCase::Lower, "ff"},
        {0, 16, false, LetterCase::Upper, "0"},
        {0x80000000u, 16, false, LetterCase::Lower, "80000000"},
        {5, 2, false, LetterCase::Lower, "101"},
        {0xFFFFFFFFu, 2, false, LetterCase::Lower, std::string(32, '1')},
        {35, 36, false, LetterCase::Upper, "Z"},
        {35, 36, false, static_cast<LetterCase>(7), "z"}, // only 1 means upper case
        {hvn::uint32(-255), 16, true, LetterCase::Upper, "-FF"},
        {0x80000000u, 10, true, LetterCase::Lower, "-2147483648"},
        {10, 1, false, LetterCase::Lower, ""},
        {10, 37, false, LetterCase::Lower, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " radix " << c.radix);
        EXPECT_EQ(utf8(hvn::detail::FormatInRadix(c.value, c.radix, c.negative, c.letterCase)), c.expected);
    }
    EXPECT_EQ(utf8(hvn::ToHex(255, LetterCase::Upper)), "FF");
    // Without a letter case argument the digits are lower case.
    EXPECT_EQ(utf8(hvn::ToHex(0xDEADBEEF)), "deadbeef");
    EXPECT_EQ(utf8(hvn::ToHex(0)), "0");
}

TEST(NumberText, DataSize) {
    struct Case {
        hvn::int64 bytes;
        std::string expected;
    };
    // Units step by 1024 and at most two decimals are kept in these cases: 5678 / 1024 = 5.5449
    // gives 5.54, and 1025 / 1024 = 1.00098 ends as plain 1. The largest int64 is one byte short
    // of 8 * 2^60 and rounds up to 8EiB.
    const Case cases[] = {
        {0, "0B"},
        {9, "9B"},
        {10, "10B"},
        {1000, "1000B"},
        {1023, "1023B"},
        {1024, "1KiB"},
        {1025, "1KiB"},
        {1536, "1.5KiB"},
        {5678, "5.54KiB"},
        {102400, "100KiB"},
        {1048576, "1MiB"},
        {1073741824LL * 3 / 2, "1.5GiB"},
        {std::numeric_limits<hvn::int64>::max(), "8EiB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8(hvn::FormatDataSize(c.bytes)), c.expected) << c.bytes;
    }
}

TEST(FixedBuffer, WritesCompositeText) {
    hvn::detail::FixedBuffer buffer;
    buffer.write(U'(');
    // The longest int32 text, 11 characters with the sign.
    buffer.writeInt32(std::numeric_limits<hvn::int32>::min());
    buffer.write(U", ");
    buffer.writeInt32(0);
    buffer.write(U", ");
    buffer.writeInt32(2147483647);
    buffer.write(U')');
    EXPECT_EQ(String(buffer.view()), String(U"(-2147483648, 0, 2147483647)"));
}

TEST(FormatPlaceholders, FillsPositionalAndNextArguments) {
    EXPECT_EQ(hvn::FormatPlaceholders(U"{0} + {1} = {2}", 1, 2, 3), String(U"1 + 2 = 3"));
    // An argument can be used more than once and in any order; the char32_t prints as a character,
    // not as its code.
    EXPECT_EQ(hvn::FormatPlaceholders(U"{1}{0}{1}", U'a', String(U"b")), String(U"bab"));
    EXPECT_EQ(hvn::FormatPlaceholders(U"{} {}", 1.5, -7), String(U"1.5 -7"));
    // Doubled braces stand for literal ones and use up no argument. The text covers a character
    // inside and one outside the 16-bit range.
    EXPECT_EQ(hvn::FormatPlaceholders(U"{{}} {}", String(U"\u3042\U0001F600")), String(U"{} \u3042\U0001F600"));
    EXPECT_EQ(hvn::FormatPlaceholders(U"no placeholders"), String(U"no placeholders"));
}

TEST(FormatPlaceholders, StringArgumentsTakeStringSpecifications) {
    const String two(U"ab");
    const hvn::StringView view(U"xyz");
    EXPECT_EQ(hvn::FormatPlaceholders(U"{0:>5}", two), String(U"   ab"));
    // "*<4" pads "ab" on the right with stars to width 4, and ".1" cuts it to one character.
    EXPECT_EQ(hvn::FormatPlaceholders(U"[{:*<4}|{:.1}]", two, two), String(U"[ab**|a]"));
    // Centring 3 characters in 7 leaves 2 spaces on each side.
    EXPECT_EQ(hvn::FormatPlaceholders(U"[{0:^7}|{0:.2}|{0}]", view), String(U"[  xyz  |xy|xyz]"));
}

TEST(FormatPlaceholders, PointersPrintInHexadecimal) {
    const int x = 0;
    const String text = hvn::FormatPlaceholders(U"{}", static_cast<const void*>(&x));
    EXPECT_TRUE(text.startsWith(U"0x")) << utf8(text);
    // The address differs from run to run, so only its shape is checked: something must follow the
    // "0x".
    EXPECT_GT(text.size(), 2u);
}

TEST(FormatPlaceholders, BadFormatsThrowTheFormatError) {
    // One argument has index 0 only, so {1} is out of range; the next line runs out of arguments
    // at its second {}. The others leave a brace open or ask for a string as a decimal number.
    // Each must throw, not return partial text.
    EXPECT_THROW(hvn::FormatPlaceholders(U"{1}", 1), fmt::format_error);
    EXPECT_THROW(hvn::FormatPlaceholders(U"{} {}", 1), fmt::format_error);
    EXPECT_THROW(hvn::FormatPlaceholders(U"{0", 1), fmt::format_error);
    EXPECT_THROW(hvn::FormatPlaceholders(U"{0:>5", String(U"a")), fmt::format_error);
    EXPECT_THROW(hvn::FormatPlaceholders(U"{:d}", String(U"a")), fmt::format_error);
}
