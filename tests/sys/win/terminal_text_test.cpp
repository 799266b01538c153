// Outside text made safe for a terminal: each control character and each byte of no well-formed
// UTF-8 is shown as an escape, the newlines around the text kept, everything else left as it is.
#include "sys/win/terminal_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace hvn::sys::win {
namespace terminal_text_test {

using namespace std::string_view_literals;

struct Case {
    const char* name;
    std::string_view text;
    std::string_view shown;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr Case Cases[] = {
    {"plain", "score.bin in savedata/\n", "score.bin in savedata/\n"},
    {"empty", "", ""},
    {"utf8_kept", "セーブ 🛑 é ¡ \u00A0 \u07FF \uFFFD \U0010FFFF", "セーブ 🛑 é ¡ \u00A0 \u07FF \uFFFD \U0010FFFF"},
    {"backslash_kept", "C:\\x1B\\n", "C:\\x1B\\n"},
    {"osc_title_bel", "score.bin.game-\x1B]0;PWNED\x07\n", "score.bin.game-\\x1B]0;PWNED\\x07\n"},
    {"csi_clear_red", "a\x1B[2J\x1B[31mb", "a\\x1B[2J\\x1B[31mb"},
    {"nul", "a\0b"sv, "a\\x00b"},
    {"tab_cr", "a\tb\rc", "a\\tb\\rc"},
    {"newline_inside", "name\n0: [error] forged\n", "name\\n0: [error] forged\n"},
    {"newlines_around", "\nQD/x(1): ASSERT( p )\n", "\nQD/x(1): ASSERT( p )\n"},
    {"newlines_only", "\n\n", "\n\n"},
    {"last_c0", "\x1F", "\\x1F"},
    {"del", "a\x7F", "a\\x7F"},
    {"c1_csi_utf8", "a\xC2\x9B" "2J", "a\\u009B2J"},
    {"c1_first_last", "\xC2\x80\xC2\x9F\xC2\xA0", "\\u0080\\u009F\xC2\xA0"},
    {"c1_byte_alone", "a\x9B" "2J", "a\\x9B2J"},
    {"lead_without_continuation", "\xC3(", "\\xC3("},
    {"cut_at_end", "ok\xE3\x82", "ok\\xE3\\x82"},
    {"overlong_esc", "\xC0\x9B", "\\xC0\\x9B"},
    {"overlong_three", "\xE0\x80\x9B", "\\xE0\\x80\\x9B"},
    {"overlong_four", "\xF0\x80\x80\xBF", "\\xF0\\x80\\x80\\xBF"},
    {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"past_10ffff", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    {"lead_f5", "\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
    {"bytes_fe_ff", "\xFE\xFF", "\\xFE\\xFF"},
    // A kept save's name that a bidi terminal or page would show as "score.bin.game-exe.txt".
    {"right_to_left_override", "score.bin.game-\u202Etxt.exe\u202C", "score.bin.game-\\u202Etxt.exe\\u202C"},
    {"bidi_embeddings", "\u202A\u202B\u202D", "\\u202A\\u202B\\u202D"},
    {"bidi_isolates", "a\u2066\u2067\u2068\u2069b", "a\\u2066\\u2067\\u2068\\u2069b"},
    {"zero_width_and_marks", "\u200B\u200C\u200D\u200E\u200F", "\\u200B\\u200C\\u200D\\u200E\\u200F"},
    {"line_paragraph_separators", "a\u2028b\u2029c", "a\\u2028b\\u2029c"},
    {"soft_hyphen_bom", "\u00ADx\uFEFF", "\\u00ADx\\uFEFF"},
    {"word_joiner_arabic_mark", "\u2060\u061C\u180E", "\\u2060\\u061C\\u180E"},
    {"variation_selector_filler", "a\uFE0F\u3164", "a\\uFE0F\\u3164"},
    // The log's own emoji: a variation selector after a shown symbol picks its look.
    {"emoji_presentation_kept", "\u2139\uFE0F CWindow \u267B\uFE0F", "\u2139\uFE0F CWindow \u267B\uFE0F"},
    {"selector_after_an_escape", "\u202E\uFE0F\uFE0F", "\\u202E\\uFE0F\\uFE0F"},
    {"selectors_stacked", "\u2139\uFE0F\uFE0E", "\u2139\uFE0F\\uFE0E"},
    {"tags_past_ffff", "\U000E0001\U000E007F", "\\U000E0001\\U000E007F"},
    {"shorthand_format", "\U0001BCA0", "\\U0001BCA0"},
    {"neighbours_kept", "\u200A\u2010\u2027\u202F\u205F\u2070\uFFFC", "\u200A\u2010\u2027\u202F\u205F\u2070\uFFFC"},
};

class TerminalTextCases : public testing::TestWithParam<Case> {};

TEST_P(TerminalTextCases, ShowsEachControlAsAnEscape) {
    const Case& c = GetParam();
    EXPECT_EQ(TerminalText(c.text), c.shown);
    EXPECT_EQ(NeedsTerminalEscape(c.text), c.text != c.shown);
    char out[256];
    const std::optional<size_t> length = TerminalTextInto(c.text, out, sizeof out);
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(std::string_view(out, *length), c.shown);
    // Nothing a terminal acts on is left but the newlines around the text.
    const std::string shown = TerminalText(c.text);
    const size_t begin = shown.find_first_not_of('\n');
    const size_t end = shown.find_last_not_of('\n');
    for (size_t i = begin; begin != std::string::npos && i <= end; ++i) {
        const auto byte = static_cast<unsigned char>(shown[i]);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "raw control byte at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TerminalTextCases, testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every code point from U+0000 to U+00FF as UTF-8: C0, DEL, C1 and the soft hyphen escaped, the
// rest as it is.
TEST(TerminalText, EachCodePointOfTheFirstTwoBlocks) {
    for (char32_t code = 0; code <= 0xFF; ++code) {
        std::string text;
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        const std::string inside = "[" + text + "]";
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xAD;
        char hex[8];
        std::snprintf(hex, sizeof hex, code < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(code));
        std::string escape = hex;
        if (code == '\t') escape = "\\t";
        if (code == '\n') escape = "\\n";
        if (code == '\r') escape = "\\r";
        EXPECT_EQ(TerminalText(inside), control ? "[" + escape + "]" : inside) << "U+" << std::hex << static_cast<unsigned>(code);
    }
}

// A page keeps its newlines; the other controls are escaped there too.
TEST(TerminalText, NewlinesKeptWhereAskedFor) {
    EXPECT_EQ(TerminalText("Error:\nbad\x1B[2J value", Newlines::Kept), "Error:\nbad\\x1B[2J value");
    EXPECT_FALSE(NeedsTerminalEscape("Error:\nbad value", Newlines::Kept));
    EXPECT_TRUE(NeedsTerminalEscape("Error:\nbad value"));
}

// Into a buffer too small for the escaped text: nothing, never a part.
TEST(TerminalText, IntoARoomTooSmallGivesNothing) {
    char out[8];
    EXPECT_FALSE(TerminalTextInto("\x1B\x1B", out, 7).has_value()) << "8 bytes escaped";
    const std::optional<size_t> fits = TerminalTextInto("\x1B\x1B", out, 8);
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(std::string_view(out, *fits), "\\x1B\\x1B");
    EXPECT_EQ(TerminalTextInto("", out, 0), std::optional<size_t>(0));
}

} // namespace terminal_text_test
} // namespace hvn::sys::win
