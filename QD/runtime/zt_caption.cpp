#include "QD/runtime/zt_caption.hpp"

#include "QD/qd_safe_format.hpp"

namespace {

constexpr std::size_t kMaxCaption = 1023;

// The position of the next conversion at or after from: a '%' not written as "%%".
std::size_t NextConversion(std::string_view format, std::size_t from) {
    std::size_t i = from;
    while ((i = format.find('%', i)) != std::string_view::npos) {
        if (i + 1 < format.size() && format[i + 1] == '%') {
            i += 2;
            continue;
        }
        return i;
    }
    return format.size();
}

} // namespace

std::string ZT_FormatCaption(std::string_view format, const std::array<std::int32_t, 3>& values) {
    // printf stops at the first NUL.
    format = format.substr(0, format.find('\0'));
    std::string out;
    // The literal head, then one piece per conversion, each holding that conversion only.
    std::size_t start = 0;
    std::size_t next = NextConversion(format, 0);
    out += QD_FormatInt(format.substr(0, next), 0);
    std::size_t k = 0;
    while (next < format.size() && out.size() < kMaxCaption) {
        start = next;
        next = NextConversion(format, start + 1);
        const std::int32_t value = k < values.size() ? values[k] : 0;
        out += QD_FormatInt(format.substr(start, next - start), value);
        ++k;
    }
    if (out.size() > kMaxCaption) {
        out.resize(kMaxCaption);
    }
    return out;
}
