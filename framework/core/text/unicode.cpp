/*
 * Converts text between UTF-8, UTF-16 and UTF-32. decode() holds the rules for one UTF-8 sequence,
 * and FromUTF8, walkUTF8 and the stream decoder rely on it, so they agree on what is malformed.
 * UTF8ToUTF16, ToUTF8, ToWString and FromWString run twice over the input: the first pass
 * measures, the second writes through a bare pointer into a buffer of that size. Measuring and
 * writing must therefore agree for every value, replaced ones included.
 */
#include "framework/core/text/unicode.hpp"

#include <cstring>

namespace hvn {

namespace {

using Byte = unsigned char;
constexpr char32_t kReplacementChar = 0xFFFD;

constexpr bool isContinuation(Byte b) noexcept { return (b & 0xC0) == 0x80; }

// True for U+10000 to U+10FFFF, the values that need four UTF-8 bytes or a UTF-16 pair.
constexpr bool isSupplementary(char32_t c) noexcept { return c - 0x10000u <= 0xFFFFFu; }

// Tests the top bit of each byte at once, so byte order does not matter; memcpy allows any
// alignment. Eight bytes must be readable at p.
inline bool eightAscii(const Byte* p) noexcept {
    uint64 word;
    std::memcpy(&word, p, 8);
    return (word & 0x8080808080808080ull) == 0;
}

// A bit at or above 0x80 in one value survives the OR, so the result is small only if all eight
// are ASCII.
inline bool eightAscii(const char32_t* p) noexcept {
    return (p[0] | p[1] | p[2] | p[3] | p[4] | p[5] | p[6] | p[7]) < 0x80;
}

// Decodes the sequence at p without reading past available; length 0 reports a truncated,
// malformed or overlong one. For E3 81 82 the payload bits 3, 1 and 2 combine to 0x3000 + 0x40 + 2
// = U+3042.
inline Unicode::DecodeResult decode(const Byte* p, size_t available) noexcept {
    if (available == 0) return {};
    const Byte lead = p[0];
    if (lead < 0x80) return {lead, 1};
    if (lead < 0xC0) return {};
    if (lead < 0xE0) {
        if (available < 2 || !isContinuation(p[1])) return {};
        const char32_t c = (char32_t(lead & 0x1F) << 6) | (p[1] & 0x3F);
        // Rejects overlong forms: C1 BF would give 0x7F, which fits in one byte.
        return c >= 0x80 ? Unicode::DecodeResult{c, 2} : Unicode::DecodeResult{};
    }
    if (lead < 0xF0) {
        if (available < 3 || !isContinuation(p[1]) || !isContinuation(p[2])) return {};
        const char32_t c = (char32_t(lead & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        // E0 80 80 is overlong and fails here, while ED A0 80 gives the surrogate 0xD800 and is
        // let through.
        return c >= 0x800 ? Unicode::DecodeResult{c, 3} : Unicode::DecodeResult{};
    }
    if (lead < 0xF8) {
        if (available < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3])) return {};
        const char32_t c = (char32_t(lead & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                           (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        // One test covers both ends: F0 8F BF BF gives 0xFFFF, which is overlong, and F4 90 80 80
        // gives 0x110000, which is beyond Unicode.
        return isSupplementary(c) ? Unicode::DecodeResult{c, 4} : Unicode::DecodeResult{};
    }
    return {};
}

// Must match what encodeUTF8() writes, since ToUTF8 sizes its buffer with it. U+20AC counts 1 + 1
// + 1 = 3; a value above U+10FFFF also counts 3, the size of the U+FFFD written for it.
constexpr size_t utf8Length(char32_t c) noexcept {
    return 1 + (c >= 0x80) + (c >= 0x800) + isSupplementary(c);
}

inline size_t encodeUTF8(char32_t c, char* out) noexcept {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (isSupplementary(c)) {
        out[0] = char(0xF0 | (c >> 18));
        out[1] = char(0x80 | ((c >> 12) & 0x3F));
        out[2] = char(0x80 | ((c >> 6) & 0x3F));
        out[3] = char(0x80 | (c & 0x3F));
        return 4;
    }
    // Four-byte values have already returned, so what is left is either below 0x10000 or out of
    // range.
    if (c > 0x10FFFF) c = kReplacementChar;
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    return 3;
}

inline size_t encodeUTF16(char32_t c, char16_t* out) noexcept {
    if (c < 0x10000) {
        out[0] = char16_t(c);
        return 1;
    }
    if (c <= 0x10FFFF) {
        // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset after the shift. U+1F600
        // gives 0xD7C0 + 0x7D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
        out[0] = char16_t(0xD7C0 + (c >> 10));
        out[1] = char16_t(0xDC00 + (c & 0x3FF));
        return 2;
    }
    out[0] = char16_t(kReplacementChar);
    return 1;
}

// Walks UTF-8 with FromUTF8's step rules. Runs of eight ASCII bytes go to sink.ascii8 in one call,
// every other step to sink.codePoint.
template <class Sink>
void walkUTF8(std::string_view utf8, Sink& sink) noexcept {
    const Byte* p = reinterpret_cast<const Byte*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        // The length test comes first because eightAscii() loads eight bytes unconditionally.
        if (n - i >= 8 && eightAscii(p + i)) {
            sink.ascii8(p + i);
            i += 8;
        } else if (p[i] < 0x80) {
            sink.codePoint(p[i]);
            ++i;
        } else {
            const Unicode::DecodeResult r = decode(p + i, n - i);
            sink.codePoint(r.valid() ? r.codePoint : kReplacementChar);
            // Advancing a single byte after a failure gives the following bytes their own chance
            // to start a sequence.
            i += r.valid() ? r.length : 1;
        }
    }
}

// First-pass sink: counts exactly the units that UTF16Writer will store for the same calls.
struct UTF16Counter {
    size_t count = 0;
    void ascii8(const Byte*) noexcept { count += 8; }
    void codePoint(char32_t c) noexcept { count += 1 + isSupplementary(c); }
};

// Second-pass sink. It checks no bounds, so out must have room for the count taken by
// UTF16Counter.
struct UTF16Writer {
    char16_t* out;
    void ascii8(const Byte* p) noexcept {
        for (int k = 0; k < 8; ++k) out[k] = p[k];
        out += 8;
    }
    void codePoint(char32_t c) noexcept { out += encodeUTF16(c, out); }
};

// Walks UTF-16 with FromWString's pairing rules, handing each code point to emit.
template <class Emit>
void walkUTF16(std::u16string_view utf16, Emit&& emit) noexcept {
    const char16_t* p = utf16.data();
    const size_t n = utf16.size();
    for (size_t i = 0; i < n;) {
        const char32_t u = p[i];
        // Unsigned subtraction wraps for values below 0xD800, so one comparison finds everything
        // outside the surrogate range.
        if (u - 0xD800u >= 0x800u) {
            emit(u);
            ++i;
        } else if (u <= 0xDBFF && i + 1 < n && char32_t(p[i + 1]) - 0xDC00u < 0x400u) {
            // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            emit(0x10000 + ((u - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00));
            i += 2;
        } else {
            // Reached by a low surrogate with no high one before it, or a high one without its
            // partner. The next unit is then looked at separately.
            emit(kReplacementChar);
            ++i;
        }
    }
}

} // namespace

namespace Unicode {

DecodeResult DecodeUTF8(const char* bytes, size_t available) noexcept {
    return decode(reinterpret_cast<const Byte*>(bytes), available);
}

size_t EncodeUTF8(char32_t ch, char (&out)[4]) noexcept {
    return encodeUTF8(ch, out);
}

size_t EncodeUTF16(char32_t ch, char16_t (&out)[2]) noexcept {
    return encodeUTF16(ch, out);
}

String FromUTF8(std::string_view utf8) {
    // One pass instead of counting first: every code point takes at least one byte, so the input
    // size bounds the result, and appending to that reservation never reallocates. Code points
    // gather in a block on the stack that is appended whenever it fills, so the result is never
    // zero-filled before it is written.
    const Byte* p = reinterpret_cast<const Byte*>(utf8.data());
    const size_t n = utf8.size();
    String result;
    result.reserve(n);
    constexpr size_t BlockSize = 1024;
    char32_t block[BlockSize];
    size_t used = 0;
    size_t i = 0;
    while (i < n) {
        // Room for the widest step (eight ASCII bytes).
        if (used > BlockSize - 8) {
            // With 1016 used, eight more still fit exactly; from 1017 on the block is emptied
            // first.
            result.append(block, used);
            used = 0;
        }
        const Byte lead = p[i];
        if (lead < 0x80) {
            if (n - i >= 8 && eightAscii(p + i)) {
                for (int k = 0; k < 8; ++k) block[used + k] = p[i + k];
                used += 8;
                i += 8;
            } else {
                block[used++] = lead;
                ++i;
            }
            continue;
        }
        // Three-byte sequences (most CJK text) decoded in place; everything else by the step.
        if ((lead & 0xF0) == 0xE0 && n - i >= 3 && isContinuation(p[i + 1]) && isContinuation(p[i + 2])) {
            const char32_t c = (char32_t(lead & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            // An overlong value falls through to decode(), which rejects it, so the shortcut gives
            // the same result as the general step.
            if (c >= 0x800) {
                block[used++] = c;
                i += 3;
                continue;
            }
        }
        const Unicode::DecodeResult r = decode(p + i, n - i);
        block[used++] = r.valid() ? r.codePoint : kReplacementChar;
        i += r.valid() ? r.length : 1;
    }
    result.append(block, used);
    return result;
}

String UTF8ToUTF32(std::string_view utf8) {
    return FromUTF8(utf8);
}

// Both passes share walkUTF8(), which keeps the count and the writes in step.
std::u16string UTF8ToUTF16(std::string_view utf8) {
    UTF16Counter counter;
    walkUTF8(utf8, counter);
    std::u16string result(counter.count, u'\0');
    UTF16Writer writer{result.data()};
    walkUTF8(utf8, writer);
    return result;
}

std::string ToUTF8(StringView text) {
    const char32_t* p = text.data();
    const size_t n = text.size();
    size_t length = 0;
    size_t i = 0;
    // i never exceeds n, so n - i cannot wrap; the loop after this one takes the last 0 to 7
    // values.
    for (; n - i >= 8; i += 8) {
        if (eightAscii(p + i)) {
            length += 8;
        } else {
            for (size_t k = 0; k < 8; ++k) length += utf8Length(p[i + k]);
        }
    }
    for (; i < n; ++i) length += utf8Length(p[i]);

    std::string result(length, '\0');
    char* out = result.data();
    i = 0;
    for (; n - i >= 8; i += 8) {
        if (eightAscii(p + i)) {
            for (size_t k = 0; k < 8; ++k) out[k] = char(p[i + k]);
            out += 8;
        } else {
            for (size_t k = 0; k < 8; ++k) out += encodeUTF8(p[i + k], out);
        }
    }
    for (; i < n; ++i) out += encodeUTF8(p[i], out);
    return result;
}

std::u16string ToWString(StringView text) {
    size_t length = text.size();
    // Starts from one unit per value and adds one for each pair. Out-of-range values stay at one,
    // as encodeUTF16() writes a single U+FFFD for them.
    for (char32_t c : text) length += isSupplementary(c);
    std::u16string result(length, u'\0');
    char16_t* out = result.data();
    for (char32_t c : text) out += encodeUTF16(c, out);
    return result;
}

std::u16string ToUTF16(StringView text) {
    return ToWString(text);
}

String FromWString(std::u16string_view utf16) {
    size_t length = 0;
    walkUTF16(utf16, [&](char32_t) { ++length; });
    String result;
    // Sized by the counting walk, so the second walk can store through out without checks.
    result.resize(length);
    char32_t* out = result.data();
    walkUTF16(utf16, [&](char32_t c) { *out++ = c; });
    return result;
}

String FromUTF32(const char32_t* text, size_t length) {
    return String(text, length);
}

std::string NarrowAscii(StringView text) {
    std::string result(text.size(), '\0');
    // Lossy beyond 8 bits: U+0141 becomes 0x41, the letter A.
    for (size_t i = 0; i < text.size(); ++i) result[i] = char(text[i] & 0xFF);
    return result;
}

String WidenAscii(std::string_view ascii) {
    String result;
    result.resize(ascii.size());
    // The cast to Byte prevents sign extension where char is signed: 0xE9 stays 0xE9 and does not
    // become 0xFFFFFFE9.
    for (size_t i = 0; i < ascii.size(); ++i) result[i] = Byte(ascii[i]);
    return result;
}

} // namespace Unicode

// Stores the result and drops the pending bytes, so the next put() starts a new sequence.
// Returning true lets callers end with it.
bool UTF8StreamDecoder::answer(char32_t codePoint, uint32 consumed) noexcept {
    m_codePoint = codePoint;
    m_consumed = consumed;
    m_count = 0;
    return true;
}

// m_pending cannot overflow: a lead needs at most 4 bytes, and reaching that number always
// answers, which resets m_count. After E3, the byte 41 yields U+FFFD with consumed() 1, and the
// caller feeds 41 again.
bool UTF8StreamDecoder::put(char byte) noexcept {
    m_pending[m_count++] = byte;
    const Byte lead = Byte(m_pending[0]);
    // Worked out from the stored first byte on each call; 0 marks a byte that cannot lead.
    const uint32 needed = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
    // A byte that cannot lead, or a later byte that does not continue, ends the sequence at its
    // first byte; the caller feeds the others again.
    if (needed == 0 || (m_count > 1 && !isContinuation(Byte(byte)))) return answer(kReplacementChar, 1);
    if (m_count < needed) return false;
    // A complete sequence can still be overlong or out of range. E0 80 80 fails only here, and its
    // last two bytes are to be fed again.
    const Unicode::DecodeResult r = decode(reinterpret_cast<const Byte*>(m_pending), m_count);
    return r.valid() ? answer(r.codePoint, m_count) : answer(kReplacementChar, 1);
}

// answer() runs only when bytes are pending. After feeding the rest again, call it until it
// returns false.
bool UTF8StreamDecoder::finish() noexcept {
    return m_count != 0 && answer(kReplacementChar, 1);
}

std::string String::toUTF8() const {
    return Unicode::ToUTF8(*this);
}

std::u16string String::toWstr() const {
    return Unicode::ToWString(*this);
}

// Uses the code page conversion, not NarrowAscii, which would keep just the low 8 bits.
std::string String::narrow() const {
    return Unicode::Narrow(*this);
}

} // namespace hvn
