#include "QD/runtime/zt_caption.hpp"

#include <algorithm>
#include <string>

#include "QD/qd_safe_format.hpp"
#include "QD/runtime/zt_text_param.hpp"

namespace {

constexpr std::size_t kMaxCaption = ZT_TEXT_PARAM::kMaxText;

// The position of the next conversion at or after from (a '%' not written as "%%"), or of the NUL
// or end that ends the format first.
std::size_t NextConversion(std::string_view format, std::size_t from) {
    for (std::size_t i = from; i < format.size();) {
        const std::size_t percent = std::min(format.find('%', i), format.size());
        const std::size_t nul = format.substr(i, percent - i).find('\0');
        if (nul != std::string_view::npos) {
            return i + nul;
        }
        if (percent + 1 >= format.size() || format[percent + 1] != '%') {
            return percent;
        }
        i = percent + 2;
    }
    return format.size();
}

} // namespace

// Each conversion with the literal text after it is one printf piece, so the text reads as if each
// piece were formatted whole; but the pieces' literal text is copied here and a conversion alone
// is formatted, so a long caption costs what its cut shows.
std::string ZT_FormatCaption(std::string_view format, const std::array<std::int32_t, 3>& values,
                             std::size_t* formatted) {
    std::string out;
    std::size_t read = 0;
    std::size_t k = 0;
    // printf stops at the first NUL.
    auto ends = [format](std::size_t i) { return i >= format.size() || format[i] == '\0'; };
    std::size_t i = 0;
    while (out.size() < kMaxCaption && !ends(i)) {
        if (format[i] != '%') {
            out += format[i];
            ++i;
            ++read;
            continue;
        }
        if (!ends(i + 1) && format[i + 1] == '%') {
            out += '%';
            i += 2;
            read += 2;
            continue;
        }
        const std::int32_t value = k < values.size() ? values[k] : 0;
        ++k;
        const std::size_t length = QD_IntConversionLength(format.substr(i));
        if (length > 0) {
            out += QD_FormatInt(format.substr(i, length), value);
            i += length;
            read += length;
            continue;
        }
        // A piece that is not safe shows the value plainly instead of the piece, text and all: the
        // text up to the next conversion is passed over, not formatted.
        out += std::to_string(value);
        ++read;
        i = NextConversion(format, i + 1);
    }
    if (out.size() > kMaxCaption) {
        out.resize(kMaxCaption);
    }
    if (formatted != nullptr) {
        *formatted = read;
    }
    return out;
}
