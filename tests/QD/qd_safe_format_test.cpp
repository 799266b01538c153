// Formats from the project data: used by printf only when they take exactly the one argument given.
#include "QD/qd_safe_format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IntCase {
    std::string format;
    std::int32_t value;
    std::string expected;
};

} // namespace

TEST(QD_SafeFormat, IntFormatsThatAreUsed) {
    const IntCase cases[] = {
        {"%d", 42, "42"},
        {"%02d", 5, "05"},
        {"%08d", 1234, "00001234"},
        {"CONTINUE? %d", 9, "CONTINUE? 9"},
        {"%i", -3, "-3"},
        {"%-4d|", 7, "7   |"},
        {"%+d", 7, "+7"},
        {"% 05d", 7, " 0007"},
        {"%.3d", 7, "007"},
        {"%x", 255, "ff"},
        {"%X", -1, "FFFFFFFF"},
        {"%u", -1, "4294967295"},
        {"%o", 8, "10"},
        {"100%% %d", 3, "100% 3"},
        {"%%d", 3, "%d"},
        {"PAUSE", 3, "PAUSE"}, // no conversion: the text as it stands
        {"", 3, ""},
        {std::string("%d\0%n", 5), 6, "6"}, // printf stops at the NUL, and so does the check
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_TRUE(QD_IsSafeFormat(c.format, QD_FORMAT_ARG::Int));
        EXPECT_EQ(QD_FormatInt(c.format, c.value), c.expected);
    }
    EXPECT_EQ(QD_FormatInt("%64d", 1).size(), 64u);
    EXPECT_EQ(QD_FormatInt("%.64d", 1).size(), 64u);
}

TEST(QD_SafeFormat, HostileIntFormatsPrintTheValuePlainly) {
    const std::string hostile[] = {
        "%s",   "%n",     "%p",    "%hc",     "%f",      "%d %d",   "%d%n", "%d%s", "%65d", "%.65d",
        "%*d",  "%.*d",   "%hhd",  "%Ld",     "%lc",     "%zd",     "%1$d", "%",    "abc%", "%-",
        "%08",  "%.",     "%99999999999999999999d", "%d%%%x", "%%%s", "%'d", "%Id",  "%I32d", "%I6d",
        "%I64", "%l",     "%lld%c", "%.2c",   "%05c",    "%+c",     "%#c",  "%lf",
    };
    for (const std::string& format : hostile) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(QD_IsSafeFormat(format, QD_FORMAT_ARG::Int));
        EXPECT_EQ(QD_FormatInt(format, -42), "-42");
    }
}

// Length modifiers format the value as the type they name; long is 32 bits, as on the system
// these texts were written for. %c writes the value as a character.
TEST(QD_SafeFormat, LengthModifiersAndCharacters) {
    const IntCase cases[] = {
        {"%08ld", 1234, "00001234"},
        {"%ld", -5, "-5"},
        {"%lu", -1, "4294967295"},
        {"%lx", -1, "ffffffff"},
        {"%lld", -5, "-5"},
        {"%llX", -1, "FFFFFFFFFFFFFFFF"},
        {"%I64d", 42, "42"},
        {"[%-6I64d]", -42, "[-42   ]"},
        {"%I64u", -1, "18446744073709551615"},
        {"%hd", 70000, "4464"},
        {"%hu", -1, "65535"},
        {"%04hx", 0x12345, "2345"},
        {"%c", 65, "A"},
        {"%c", 0x142, "B"},
        {"[%3c]", 'x', "[  x]"},
        {"[%-3c]", 'x', "[x  ]"},
        {"%c%%", 'y', "y%"},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_TRUE(QD_IsSafeFormat(c.format, QD_FORMAT_ARG::Int));
        EXPECT_EQ(QD_FormatInt(c.format, c.value), c.expected);
    }
    EXPECT_TRUE(QD_IsSafeFormat("%8.3lf", QD_FORMAT_ARG::Double));
    EXPECT_EQ(QD_FormatDouble("%8.3lf", 1.5), "   1.500");
    for (const char* refused : {"%c", "%ld", "%I64d"}) {
        EXPECT_FALSE(QD_IsSafeFormat(refused, QD_FORMAT_ARG::Double)) << refused;
        EXPECT_FALSE(QD_IsSafeFormat(refused, QD_FORMAT_ARG::Text)) << refused;
    }
}

TEST(QD_SafeFormat, DoubleAndTextFormats) {
    EXPECT_EQ(QD_FormatDouble("%.2f", 1.5), "1.50");
    EXPECT_EQ(QD_FormatDouble("x=%8.3e", 1.5), "x=1.500e+00");
    EXPECT_EQ(QD_FormatDouble("%d", 1.5), "1.5");
    EXPECT_EQ(QD_FormatDouble("%s", 1.5), "1.5");
    EXPECT_EQ(QD_FormatDouble("%Lf", 1.5), "1.5");
    EXPECT_EQ(QD_FormatDouble("%.65f", 1.5), "1.5");

    EXPECT_EQ(QD_FormatText("%8s", "ABC"), "     ABC");
    EXPECT_EQ(QD_FormatText("[%-4s]", "AB"), "[AB  ]");
    EXPECT_EQ(QD_FormatText("%.2s", "ABC"), "AB");
    EXPECT_EQ(QD_FormatText("NAME", "ABC"), "NAME");
    for (const char* hostile : {"%d", "%s%s", "%n", "%ls", "%*s", "%100s", "%s %x"}) {
        SCOPED_TRACE(hostile);
        EXPECT_FALSE(QD_IsSafeFormat(hostile, QD_FORMAT_ARG::Text));
        EXPECT_EQ(QD_FormatText(hostile, "ABC"), "ABC");
    }
    // A name is used up to its NUL, as printf would read it.
    EXPECT_EQ(QD_FormatText("%s!", std::string("AB\0CD", 5)), "AB!");
}
