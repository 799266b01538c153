#pragma once
// Conversions between UTF-32 (hvn::String) and UTF-8, UTF-16 and the ANSI code page.
// Nothing here fails: undecodable input becomes U+FFFD.
#include <string>
#include <string_view>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

namespace Unicode {

// What undecodable input becomes.
inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// Result of one DecodeUTF8 step; length 0 means the bytes do not decode.
struct DecodeResult {
    char32_t codePoint = 0;
    size_t length = 0;
    bool valid() const noexcept { return length != 0; }
};

DecodeResult DecodeUTF8(const char* bytes, size_t available) noexcept;
// Writes 1 to 4 bytes; returns how many.
size_t EncodeUTF8(char32_t ch, char (&out)[4]) noexcept;
// Writes 1 or 2 units; returns how many.
size_t EncodeUTF16(char32_t ch, char16_t (&out)[2]) noexcept;

// UTF-8 -> UTF-32/UTF-16: each step decodes one sequence with DecodeUTF8; one that does not decode
// gives U+FFFD and the step advances one byte. Encoded surrogates decode as they are.
String FromUTF8(std::string_view utf8);
String UTF8ToUTF32(std::string_view utf8);
std::u16string UTF8ToUTF16(std::string_view utf8);
// UTF-32 -> UTF-8/UTF-16: surrogate values pass through; values above U+10FFFF become U+FFFD.
std::string ToUTF8(StringView text);
std::u16string ToWString(StringView text);
std::u16string ToUTF16(StringView text);
// UTF-16 -> UTF-32: an unpaired surrogate gives U+FFFD and consumes one unit.
String FromWString(std::u16string_view utf16);
String FromUTF32(const char32_t* text, size_t length);
// ANSI code page text (UTF-8 here, see AnsiCodePage); the code page rules of FromCodePage and
// ToCodePage apply, so invalid scalars narrow to the bytes of U+FFFD.
String Widen(std::string_view ansi);
std::string Narrow(StringView text);
// For ASCII text: each unit's low 8 bits, and one unit per byte (bytes taken as unsigned).
std::string NarrowAscii(StringView text);
String WidenAscii(std::string_view ascii);
// Code page conversion through iconv; codePage is an iconv name such as "CP932" (project texts).
// Bytes the code page cannot decode become U+FFFD, one per byte; characters it lacks become its
// default character '?'. Values above U+10FFFF and surrogates are taken as U+FFFD first.
// An unknown code page throws hvn::Error.
String FromCodePage(std::string_view bytes, const char* codePage);
std::string ToCodePage(StringView text, const char* codePage);
// The ANSI code page's iconv name.
inline constexpr const char* AnsiCodePage = "UTF-8";

} // namespace Unicode

// Incremental UTF-8 decoder: feed bytes one at a time until put() answers true.
// It answers as soon as the pending bytes decode, or can no longer start a valid sequence; the
// latter gives U+FFFD for the first pending byte alone. consumed() then says how many of the bytes
// fed since the last answer the result stands for: the rest belong to what follows and must be fed
// again, so one stray byte never swallows the text after it. Feeding a whole text this way gives
// the same code points as Unicode::FromUTF8.
class UTF8StreamDecoder {
public:
    bool put(char byte) noexcept;
    // At the end of the input: answers U+FFFD for the first pending byte (the others are fed
    // again); false when nothing is pending.
    bool finish() noexcept;
    char32_t get() const noexcept { return m_codePoint; }
    // Bytes the last answer stands for (1 to 4).
    uint32 consumed() const noexcept { return m_consumed; }
    // Bytes fed since the last answer.
    uint32 pending() const noexcept { return m_count; }

private:
    bool answer(char32_t codePoint, uint32 consumed) noexcept;

    char m_pending[4] = {};
    uint32 m_count = 0;
    uint32 m_consumed = 0;
    char32_t m_codePoint = 0;
};

} // namespace hvn
