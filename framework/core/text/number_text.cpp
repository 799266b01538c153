// Numbers as text: decimal integers, other radixes, fixed-notation doubles and data sizes, and
// reading integers back.
#include "framework/core/text/number_text.hpp"

#include <double-conversion/double-conversion.h>

#include <array>
#include <cmath>
#include <cstring>

#include "framework/core/base/error.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/text/parse.hpp"

namespace hvn {

namespace {

// "00" "01" ... "99" one after the other.
constexpr std::array<char32_t, 200> DigitPairs = [] {
    // The pair for n starts at index 2 * n: 47 has its '4' at 94 and its '7' at 95.
    std::array<char32_t, 200> table{};
    for (int i = 0; i < 100; ++i) {
        table[2 * i] = U'0' + i / 10;
        table[2 * i + 1] = U'0' + i % 10;
    }
    return table;
}();

// Fixed notation covers magnitudes below 10^60 with up to 60 decimal places.
constexpr int32 MaxFixedPlaces = 60;
constexpr double FirstNonFixed = 1e60;

String widen(const char* ascii, size_t length) {
    String result;
    result.resize(length);
    for (size_t i = 0; i < length; ++i) result[i] = char32_t(ascii[i]);
    return result;
}

template <class Integer>
String decimal(Integer value) {
    char32_t buffer[detail::IntegerBufferSize];
    char32_t* end = buffer + detail::IntegerBufferSize;
    const bool negative = value < 0;
    // The conversion to uint64 sign-extends, and subtracting from 0 then gives the magnitude:
    // int32 -5 becomes 5, and the lowest int64 becomes 2^63 without signed overflow.
    const uint64 magnitude = negative ? 0 - uint64(value) : uint64(value);
    const char32_t* first = detail::WriteDecimal(magnitude, negative, end);
    return String(first, end);
}

} // namespace

namespace detail {

// Fills the buffer from its end towards its start, so the caller needs no digit count beforehand
// and must leave room for 21 units before `end`. For 12345 the loop writes 45, then 23, and the
// remaining 1 is written alone.
char32_t* WriteDecimal(uint64 magnitude, bool negative, char32_t* end) noexcept {
    char32_t* p = end;
    while (magnitude >= 100) {
        const size_t pair = 2 * (magnitude % 100);
        magnitude /= 100;
        p -= 2;
        p[0] = DigitPairs[pair];
        p[1] = DigitPairs[pair + 1];
    }
    // What is left is below 100. Splitting the cases avoids a leading zero, and the single-digit
    // branch also writes the '0' of a zero value.
    if (magnitude >= 10) {
        p -= 2;
        p[0] = DigitPairs[2 * magnitude];
        p[1] = DigitPairs[2 * magnitude + 1];
    } else {
        *--p = U'0' + char32_t(magnitude);
    }
    if (negative) *--p = U'-';
    return p;
}

size_t WriteFixedDouble(double value, int32 decimalPlaces, bool keepTrailingZeros,
                        char (&buffer)[DoubleBufferSize]) noexcept {
    using double_conversion::DoubleToStringConverter;
    // UNIQUE_ZERO drops the sign of -0.0. The limits -324 and 309 cover the decimal exponent of
    // every finite double, so ToShortest never switches to the 'e' form.
    const DoubleToStringConverter converter(
        DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN | DoubleToStringConverter::UNIQUE_ZERO, "inf", "nan",
        'e', -324, 309, 0, 0);
    double_conversion::StringBuilder builder(buffer, DoubleBufferSize);

    // A negative count of places would make the converter write nothing; it means none.
    const int32 places = decimalPlaces < 0 ? 0 : decimalPlaces;
    // ToFixed refuses values or places beyond these limits and writes nothing, so they must go to
    // ToShortest instead.
    const bool fixed = std::isfinite(value) && places <= MaxFixedPlaces && std::fabs(value) < FirstNonFixed;
    if (fixed) {
        converter.ToFixed(value, places, &builder);
    } else {
        // Also writes "inf", "-inf" and "nan".
        converter.ToShortest(value, &builder);
    }
    // The position has to be read before Finalize, after which the builder may no longer be asked
    // for it.
    size_t length = size_t(builder.position());
    builder.Finalize();

    // With at least one place there is a '.', which stops the loop before it reaches zeros of the
    // integer part: 100.00 shrinks to "100." and then to "100". Shortest text has no such
    // guarantee, so it is left alone; 1e60 would lose its zeros.
    if (fixed && places > 0 && !keepTrailingZeros) {
        while (buffer[length - 1] == '0') --length;
        if (buffer[length - 1] == '.') --length;
    }
    // A negative value that rounds to zero.
    if (length == 2 && buffer[0] == '-' && buffer[1] == '0') {
        // For example, -0.001 at 2 places is written as "-0.00", trimmed to "-0" above, and
        // becomes "0" here.
        buffer[0] = '0';
        length = 1;
    }
    return length;
}

String FormatFixedDouble(double value, int32 decimalPlaces, bool keepTrailingZeros) {
    char buffer[DoubleBufferSize];
    const size_t length = WriteFixedDouble(value, decimalPlaces, keepTrailingZeros, buffer);
    return widen(buffer, length);
}

String FormatInRadix(uint32 value, uint32 radix, bool negative, LetterCase letterCase) {
    if (radix < 2 || radix > 36) return {};
    const char32_t letterA = letterCase == LetterCase::Upper ? U'A' : U'a';
    // A negative number arrives as its two's complement bits, and this recovers the magnitude:
    // 0xFFFFFFF6 becomes 10, which radix 16 writes as "-a".
    if (negative) value = 0u - value;
    char32_t buffer[33]; // 32 binary digits and a sign
    char32_t* const end = buffer + 33;
    char32_t* p = end;
    // The body runs before the test so that zero still gives "0".
    do {
        const uint32 digit = value % radix;
        value /= radix;
        *--p = digit < 10 ? U'0' + digit : letterA + (digit - 10);
    } while (value != 0);
    if (negative) *--p = U'-';
    return String(p, end);
}

} // namespace detail

String ToString(int32 value) {
    return decimal(value);
}

String ToString(uint8 value) {
    return decimal(value);
}

String ToString(uint64 value) {
    return decimal(value);
}

String ToString(int64 value) {
    return decimal(value);
}

String ToString(double value, int32 decimalPlaces) {
    return detail::FormatFixedDouble(value, decimalPlaces, false);
}

String ToHex(uint32 value, LetterCase letterCase) {
    return detail::FormatInRadix(value, 16, false, letterCase);
}

// Scales by 1024 until the number is below 1024, with fewer decimals as it grows: two below 10,
// one below 100, then none. 1536 bytes fail all three tests, become 1.5 and give "1.5KiB".
String FormatDataSize(int64 bytes) {
    static constexpr const char32_t* Units[] = {U"B", U"KiB", U"MiB", U"GiB", U"TiB", U"PiB", U"EiB", U"ZiB", U"YiB"};
    double x = double(bytes);
    for (const char32_t* unit : Units) {
        if (x < 10) return ToString(x, 2) + unit;
        if (x < 100) return ToString(x, 1) + unit;
        if (x < 1024) return ToString(x, 0) + unit;
        // Multiplying by a power of two only changes the exponent, so repeated steps add no
        // rounding error.
        x *= 0.0009765625; // 1 / 1024
    }
    // The loop has returned by now for any int64: the largest converts to 2^63, which is "8EiB".
    return {};
}

} // namespace hvn

