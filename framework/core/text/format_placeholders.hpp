#pragma once
// FormatPlaceholders: fills the placeholders of a UTF-32 format text through fmt ("{}" takes the
// next argument, "{0}" names one by position, ':' starts the format options). String and
// StringView arguments take the string options (fill, alignment, width, precision).
// A malformed format or a missing argument throws fmt::format_error.
#include <fmt/xchar.h>

#include "framework/core/text/string.hpp"

template <>
struct fmt::formatter<hvn::StringView, char32_t> : fmt::formatter<fmt::basic_string_view<char32_t>, char32_t> {
    template <class FormatContext>
    auto format(hvn::StringView value, FormatContext& context) const {
        return formatter<basic_string_view<char32_t>, char32_t>::format({value.data(), value.size()}, context);
    }
};

// hvn::String is a std::u32string, which fmt formats as a string of its own accord.

namespace hvn {

namespace detail {
String VFormatPlaceholders(StringView format, fmt::basic_format_args<fmt::buffer_context<char32_t>> args);
} // namespace detail

template <class... Args>
String FormatPlaceholders(StringView format, const Args&... args) {
    return detail::VFormatPlaceholders(format, fmt::make_format_args<fmt::buffer_context<char32_t>>(args...));
}

} // namespace hvn
