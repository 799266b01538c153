/*
 * Checks the conversions between String and UTF-8, UTF-16, the ANSI encoding and named code pages,
 * with the stress on malformed input. The table from utf8Cases feeds both the whole-text decoders
 * and, through streamDecode, the stream decoder, so the two must agree on where replacement
 * characters go. For long texts stepByStep builds the expected result from single DecodeUTF8
 * calls. The encoders are checked at the code points where the length of the output changes.
 */
#include "framework/core/text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/base/error.hpp"

using hvn::String;
using hvn::UTF8StreamDecoder;
namespace Unicode = hvn::Unicode;

namespace {

constexpr char32_t R = 0xFFFD;

// Spells bytes as hex for traces and comparisons, so a failure is readable even where the bytes
// are not valid text: C3 A9 gives "C3 A9 " with a trailing blank.
std::string hexBytes(std::string_view bytes) {
    std::string out;
    // The unsigned type matters: a signed char of 0xE3 would widen to FFFFFFE3 and not fit the two
    // digits, blank and terminator that part has room for.
    for (unsigned char b : bytes) {
        char part[4];
        std::snprintf(part, sizeof part, "%02X ", b);
        out += part;
    }
    return out;
}

// Decodes a whole text with the stream decoder, feeding again the bytes an answer does not use.
std::u32string streamDecode(std::string_view bytes) {
    std::u32string out;
    UTF8StreamDecoder decoder;
    size_t start = 0;
    while (start < bytes.size()) {
        // For E3 41 the first put gives no answer and the second does, with U+FFFD and one byte
        // consumed. start then moves to 41, which is fed a second time and decodes as the letter
        // A.
        size_t next = start;
        bool answered = false;
        while (next < bytes.size() && !(answered = decoder.put(bytes[next]))) ++next;
        // The bytes ran out inside a sequence, so finish has to force the answer.
        if (!answered) {
            EXPECT_TRUE(decoder.finish());
        }
        // start moves by consumed() alone; an answer that used no byte would feed the same bytes
        // forever.
        EXPECT_GE(decoder.consumed(), 1u);
        EXPECT_EQ(decoder.pending(), 0u);
        out += decoder.get();
        start += decoder.consumed();
    }
    return out;
}

struct Utf8Case {
    std::string bytes;
    std::u32string text;
};

// The table is built on the first call and shared by reference. Literals such as "\xE3" "A" are
// split because a hex escape takes in all hex digits that follow it.
const std::vector<Utf8Case>& utf8Cases() {
    static const std::vector<Utf8Case> cases = {
        {"", U""},
        {"abc", U"abc"},
        {"\xC2\x80", U"\u0080"},
        {"\xDF\xBF", U"\u07FF"},
        {"\xE3\x81\x82", U"\u3042"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"\xC0\x80", {R, R}},                     // overlong 0
        {"\xE0\x80\x80", {R, R, R}},              // overlong 0
        {"\xF0\x8F\xBF\xBF", {R, R, R, R}},       // overlong U+FFFF
        {"\xED\xA0\x80", {char32_t(0xD800)}},     // encoded surrogates are accepted
        {"\xF4\x90\x80\x80", {R, R, R, R}},       // above U+10FFFF
        {"\xFF", {R}},
        {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
        {"\xE3\x81", {R, R}},                     // cut at the end
        {"\xE3" "A", {R, U'A'}},                  // continuation missing
        {"\x80" "abc", {R, U'a', U'b', U'c'}},
        {"abcdefgh\xE3\x81\x82ijklmnopqrst\xFF" "uvwxyz012345", U"abcdefgh\u3042ijklmnopqrst\uFFFDuvwxyz012345"},
    };
    return cases;
}

} // namespace

// A failed step skips one byte, not the whole bad sequence. F0 8F BF BF fails at F0, and the three
// bytes left are stray continuations, which makes four replacement characters.
TEST(UnicodeUTF8, DecodesWithReplacementPerFailedStep) {
    for (const auto& c : utf8Cases()) {
        SCOPED_TRACE(hexBytes(c.bytes));
        EXPECT_EQ(std::u32string(Unicode::FromUTF8(c.bytes)), c.text);
        EXPECT_EQ(std::u32string(Unicode::UTF8ToUTF32(c.bytes)), c.text);
        // The UTF-16 decoder takes the same steps; its units follow ToWString's pairing.
        EXPECT_EQ(Unicode::UTF8ToUTF16(c.bytes), Unicode::ToWString(String(c.text)));
    }
    // The loop compares two functions that could be wrong in the same way, so one pair is spelled
    // out: 0x1F600 - 0x10000 = 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200
    // give DE00.
    EXPECT_EQ(Unicode::UTF8ToUTF16("\xF0\x9F\x98\x80"), std::u16string({0xD83D, 0xDE00}));
}

TEST(UnicodeUTF8, DecodeStepLengths) {
    struct Case {
        std::string bytes;
        char32_t codePoint;
        size_t length;
    };
    // Length 0 marks a failed step. Bytes behind the first sequence are ignored, as the x after C3
    // A9 shows.
    const Case cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9x", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xC3", 0, 0},
        {"\xBF", 0, 0},
        {"\xC1\xBF", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hexBytes(c.bytes));
        const auto r = Unicode::DecodeUTF8(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(r.length, c.length);
        // The code point of a failed step is left unchecked; the 0 in those rows is a filler.
        if (r.valid()) {
            EXPECT_EQ(r.codePoint, c.codePoint);
        }
    }
}

