// Arbitrary bytes as outside text bound for a terminal or the log page (a file's name, a game's
// string), made safe by TerminalText. What comes out is well-formed UTF-8 in which nothing a
// terminal or a bidi layout acts on is left raw, but the newlines around the text (and, for the
// page, those inside it); it is what the allocation-free form writes, NeedsTerminalEscape tells
// exactly when it differs from the input, and escaping it again changes nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/win/terminal_text.hpp"

namespace {

using hvn::sys::win::Newlines;

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "==fuzz== %s (%zu bytes in)\n", what, text.size());
    std::abort();
}

// The code points of well-formed UTF-8; nothing when it is not.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text) {
    std::vector<char32_t> codes;
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                            : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                                             : 0;
        if (length == 0 || text.size() - at < length) return std::nullopt;
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t i = 1; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(text[at + i]);
            if ((byte & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (byte & 0x3F);
        }
        constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        codes.push_back(code);
        at += length;
    }
    return codes;
}

// What must never be left raw: C0 and C1, DEL, the bidi controls, the zero-width and other
// format characters, the separators; a variation selector but one right after a shown non-ASCII
// symbol.
bool Raw(char32_t code, char32_t before, bool newlineKept) {
    if (code == '\n') return !newlineKept;
    const auto selector = [](char32_t c) { return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF); };
    if (selector(code)) return before < 0x80 || selector(before);
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xAD || code == 0x061C ||
           (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF || (code >= 0xE0000 && code <= 0xE0FFF);
}

void Check(std::string_view text, Newlines newlines) {
    const std::string shown = hvn::sys::win::TerminalText(text, newlines);
    if (hvn::sys::win::NeedsTerminalEscape(text, newlines) != (shown != text)) Fail("NeedsTerminalEscape disagrees", text);
    if (hvn::sys::win::TerminalText(shown, newlines) != shown) Fail("escaping twice changes the text", text);
    const std::optional<std::vector<char32_t>> codes = CodePoints(shown);
    if (!codes) Fail("the escaped text is not well-formed UTF-8", text);
    // The newlines around the text are its writer's.
    size_t begin = 0;
    while (begin < codes->size() && (*codes)[begin] == '\n') ++begin;
    size_t end = codes->size();
    while (end > begin && (*codes)[end - 1] == '\n') --end;
    for (size_t i = begin; i < end; ++i) {
        if (Raw((*codes)[i], i > begin ? (*codes)[i - 1] : 0, newlines == Newlines::Kept)) {
            Fail("a control or format character is left raw", text);
        }
    }
    if (newlines == Newlines::Escaped) {
        std::vector<char> room(shown.size() + 1);
        const std::optional<size_t> into = hvn::sys::win::TerminalTextInto(text, room.data(), room.size());
        if (!into || std::string_view(room.data(), *into) != shown) Fail("TerminalTextInto writes another text", text);
        if (!shown.empty() && hvn::sys::win::TerminalTextInto(text, room.data(), shown.size() - 1)) {
            Fail("TerminalTextInto wrote past its room", text);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, Newlines::Escaped);
    Check(text, Newlines::Kept);
    return 0;
}
