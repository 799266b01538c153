/*
 * Runs fmt on type-erased arguments, so the header's template only has to pack them.
 */
#include "framework/core/text/format_placeholders.hpp"

namespace hvn::detail {

String VFormatPlaceholders(StringView format, fmt::basic_format_args<fmt::buffer_context<char32_t>> args) {
    return String(fmt::vformat(fmt::basic_string_view<char32_t>(format.data(), format.size()), args));
}

} // namespace hvn::detail