TEST(UnicodeUTF8, Encodes) {
    struct Case {
        char32_t ch;
        std::string bytes;
    };
    // The rows sit on both sides of the limits 0x7F, 0x7FF and 0xFFFF, where one more byte is
    // needed. A surrogate is encoded in three bytes like its neighbours, while a value above
    // 0x10FFFF becomes U+FFFD. The zero row needs the counted constructor, since a literal would
    // end at the null.
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(uint32_t(c.ch));
        EXPECT_EQ(hexBytes(Unicode::ToUTF8(String(1, c.ch))), hexBytes(c.bytes));
        // Four bytes hold the longest encoding. No terminator is relied on; the returned count
        // gives the length.
        char out[4];
        const size_t n = Unicode::EncodeUTF8(c.ch, out);
        EXPECT_EQ(hexBytes(std::string_view(out, n)), hexBytes(c.bytes));
    }
    const String mixed = String(U"a\u00E9\u3042\U0001F600\U0010FFFF") + char32_t(0xD800) + U"z";
    EXPECT_EQ(mixed.toUTF8(), "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xED\xA0\x80z");
    EXPECT_EQ(Unicode::FromUTF8(mixed.toUTF8()), mixed);
}

TEST(UnicodeUTF16, Encodes) {
    struct Case {
        char32_t ch;
        std::u16string units;
    };
    // A lone surrogate goes through as a single unit. Values from 0x10000 up need two, and those
    // above 0x10FFFF become U+FFFD.
    const Case cases[] = {
        {U'A', u"A"},
        {0xDC00, {char16_t(0xDC00)}},
        {0xFFFF, {char16_t(0xFFFF)}},
        {0x10000, {char16_t(0xD800), char16_t(0xDC00)}},
        {0x1F600, {char16_t(0xD83D), char16_t(0xDE00)}},
        {0x10FFFF, {char16_t(0xDBFF), char16_t(0xDFFF)}},
        {0x110000, {char16_t(0xFFFD)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(uint32_t(c.ch));
        EXPECT_EQ(Unicode::ToWString(String(1, c.ch)), c.units);
        EXPECT_EQ(Unicode::ToUTF16(String(1, c.ch)), c.units);
        EXPECT_EQ(String(1, c.ch).toWstr(), c.units);
        char16_t out[2];
        const size_t n = Unicode::EncodeUTF16(c.ch, out);
        EXPECT_EQ(std::u16string(out, n), c.units);
    }
}

TEST(UnicodeUTF16, DecodesPairsAndReplacesLoneSurrogates) {
    struct Case {
        std::u16string units;
        std::u32string text;
    };
    // A high surrogate without a low one behind it costs one unit: in D800 D800 DC00 the first is
    // replaced and the second still pairs up to U+10000. Since the encoder lets lone surrogates
    // through and this decoder does not, they do not survive a round trip by UTF-16.
    const Case cases[] = {
        {u"", U""},
        {u"a\u00E9", U"a\u00E9"},
        {{0xD83D, 0xDE00}, U"\U0001F600"},
        {{0xDBFF, 0xDFFF}, U"\U0010FFFF"},
        {{0xD800, u'A'}, {R, U'A'}},
        {{0xD800, 0xD800, 0xDC00}, {R, 0x10000}},
        {{0xDC00, 0xD800}, {R, R}},
        {{u'x', 0xD83D}, {U'x', R}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::u32string(Unicode::FromWString(c.units)), c.text);
    }
}

TEST(UnicodeStreamDecoder, AnswersAsSoonAsASequenceEnds) {
    UTF8StreamDecoder decoder;
    EXPECT_FALSE(decoder.put('\xE3'));
    EXPECT_FALSE(decoder.put('\x81'));
    EXPECT_TRUE(decoder.put('\x82'));
    EXPECT_EQ(decoder.get(), U'\u3042');
    EXPECT_EQ(decoder.consumed(), 3u);
    // After an answer nothing is pending, so there is nothing left to finish.
    EXPECT_FALSE(decoder.finish());

    // A stray continuation byte is answered at once and keeps the letters after it.
    EXPECT_TRUE(decoder.put('\x80'));
    EXPECT_EQ(decoder.get(), R);
    EXPECT_EQ(decoder.consumed(), 1u);
    EXPECT_TRUE(decoder.put('a'));
    EXPECT_EQ(decoder.get(), U'a');

    // A byte that breaks a sequence is handed back.
    EXPECT_FALSE(decoder.put('\xF0'));
    EXPECT_TRUE(decoder.put('b'));
    EXPECT_EQ(decoder.get(), R);
    // The one byte is F0. The letter b is not kept either, so the caller has to put it again, as
    // streamDecode does.
    EXPECT_EQ(decoder.consumed(), 1u);
    EXPECT_EQ(decoder.pending(), 0u);
}

// The decoding of a whole text is the single step repeated: a failed step gives one
// replacement character and moves on by one byte.
String stepByStep(std::string_view bytes) {
    String text;
    for (size_t i = 0; i < bytes.size();) {
        const Unicode::DecodeResult r = Unicode::DecodeUTF8(bytes.data() + i, bytes.size() - i);
        text.push_back(r.valid() ? r.codePoint : R);
        // The length of a failed step is 0, so adding it would never move on.
        i += r.valid() ? r.length : 1;
    }
    return text;
}

TEST(UnicodeUTF8, LongTextsDecodeAsTheStepsDo) {
    // Pieces of every length and validity, in an order that shifts them across any block or
    // word boundary of the decoder.
    const std::string_view pieces[] = {"a", "abcdefgh", "\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x9A\x80",
                                       "\xE3\x81", "\x80", "0123456789abcdefg", "\xF4\x90\x80\x80", "\xC0\xAF"};
    std::string text;
    // Since 7 and the ten pieces share no factor, the index visits them all in turn: 0, 7, 4, 1
    // and so on. The i / 11 term shifts that order now and then, so the same neighbours do not
    // repeat throughout.
    for (size_t i = 0; text.size() < 20000; ++i) text += pieces[(i * 7 + i / 11) % std::size(pieces)];
    EXPECT_EQ(Unicode::FromUTF8(text), stepByStep(text));
    // The second check puts a three-byte character straight after the ASCII run, so its lead byte
    // falls on offset 1023, 1024 and so on.
    for (const size_t length : {size_t{1023}, size_t{1024}, size_t{1025}, size_t{1031}, size_t{4096}}) {
        const std::string ascii(length, 'x');
        EXPECT_EQ(Unicode::FromUTF8(ascii), String(length, U'x')) << length;
        EXPECT_EQ(Unicode::FromUTF8(ascii + "\xE6\x97\xA5"), String(length, U'x') + U"\u65E5") << length;
    }
}

TEST(UnicodeStreamDecoder, MatchesFromUTF8) {
    for (const auto& c : utf8Cases()) {
        SCOPED_TRACE(hexBytes(c.bytes));
        EXPECT_EQ(streamDecode(c.bytes), c.text);
    }
}

TEST(UnicodeAnsi, AnsiCodePageIsUTF8) {
    const String text(U"a\u00E9\u3042\U0001F600");
    EXPECT_EQ(Unicode::Narrow(text), "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
    EXPECT_EQ(text.narrow(), Unicode::Narrow(text));
    EXPECT_EQ(Unicode::Widen("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80"), text);
    EXPECT_EQ(Unicode::Narrow(String()), "");
    EXPECT_EQ(Unicode::Widen(""), String());
}

// Narrow is stricter than ToUTF8, which writes a surrogate as three bytes of its own.
TEST(UnicodeAnsi, InvalidInputIsReplaced) {
    // Scalars UTF-8 cannot carry narrow to the bytes of U+FFFD.
    EXPECT_EQ(Unicode::Narrow(String({U'a', char32_t(0xD800), char32_t(0x110000), U'b'})),
              "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
    // Bytes that do not decode widen to one U+FFFD each.
    EXPECT_EQ(std::u32string(Unicode::Widen("a\xFF" "b\xE3\x81")), std::u32string({U'a', R, U'b', R, R}));
}

// In this code page 82 A0 is one two-byte character and B1 a character by itself. A blank cannot
// be a trail byte, so it is kept after the replaced lead byte.
TEST(UnicodeCodePage, ConvertsCodePage932) {
    EXPECT_EQ(Unicode::FromCodePage("a\x82\xA0\xB1", "CP932"), String(U"a\u3042\uFF71"));
    EXPECT_EQ(Unicode::ToCodePage(U"a\u3042\uFF71", "CP932"), "a\x82\xA0\xB1");
    // A lead byte without its trail byte.
    EXPECT_EQ(std::u32string(Unicode::FromCodePage("\x82 \x82", "CP932")), std::u32string({R, U' ', R}));
}

// One question mark stands for one character that the page lacks, surrogates and values above
// 0x10FFFF included.
TEST(UnicodeCodePage, MissingCharactersBecomeTheDefaultCharacter) {
    EXPECT_EQ(Unicode::ToCodePage(U"caf\u00E9 \u3042", "CP932"), "caf? \x82\xA0");
    EXPECT_EQ(Unicode::ToCodePage(U"\u3042\u3044 ok", "CP1252"), "?? ok");
    EXPECT_EQ(Unicode::ToCodePage(String({U'x', char32_t(0xDC00), char32_t(0x110000)}), "CP1252"), "x??");
}

TEST(UnicodeCodePage, LongTextsGrowTheOutput) {
    const String text(3000, U'\u3042');
    const std::string utf8 = Unicode::ToCodePage(text, "UTF-8");
    EXPECT_EQ(utf8, Unicode::ToUTF8(text));
    EXPECT_EQ(Unicode::FromCodePage(utf8, "UTF-8"), text);
    // Three bytes for each of the 1000 surrogates; question marks would give 1000 in all.
    EXPECT_EQ(Unicode::ToCodePage(String(1000, char32_t(0xD800)), "UTF-8").size(), 3000u);
}

TEST(UnicodeCodePage, UnknownCodePageThrows) {
    try {
        Unicode::FromCodePage("x", "NO-SUCH-PAGE");
        FAIL() << "nothing thrown";
    } catch (const hvn::Error& e) {
        EXPECT_EQ(e.message(), U"Unicode::FromCodePage(): unknown code page NO-SUCH-PAGE");
    }
    EXPECT_THROW(Unicode::ToCodePage(U"x", "NO-SUCH-PAGE"), hvn::Error);
    // The page name is checked even when there is nothing to convert.
    EXPECT_THROW(Unicode::FromCodePage("", "NO-SUCH-PAGE"), hvn::Error);
}

TEST(UnicodeAscii, ByteForUnit) {
    EXPECT_EQ(Unicode::NarrowAscii(U"12.5"), "12.5");
    // Only the low byte of a unit is kept: 0x0141 becomes 0x41, the letter A.
    EXPECT_EQ(Unicode::NarrowAscii(U"a\u0141"), "aA");
    EXPECT_EQ(Unicode::WidenAscii("-42"), String(U"-42"));
    // The byte has to widen as unsigned, or E9 would become FFFFFFE9.
    EXPECT_EQ(Unicode::WidenAscii("\xE9"), String(U"\u00E9"));
    // The length is passed along, so a zero unit does not end the text.
    const char32_t units[] = {U'a', 0, U'b'};
    EXPECT_EQ(Unicode::FromUTF32(units, 3).size(), 3u);
}
