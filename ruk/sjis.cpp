#include "ruk/sjis.hpp"

#include "framework/core/unicode.hpp"

namespace ruk {

namespace {
constexpr const char* ShiftJis = "CP932";
} // namespace

std::string SjisToUtf8(const std::string& sjis) {
    return hvn::Unicode::ToUTF8(SjisToString(sjis));
}

hvn::String SjisToString(const std::string& sjis) {
    return hvn::Unicode::FromCodePage(sjis, ShiftJis);
}

std::string StringToSjis(const hvn::String& text) {
    return hvn::Unicode::ToCodePage(text, ShiftJis);
}

} // namespace ruk
