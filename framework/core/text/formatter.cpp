/*
 * Turns core values into text at the end of data.text, keeping what is already there. Integers
 * become a magnitude and a sign, written backwards into a stack buffer and appended in one go.
 * Floating-point values go through WriteFixedDouble and are the only ones here that read
 * data.decimalPlaces. FixedBuffer::writeInt32 is separate: it fills its own small buffer and
 * touches no FormatData.
 */
#include "framework/core/text/formatter.hpp"

#include <cassert>

#include "framework/core/text/number_text.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace {

void appendDecimal(String& text, uint64 magnitude, bool negative) {
    char32_t buffer[detail::IntegerBufferSize];
    char32_t* const end = buffer + detail::IntegerBufferSize;
    const char32_t* first = detail::WriteDecimal(magnitude, negative, end);
    text.append(first, size_t(end - first));
}

// Negating in unsigned arithmetic keeps the lowest int64 defined: its magnitude 2^63 fits uint64
// but not int64.
void appendSigned(String& text, int64 value) {
    appendDecimal(text, value < 0 ? 0 - uint64(value) : uint64(value), value < 0);
}

} // namespace

void Formatter(FormatData& data, None_t) {
    data.text.append(U"none");
}

void Formatter(FormatData& data, bool value) {
    data.text.append(value ? U"true" : U"false");
}

void Formatter(FormatData& data, int8 value) {
    appendSigned(data.text, value);
}

void Formatter(FormatData& data, int16 value) {
    appendSigned(data.text, value);
}

void Formatter(FormatData& data, int32 value) {
    appendSigned(data.text, value);
}

void Formatter(FormatData& data, uint8 value) {
    appendDecimal(data.text, value, false);
}

void Formatter(FormatData& data, uint16 value) {
    appendDecimal(data.text, value, false);
}

void Formatter(FormatData& data, uint32 value) {
    appendDecimal(data.text, value, false);
}

void Formatter(FormatData& data, int64 value) {
    appendSigned(data.text, value);
}

void Formatter(FormatData& data, uint64 value) {
    appendDecimal(data.text, value, false);
}

// Widening is exact, so many places show the float's own error: 0.1f at 10 places gives
// 0.1000000015.
void Formatter(FormatData& data, float value) {
    Formatter(data, double(value));
}

void Formatter(FormatData& data, double value) {
    char buffer[detail::DoubleBufferSize];
    const size_t length = detail::WriteFixedDouble(value, data.decimalPlaces, false, buffer);
    const size_t old = data.text.size();
    data.text.resize(old + length);
    // The converter writes ASCII only, so each char becomes exactly one UTF-32 unit.
    for (size_t i = 0; i < length; ++i) data.text[old + i] = char32_t(buffer[i]);
}

void Formatter(FormatData& data, StringView value) {
    data.text.append(value);
}

void Formatter(FormatData& data, const String& value) {
    data.text.append(StringView(value));
}

void Formatter(FormatData& data, const char32_t* value) {
    data.text.append(StringView(value));
}

void Formatter(FormatData& data, const std::basic_ostringstream<char16_t>& stream) {
    data.text.append(StringView(Unicode::FromWString(stream.str())));
}

void Formatter(FormatData& data, const std::wostringstream& stream) {
    // wchar_t holds UTF-32 here.
    const std::wstring text = stream.str();
    data.text.reserve(data.text.size() + text.size());
    for (wchar_t ch : text) data.text.push_back(char32_t(ch));
}

namespace detail {

void FixedBuffer::writeInt32(int32 value) noexcept {
    // Ten digits are enough for the largest magnitude, 2147483648.
    char32_t digits[10];
    size_t count = 0;
    uint32 magnitude = value < 0 ? 0u - uint32(value) : uint32(value);
    do {
        digits[count++] = U'0' + magnitude % 10;
        magnitude /= 10;
    } while (magnitude != 0);
    // Digits were collected lowest first, so the sign goes out before they are read back in
    // reverse: -120 is stored as 0, 2, 1.
    if (value < 0) write(U'-');
    while (count != 0) write(digits[--count]);
}

} // namespace detail

} // namespace hvn
