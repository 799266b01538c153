// The message box's line cutting: where it cuts, what a long word costs to cut, and that nothing
// is cut past the lines the box holds.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "framework/core/text/unicode.hpp"
#include "ruk/wrap_lines.hpp"

namespace ruk {
namespace wrap_lines_test {

// A line fits while it holds at most `width` characters; every character asked about is counted.
struct Measure {
    std::size_t width;
    std::size_t measured = 0;
    bool operator()(const hvn::String& line) {
        measured += line.size();
        return line.size() <= width;
    }
};

std::vector<hvn::String> Wrap(const hvn::String& text, std::size_t most, Measure& measure) {
    return WrapLines(text, most, [&](const hvn::String& line) { return measure(line); });
}

TEST(WrapLines, CutsAtSpacesAndInsideAWordTooLongForALine) {
    struct Case {
        const char32_t* text;
        std::size_t most;
        std::vector<hvn::String> lines;
    };
    const Case cases[] = {
        {U"short", 5, {U"short"}},
        {U"one two three", 5, {U"one", U"two", U"three"}},
        {U"one two three", 3, {U"one", U"two", U"three"}}, // as many lines as the box holds: whole
        {U"ab cd  ef", 5, {U"ab cd", U"ef"}},
        {U"abcdefghijkl", 5, {U"abcde", U"fghij", U"kl"}},
        {U"abcdefghij", 5, {U"abcde", U"fghij"}},
        {U"ab abcdefghijk x", 5, {U"ab", U"abcde", U"fghij", U"k x"}},
        {U"abcdefghijklmnop", 2, {U"abcde", U"fghi\u2026"}},
    };
    for (const Case& c : cases) {
        Measure measure{5};
        EXPECT_EQ(Wrap(c.text, c.most, measure), c.lines) << hvn::Unicode::ToUTF8(c.text);
    }
}

// A word with no space (a long path) is cut line by line; the text asked about at each line is a
// few lines long, never the rest of the word, so the cost follows the word's length.
TEST(WrapLines, ALongWordCostsInProportionToItsLength) {
    for (const std::size_t length : {std::size_t{2'000}, std::size_t{20'000}}) {
        const hvn::String word(length, U'x');
        Measure measure{40};
        const std::vector<hvn::String> lines = Wrap(word, length, measure);
        ASSERT_EQ(lines.size(), length / 40);
        for (const hvn::String& line : lines) EXPECT_EQ(line.size(), 40u);
        EXPECT_LE(measure.measured, 16 * length) << length << " characters";
    }
}

// A text far past the lines the box holds (a long path or address, a flood of words) is cut into
// those lines and no further: the last ends in an ellipsis after a start of the text, and what is
// measured is the text once or twice and a few lines' worth for each line held, whatever the text's
// length.
TEST(WrapLines, NothingIsCutPastTheLinesTheBoxHolds) {
    hvn::String words;
    for (int i = 0; i < 20'000; ++i) words += U"words ";
    const struct {
        const char* name;
        hvn::String text;
    } cases[] = {
        {"one long word", hvn::String(100'000, U'x')},
        {"a long word after two", U"one two " + hvn::String(100'000, U'z')},
        {"many words", words},
    };
    constexpr std::size_t width = 40;
    constexpr std::size_t most = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Measure measure{width};
        const std::vector<hvn::String> lines = Wrap(c.text, most, measure);
        ASSERT_EQ(lines.size(), most);
        hvn::String shown;
        for (const hvn::String& line : lines) {
            EXPECT_LE(line.size(), width) << hvn::Unicode::ToUTF8(line);
            shown += line + U" ";
        }
        shown.pop_back();
        ASSERT_TRUE(shown.ends_with(U"\u2026"));
        shown.pop_back();
        std::erase(shown, U' ');
        hvn::String all = c.text;
        std::erase(all, U' ');
        EXPECT_TRUE(all.starts_with(shown));
        EXPECT_LE(measure.measured, 2 * c.text.size() + 16 * width * (most + 1));
    }
}

} // namespace wrap_lines_test
} // namespace ruk
