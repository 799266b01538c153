#pragma once
// Formatter overloads for the core types; other types declare theirs beside their own header.
// Formatter(data, value) appends the text of one value to data.text.
#include <cassert>
#include <sstream>

#include "framework/core/base/optional.hpp"
#include "framework/core/text/format_data.hpp"

namespace hvn {

enum class LetterCase : int32 { Lower = 0, Upper = 1 };

void Formatter(FormatData& data, None_t);
void Formatter(FormatData& data, bool value);
void Formatter(FormatData& data, int8 value);
void Formatter(FormatData& data, int16 value);
void Formatter(FormatData& data, int32 value);
void Formatter(FormatData& data, uint8 value);
void Formatter(FormatData& data, uint16 value);
void Formatter(FormatData& data, uint32 value);
void Formatter(FormatData& data, int64 value);
void Formatter(FormatData& data, uint64 value);
// Fixed notation with data.decimalPlaces, trailing zeros trimmed (detail::FormatFixedDouble).
void Formatter(FormatData& data, float value);
void Formatter(FormatData& data, double value);
void Formatter(FormatData& data, StringView value);
void Formatter(FormatData& data, const String& value);
void Formatter(FormatData& data, const char32_t* value);
// A wide stream's text: UTF-16 in a char16_t stream; UTF-32 in a wchar_t one (wchar_t is 32-bit
// here, and only the wchar_t stream can write numbers).
void Formatter(FormatData& data, const std::basic_ostringstream<char16_t>& stream);
void Formatter(FormatData& data, const std::wostringstream& stream);

String ToString(int32 value);
String ToString(uint8 value);
String ToString(uint64 value);
String ToString(int64 value);
String ToString(double value, int32 decimalPlaces);
// Hexadecimal without leading zeros.
String ToHex(uint32 value, LetterCase letterCase = LetterCase::Lower);
// Bytes with a binary unit and no space: "0B", "1023B", "1.5KiB", "1MiB".
String FormatDataSize(int64 bytes);

namespace detail {
// Fixed notation with decimalPlaces digits (a negative count counts as 0), rounded half away from
// zero from the exact binary value; magnitudes from 1e60 or more than 60 places get the shortest
// text that reads back, in plain digits. "inf", "-inf", "nan"; never "-0".
String FormatFixedDouble(double value, int32 decimalPlaces, bool keepTrailingZeros);
// Empty for a radix outside 2 to 36. With negative set, writes '-' and the negated value.
String FormatInRadix(uint32 value, uint32 radix, bool negative, LetterCase letterCase);

// Small stack buffer for composite integer texts such as "(1, 2)".
class FixedBuffer {
public:
    static constexpr size_t Capacity = 96;

    // One digit per division by 10, '-' first when negative.
    void writeInt32(int32 value) noexcept;
    // Units beyond the capacity are dropped.
    void write(char32_t ch) noexcept {
        assert(m_size < Capacity && "FixedBuffer is for short texts; append longer ones to a String");
        if (m_size < Capacity) m_buffer[m_size++] = ch;
    }
    void write(StringView text) noexcept {
        for (char32_t ch : text) write(ch);
    }
    StringView view() const noexcept { return StringView(m_buffer, m_size); }

private:
    char32_t m_buffer[Capacity];
    size_t m_size = 0;
};
} // namespace detail

} // namespace hvn
