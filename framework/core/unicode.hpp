#pragma once
// Conversions between UTF-32 (hvn::String) and UTF-8, UTF-16 and the ANSI code page.
// Nothing here fails: undecodable input becomes U+FFFD.
#include <string>
#include <string_view>

#include "framework/core/string.hpp"
#include "framework/core/types.hpp"

namespace hvn {

namespace Unicode {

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

String FromUTF8(std::string_view utf8);
String UTF8ToUTF32(std::string_view utf8);
std::u16string UTF8ToUTF16(std::string_view utf8);
std::string ToUTF8(StringView text);
std::u16string ToWString(StringView text);
std::u16string ToUTF16(StringView text);
String FromWString(std::u16string_view utf16);
// The ANSI code page is UTF-8 here; characters it cannot hold become its default character.
String Widen(std::string_view ansi);
std::string Narrow(StringView text);
std::string NarrowAscii(StringView text);
String WidenAscii(std::string_view ascii);
// Code page conversion through iconv (project texts are code page 932).
String FromCodePage(std::string_view bytes, const char* codePage);
std::string ToCodePage(StringView text, const char* codePage);

} // namespace Unicode

// Incremental UTF-8 decoder: feed bytes one at a time.
class UTF8StreamDecoder {
public:
    // True when a code point (possibly U+FFFD) is ready in get().
    bool put(char byte) noexcept;
    char32_t get() const noexcept { return m_codePoint; }

private:
    char m_pending[4] = {};
    uint32 m_count = 0;
    char32_t m_codePoint = 0;
};

} // namespace hvn
