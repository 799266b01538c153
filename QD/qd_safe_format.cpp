#include "QD/qd_safe_format.hpp"

#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Reads a run of digits at format[i]; false when its value exceeds limit.
bool ReadBoundedNumber(std::string_view format, std::size_t& i, int limit) noexcept {
    int value = 0;
    while (i < format.size() && IsDigit(format[i])) {
        value = value * 10 + (format[i] - '0');
        if (value > limit) {
            return false;
        }
        ++i;
    }
    return true;
}

bool ConversionTakes(char conversion, QD_FORMAT_ARG arg) noexcept {
    const std::string_view letters = arg == QD_FORMAT_ARG::Int      ? "diouxX"
                                     : arg == QD_FORMAT_ARG::Double ? "fFeEgGaA"
                                                                    : "s";
    return letters.find(conversion) != std::string_view::npos;
}

// The conversion letter of the format's one conversion, '\0' when it has none, or -1 when the
// format is not safe for arg.
int FindConversion(std::string_view format, QD_FORMAT_ARG arg) noexcept {
    format = format.substr(0, format.find('\0'));
    int found = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            continue;
        }
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
            ++i;
        }
        if (!ReadBoundedNumber(format, i, QD_FORMAT_MAX_WIDTH)) {
            return -1;
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!ReadBoundedNumber(format, i, QD_FORMAT_MAX_PRECISION)) {
                return -1;
            }
        }
        if (i >= format.size() || !ConversionTakes(format[i], arg) || found != 0) {
            return -1;
        }
        found = static_cast<unsigned char>(format[i]);
    }
    return found;
}

std::string Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<std::size_t>(length));
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    return out;
}

// The checked format as printf's NUL-terminated text.
std::string Terminated(std::string_view format) { return std::string(format.substr(0, format.find('\0'))); }

} // namespace

bool QD_IsSafeFormat(std::string_view format, QD_FORMAT_ARG arg) noexcept { return FindConversion(format, arg) >= 0; }

// The format was checked just above each call: the pragma only silences the non-literal warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

std::string QD_FormatInt(std::string_view format, std::int32_t value) {
    const int conversion = FindConversion(format, QD_FORMAT_ARG::Int);
    if (conversion < 0) {
        return std::to_string(value);
    }
    const std::string text = Terminated(format);
    if (conversion == 'd' || conversion == 'i' || conversion == 0) {
        return Print(text.c_str(), static_cast<int>(value));
    }
    return Print(text.c_str(), static_cast<unsigned int>(value)); // o u x X read an unsigned int
}

std::string QD_FormatDouble(std::string_view format, double value) {
    if (FindConversion(format, QD_FORMAT_ARG::Double) < 0) {
        return Print("%g", value);
    }
    return Print(Terminated(format).c_str(), value);
}

std::string QD_FormatText(std::string_view format, std::string_view text) {
    const std::string argument(text.substr(0, text.find('\0')));
    if (FindConversion(format, QD_FORMAT_ARG::Text) < 0) {
        return argument;
    }
    return Print(Terminated(format).c_str(), argument.c_str());
}

#pragma GCC diagnostic pop
