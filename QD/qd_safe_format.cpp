#include "QD/qd_safe_format.hpp"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <utility>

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

// Length modifiers accepted, with the type they make printf read.
enum class Length { None, Short, Long, LongLong };

bool ConversionTakes(char conversion, QD_FORMAT_ARG arg, Length length) noexcept {
    std::string_view letters;
    switch (arg) {
    case QD_FORMAT_ARG::Int: letters = length == Length::None ? "diouxXc" : "diouxX"; break;
    case QD_FORMAT_ARG::Double: letters = length == Length::None || length == Length::Long ? "fFeEgGaA" : ""; break;
    case QD_FORMAT_ARG::Text: letters = length == Length::None ? "s" : ""; break;
    }
    return letters.find(conversion) != std::string_view::npos;
}

// Reads a length modifier at format[i]: h, l, ll, or I64 (the 64-bit modifier of the system the
// texts were written for).
Length ReadLength(std::string_view format, std::size_t& i) noexcept {
    const std::string_view rest = format.substr(i);
    for (const auto& [text, length] : {std::pair{std::string_view("ll"), Length::LongLong},
                                       std::pair{std::string_view("I64"), Length::LongLong},
                                       std::pair{std::string_view("l"), Length::Long},
                                       std::pair{std::string_view("h"), Length::Short}}) {
        if (rest.starts_with(text)) {
            i += text.size();
            return length;
        }
    }
    return Length::None;
}

// One conversion read from its '%' (not "%%"): its letter, length modifier and where they lie.
struct Spec {
    bool taken = false; // a conversion of the argument's type, as the header states
    char letter = 0;
    Length length = Length::None;
    std::size_t lengthStart = 0; // where its length modifier (or letter) begins
    std::size_t end = 0;         // just past its letter
};

// Reads the conversion whose '%' is at format[at].
Spec ReadSpec(std::string_view format, std::size_t at, QD_FORMAT_ARG arg) noexcept {
    Spec spec;
    std::size_t i = at + 1;
    const std::size_t flagsStart = i;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
        ++i;
    }
    const std::string_view flags = format.substr(flagsStart, i - flagsStart);
    if (!ReadBoundedNumber(format, i, QD_FORMAT_MAX_WIDTH)) {
        return spec;
    }
    bool precision = false;
    if (i < format.size() && format[i] == '.') {
        precision = true;
        ++i;
        if (!ReadBoundedNumber(format, i, QD_FORMAT_MAX_PRECISION)) {
            return spec;
        }
    }
    spec.lengthStart = i;
    spec.length = ReadLength(format, i);
    if (i >= format.size() || !ConversionTakes(format[i], arg, spec.length)) {
        return spec;
    }
    // A character takes a width and left alignment only; the rest is undefined for it.
    if (format[i] == 'c' && (precision || flags.find_first_not_of('-') != std::string_view::npos)) {
        return spec;
    }
    spec.taken = true;
    spec.letter = format[i];
    spec.end = i + 1;
    return spec;
}

// The format's one conversion, checked for arg.
struct Conversion {
    int letter = 0; // '\0' when the format has none, -1 when it is not safe for arg
    Length length = Length::None;
    // The format up to its NUL as printf here reads it: I64 spelt ll, and long, 32 bits where the
    // texts were written, without its l.
    std::string text;
};

Conversion FindConversion(std::string_view format, QD_FORMAT_ARG arg) {
    format = format.substr(0, format.find('\0'));
    Conversion found;
    const Conversion refused{-1, Length::None, {}};
    std::size_t copied = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        const Spec spec = ReadSpec(format, i, arg);
        if (!spec.taken || found.letter != 0) {
            return refused;
        }
        found.letter = static_cast<unsigned char>(spec.letter);
        found.length = spec.length;
        found.text.append(format.substr(copied, spec.lengthStart - copied));
        found.text.append(spec.length == Length::LongLong ? "ll" : spec.length == Length::Short ? "h" : "");
        i = spec.end - 1;
        copied = i;
    }
    found.text.append(format.substr(copied));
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

} // namespace

bool QD_IsSafeFormat(std::string_view format, QD_FORMAT_ARG arg) noexcept {
    try {
        return FindConversion(format, arg).letter >= 0;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The format was checked just above each call: the pragma only silences the non-literal warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

std::string QD_FormatInt(std::string_view format, std::int32_t value) {
    const Conversion conversion = FindConversion(format, QD_FORMAT_ARG::Int);
    if (conversion.letter < 0) {
        return std::to_string(value);
    }
    const char* text = conversion.text.c_str();
    const bool isSigned = conversion.letter == 'd' || conversion.letter == 'i';
    if (conversion.length == Length::LongLong) {
        // The value widened as a signed number; the unsigned letters read its 64-bit pattern.
        return isSigned ? Print(text, static_cast<long long>(value))
                        : Print(text, static_cast<unsigned long long>(static_cast<long long>(value)));
    }
    // %c, a short (printf narrows it) and a 32-bit long read an int too.
    if (isSigned || conversion.letter == 'c' || conversion.letter == 0) {
        return Print(text, static_cast<int>(value));
    }
    return Print(text, static_cast<unsigned int>(value)); // o u x X read an unsigned int
}

std::string QD_FormatDouble(std::string_view format, double value) {
    const Conversion conversion = FindConversion(format, QD_FORMAT_ARG::Double);
    if (conversion.letter < 0) {
        return Print("%g", value);
    }
    return Print(conversion.text.c_str(), value); // %lf is %f
}

std::string QD_FormatText(std::string_view format, std::string_view text) {
    const std::string argument(text.substr(0, text.find('\0')));
    const Conversion conversion = FindConversion(format, QD_FORMAT_ARG::Text);
    if (conversion.letter < 0) {
        return argument;
    }
    return Print(conversion.text.c_str(), argument.c_str());
}

#pragma GCC diagnostic pop

std::size_t QD_IntConversionLength(std::string_view format) noexcept {
    if (format.empty() || format[0] != '%' || (format.size() > 1 && format[1] == '%')) {
        return 0;
    }
    const Spec spec = ReadSpec(format, 0, QD_FORMAT_ARG::Int);
    return spec.taken ? spec.end : 0;
}
