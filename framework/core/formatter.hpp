/*
 * Turns core values into text. A Formatter overload, chosen by the value's type, delivers through
 * the FormatData it is given, while the ToString family returns a String. FixedBuffer gathers
 * short pieces on the stack, in call order, until view() exposes them.
 */
#pragma once
// Formatter overloads for the core types; other types declare theirs beside their own header.
#include <sstream>

#include "framework/core/format_data.hpp"
#include "framework/core/optional.hpp"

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
void Formatter(FormatData& data, float value);
void Formatter(FormatData& data, double value);
void Formatter(FormatData& data, StringView value);
void Formatter(FormatData& data, const String& value);
// Without this overload a U"..." literal would pick bool, since pointer to bool is a standard
// conversion and ranks before the user-defined one to StringView.
void Formatter(FormatData& data, const char32_t* value);
void Formatter(FormatData& data, const std::basic_ostringstream<char16_t>& stream);

String ToString(int32 value);
String ToString(uint8 value);
String ToString(uint64 value);
String ToString(int64 value);
String ToString(double value, int32 decimalPlaces);
String ToHex(uint32 value, LetterCase letterCase = LetterCase::Lower);
String FormatDataSize(int64 bytes);

namespace detail {
String FormatFixedDouble(double value, int32 decimalPlaces, bool keepTrailingZeros);
String FormatInRadix(uint32 value, uint32 radix, bool negative, LetterCase letterCase);

// Small stack buffer for composite integer texts such as "(1, 2)".
class FixedBuffer {
public:
    void writeInt32(int32 value) noexcept;
    // Neither write checks the capacity: the caller keeps the total within 96 characters.
    void write(char32_t ch) noexcept { m_buffer[m_size++] = ch; }
    void write(StringView text) noexcept {
        for (char32_t ch : text) m_buffer[m_size++] = ch;
    }
    // Points into this buffer, so use it only while the buffer lives.
    StringView view() const noexcept { return StringView(m_buffer, m_size); }

private:
    // An int32 takes at most 11 characters, so "(a, b, c, d)" needs at most 4 * 11 + 8 = 52.
    char32_t m_buffer[96];
    size_t m_size = 0;
};
} // namespace detail

} // namespace hvn
