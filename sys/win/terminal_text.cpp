#include "sys/win/terminal_text.hpp"

#include <cstdint>
#include <iterator>

namespace hvn::sys::win {

namespace {

bool IsContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[at] and its code point; 0 when the byte
// there starts none (RFC 3629: no overlong form, no surrogate, nothing past U+10FFFF).
size_t Sequence(std::string_view text, size_t at, char32_t& code) noexcept {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!IsContinuation(byte(i))) return 0;
    }
    code = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
    return length;
}

// Code points that change how the text around them is shown while showing nothing themselves:
// Unicode's format characters (Cf: the bidi embeddings, overrides and isolates a name can turn
// "exe.txt" round with, zero-width ones, the soft hyphen, the byte-order mark, the tags), the line
// and paragraph separators, and the other default-ignorable code points (fillers, variation
// selectors). Sorted, closed ranges.
struct Range {
    char32_t first;
    char32_t last;
};
constexpr Range Invisible[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool IsInvisible(char32_t code) noexcept {
    if (code < Invisible[0].first) return false;
    size_t low = 0;
    size_t high = std::size(Invisible);
    while (high - low > 1) {
        const size_t middle = (low + high) / 2;
        (Invisible[middle].first <= code ? low : high) = middle;
    }
    return code <= Invisible[low].last;
}

bool IsVariationSelector(char32_t code) noexcept {
    return (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0100 && code <= 0xE01EF);
}

// after: the code point before, shown as it is (0 when there is none, it was escaped, or it was a
// variation selector itself). A variation selector after a shown symbol picks how it is drawn (the log's own emoji, "ℹ️", are
// U+2139 U+FE0F), so it stays; anywhere else it hides in the text.
bool IsControl(char32_t code, char32_t after, Newlines newlines) noexcept {
    if (code == '\n') return newlines == Newlines::Escaped;
    if (IsVariationSelector(code) && after >= 0x80) return false;
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || IsInvisible(code);
}

// The part of the text between the newlines that begin and end it: the line breaks its writer
// puts around it.
struct Inner {
    size_t begin;
    size_t end;
};
Inner InnerPart(std::string_view text) noexcept {
    size_t begin = 0;
    while (begin < text.size() && text[begin] == '\n') ++begin;
    size_t end = text.size();
    while (end > begin && text[end - 1] == '\n') --end;
    return {begin, end};
}

// Calls put(data, size) for each piece of the escaped text, in order.
template <class Put>
void Escape(std::string_view text, Newlines newlines, Put&& put) {
    constexpr char Digits[] = "0123456789ABCDEF";
    const auto [begin, end] = InnerPart(text);
    size_t plain = 0; // where the run of text written as it is began
    size_t at = begin;
    char32_t shown = 0; // the code point before, when it was written as it is
    while (at < end) {
        char32_t code = 0;
        const size_t length = Sequence(text.substr(0, end), at, code);
        if (length != 0 && !IsControl(code, shown, newlines)) {
            at += length;
            shown = IsVariationSelector(code) ? 0 : code;
            continue;
        }
        shown = 0;
        put(text.data() + plain, at - plain);
        char escape[10] = {'\\', 'x', 0, 0, 0, 0, 0, 0, 0, 0};
        size_t size = 4;
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(text[at]);
            escape[2] = Digits[byte >> 4];
            escape[3] = Digits[byte & 0xF];
            at += 1;
        } else {
            if (code == '\t' || code == '\n' || code == '\r') {
                escape[1] = code == '\t' ? 't' : code == '\n' ? 'n' : 'r';
                size = 2;
            } else if (code >= 0x80) {
                // "\uXXXX", or "\UXXXXXXXX" past U+FFFF.
                const size_t digits = code > 0xFFFF ? 8 : 4;
                escape[1] = code > 0xFFFF ? 'U' : 'u';
                for (size_t i = 0; i < digits; ++i) {
                    escape[2 + i] = Digits[(code >> (4 * (digits - 1 - i))) & 0xF];
                }
                size = 2 + digits;
            } else {
                escape[2] = Digits[code >> 4];
                escape[3] = Digits[code & 0xF];
            }
            at += length;
        }
        put(escape, size);
        plain = at;
    }
    put(text.data() + plain, text.size() - plain);
}

} // namespace

bool NeedsTerminalEscape(std::string_view text, Newlines newlines) noexcept {
    const auto [begin, end] = InnerPart(text);
    char32_t shown = 0;
    for (size_t at = begin; at < end;) {
        char32_t code = 0;
        const size_t length = Sequence(text.substr(0, end), at, code);
        if (length == 0 || IsControl(code, shown, newlines)) return true;
        at += length;
        shown = IsVariationSelector(code) ? 0 : code;
    }
    return false;
}

std::string TerminalText(std::string_view text, Newlines newlines) {
    std::string out;
    out.reserve(text.size());
    Escape(text, newlines, [&out](const char* data, size_t size) { out.append(data, size); });
    return out;
}

std::optional<size_t> TerminalTextInto(std::string_view text, char* out, size_t room) noexcept {
    size_t length = 0;
    bool fits = true;
    Escape(text, Newlines::Escaped, [&](const char* data, size_t size) {
        if (!fits || size > room - length) {
            fits = false;
            return;
        }
        for (size_t i = 0; i < size; ++i) out[length + i] = data[i];
        length += size;
    });
    if (!fits) return std::nullopt;
    return length;
}

} // namespace hvn::sys::win