namespace hvn {

namespace {

constexpr bool IsParseSpace(char32_t ch) noexcept { return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x3000; }

constexpr int32 DigitValue(char32_t ch) noexcept {
    if (ch >= U'0' && ch <= U'9') return int32(ch - U'0');
    if (ch >= U'A' && ch <= U'Z') return int32(ch - U'A') + 10;
    if (ch >= U'a' && ch <= U'z') return int32(ch - U'a') + 10;
    // No accepted radix exceeds 36, so the caller's digit >= radix test rejects this value along
    // with digits too large for the radix.
    return 36;
}

constexpr bool HasHexPrefix(StringView text) noexcept {
    return text.size() >= 2 && text[0] == U'0' && (text[1] == U'x' || text[1] == U'X');
}

// The value, or none on any failure.
Optional<uint32> ReadUint32(StringView text, int32 radix) noexcept {
    while (!text.empty() && IsParseSpace(text[0])) text = text.substr(1);
    while (!text.empty() && IsParseSpace(text[text.size() - 1])) text = text.substr(0, text.size() - 1);
    if (text.empty()) return none;
    bool negative = false;
    if (text[0] == U'-' || text[0] == U'+') {
        negative = text[0] == U'-';
        text = text.substr(1);
        if (text.empty()) return none;
    }
    if (radix == 0) {
        if (HasHexPrefix(text)) {
            radix = 16;
            text = text.substr(2);
            if (text.empty()) return none;
        } else if (text[0] == U'0') {
            // The '0' is dropped as a prefix. A lone "0" leaves no digits and still reads as 0,
            // "010" reads as 8, and "08" fails because 8 is no octal digit.
            radix = 8;
            text = text.substr(1);
        } else {
            radix = 10;
        }
    } else if (radix == 16) {
        // The prefix is optional here, but with nothing after it the text is rejected.
        if (HasHexPrefix(text)) {
            text = text.substr(2);
            if (text.empty()) return none;
        }
    } else if (radix < 2 || radix > 36) {
        return none;
    }
    const uint32 base = static_cast<uint32>(radix);
    uint32 value = 0;
    for (const char32_t ch : text) {
        const int32 digit = DigitValue(ch);
        if (digit >= radix) return none;
        // After a minus sign only zeros pass, so "-0" and "-000" read as 0 and "-1" fails.
        if (negative) {
            if (digit != 0) return none;
            continue;
        }
        const uint32 d = static_cast<uint32>(digit);
        // The first test keeps value * base from wrapping, and the second does the same for adding
        // d. In radix 10, 429496729 followed by 5 gives the maximum 4294967295, while a following
        // 6 is refused.
        if (value > 0xFFFFFFFFu / base || value * base > 0xFFFFFFFFu - d) return none;
        value = value * base + d;
    }
    return value;
}

} // namespace

template <>
uint32 ParseInt<uint32>(StringView text, int32 radix) {
    // ReadUint32 trims its own copy of the view, so the error below still quotes the text with its
    // spaces and sign. A radix out of range is reported the same way.
    if (const Optional<uint32> value = ReadUint32(text, radix)) return *value;
    throw ParseError(U"ParseInt<uint32>(\"" + String(text) + U"\") failed");
}

} // namespace hvn
