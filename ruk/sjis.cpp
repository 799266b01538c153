#include "ruk/sjis.hpp"

#include <string_view>

#include "framework/core/text/unicode.hpp"

namespace ruk {

namespace {
constexpr const char* ShiftJis = "CP932";
} // namespace

std::string SjisToUtf8(const std::string& sjis) {
    return hvn::Unicode::ToUTF8(SjisToString(sjis));
}

// Both directions read zero-terminated text: fixed-size fields (a ranking name) keep leftover
// bytes after their NUL.
hvn::String SjisToString(const std::string& sjis) {
    const std::string_view text(sjis);
    return hvn::Unicode::FromCodePage(text.substr(0, text.find('\0')), ShiftJis);
}

std::string StringToSjis(const hvn::String& text) {
    return hvn::Unicode::ToCodePage(text.substr(0, text.find(U'\0')), ShiftJis);
}

} // namespace ruk
