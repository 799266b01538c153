/*
 * Runs ParseInt<uint32> over a table of accepted texts with their values, then over a table of
 * texts and radixes that must throw ParseError, and last compares the wording of that error.
 */
#include "framework/core/text/parse.hpp"

#include <gtest/gtest.h>

#include "framework/core/base/error.hpp"

namespace parse_int_test {

TEST(ParseInt, ReadsUnsigned32BitValues) {
    struct Case {
        const char32_t* text;
        hvn::int32 radix;
        hvn::uint32 value;
    };
    // Radix 0 takes the base from the prefix: 0x means hexadecimal and a leading 0 octal, so 0101
    // is 64 + 1 = 65. Blanks around the number are skipped, U+3000 among them.
    for (const Case& c : {Case{U"42", 0, 42}, Case{U"+42", 0, 42}, Case{U" \t42\n ", 0, 42}, Case{U"\u300042\u3000", 0, 42},
                          Case{U"0x2A", 0, 42}, Case{U"0X2a", 0, 42}, Case{U"052", 0, 42}, Case{U"2A", 16, 42},
                          Case{U"0x2A", 16, 42}, Case{U"0", 0, 0}, Case{U"-0", 0, 0}, Case{U"-000", 10, 0},
                          Case{U"4294967295", 0, 4294967295u}, Case{U"zz", 36, 1295}, Case{U"101", 2, 5},
                          Case{U"0101", 0, 65}, Case{U"FFFFFFFF", 16, 4294967295u}}) {
        EXPECT_EQ(hvn::ParseInt<hvn::uint32>(c.text, c.radix), c.value) << hvn::String(c.text).toUTF8();
    }
}

TEST(ParseInt, FailuresThrowParseErrorNamingTheText) {
    struct Case {
        const char32_t* text;
        hvn::int32 radix;
    };
    // With radix 0 the leading 0 of 08 makes it octal, where 8 is no digit; 4294967296 is one past
    // the largest uint32.
    for (const Case& c : {Case{U"4294967296", 0}, Case{U"-1", 0}, Case{U"08", 0}, Case{U"0x", 0}, Case{U"+", 0},
                          Case{U"", 0}, Case{U"   ", 0}, Case{U"12a", 10}, Case{U"0x", 16}, Case{U"100000000", 16},
                          Case{U"12", 1}, Case{U"12", 37}, Case{U"1 2", 10}, Case{U"\uFF11", 10}, Case{U"65536x", 0},
                          Case{U"2", 2}}) {
        EXPECT_THROW(hvn::ParseInt<hvn::uint32>(c.text, c.radix), hvn::ParseError) << hvn::String(c.text).toUTF8();
    }
    try {
        // The message must quote the text as given, with its outer blanks.
        hvn::ParseInt<hvn::uint32>(U" 12a ", 10);
        FAIL();
    } catch (const hvn::ParseError& e) {
        EXPECT_EQ(e.message(), U"ParseInt<uint32>(\" 12a \") failed");
    }
}

} // namespace parse_int_test
