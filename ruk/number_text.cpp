/*
 * Converts between text and numbers. Both parsers turn the text into Shift-JIS bytes for the C
 * library and read failures as 0; the padded formats share PaddedNumber.
 */
#include "ruk/number_text.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "framework/core/text/unicode.hpp"
#include "ruk/sjis.hpp"

namespace ruk {

namespace {

// The width is a minimum, so longer numbers are not cut: 255 in hex with width 4 gives "00FF",
// with width 1 "FF".
hvn::String PaddedNumber(hvn::uint32 value, hvn::int32 width, bool hex) {
    std::ostringstream stream;
    if (hex) stream << std::hex << std::uppercase;
    stream << std::setfill('0') << std::setw(width) << value;
    return hvn::Unicode::WidenAscii(stream.str());
}

} // namespace

hvn::int32 ParseInt(const hvn::String& text) {
    // Only a lower-case "0x" counts, and its place does not matter: "12 0x" reads as hexadecimal
    // 12, which is 18.
    const int base = text.find(U"0x") != hvn::String::npos ? 16 : 10;
    const std::string bytes = StringToSjis(text);
    char* end = nullptr;
    // strtoll leaves errno alone on success, so an old ERANGE would turn a good number into 0.
    errno = 0;
    const long long value = std::strtoll(bytes.c_str(), &end, base);
    if (end == bytes.c_str() || errno == ERANGE) return 0;
    // Keeps the low 32 bits: "4294967295" becomes -1.
    return static_cast<hvn::int32>(static_cast<hvn::uint32>(static_cast<unsigned long long>(value)));
}

float ParseFloat(const hvn::String& text) {
    const std::string bytes = StringToSjis(text);
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(bytes.c_str(), &end);
    // "nan" and "inf" would carry into settings and positions; they read as 0 like other junk.
    if (end == bytes.c_str() || errno == ERANGE || !std::isfinite(value)) return 0.0f;
    return value;
}

// -1 gives "-1" with width 0 but "4294967295" with width 8.
hvn::String IntToString(hvn::int32 value, hvn::int32 width) {
    if (width == 0) return hvn::Unicode::WidenAscii(std::to_string(value));
    return PaddedNumber(static_cast<hvn::uint32>(value), width, false);
}

hvn::String HexToString(hvn::int32 value, hvn::int32 width) {
    return PaddedNumber(static_cast<hvn::uint32>(value), width, true);
}

hvn::String FloatToString(float value) {
    // Any float in fixed notation fits: at most 39 integer digits, sign, point and two decimals.
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    // A negative length means the formatting failed; cast to size_t it would become a huge view.
    if (length < 0) return {};
    return hvn::Unicode::WidenAscii(std::string_view(buffer, static_cast<size_t>(length)));
}

} // namespace ruk
