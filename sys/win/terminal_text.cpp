#include "sys/win/terminal_text.hpp"

#include <cstdint>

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

bool IsControl(char32_t code, Newlines newlines) noexcept {
    if (code == '\n') return newlines == Newlines::Escaped;
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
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
    while (at < end) {
        char32_t code = 0;
        const size_t length = Sequence(text.substr(0, end), at, code);
        if (length != 0 && !IsControl(code, newlines)) {
            at += length;
            continue;
        }
        put(text.data() + plain, at - plain);
        char escape[6] = {'\\', 'x', 0, 0, 0, 0};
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
                escape[1] = 'u';
                escape[2] = '0';
                escape[3] = '0';
                escape[4] = Digits[code >> 4];
                escape[5] = Digits[code & 0xF];
                size = 6;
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
    for (size_t at = begin; at < end;) {
        char32_t code = 0;
        const size_t length = Sequence(text.substr(0, end), at, code);
        if (length == 0 || IsControl(code, newlines)) return true;
        at += length;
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
