#include "framework/platform/clipboard.hpp"

#include <string>

#include "framework/core/unicode.hpp"
#include "framework/media/image.hpp"
#include "sys/win/clipboard.hpp"

namespace hvn {

namespace win = sys::win;

void CClipboard::init() {
    detail::LogInitStarted(U"CClipboard");
    win::StartClipboardWatch();
    m_sequenceNumber = win::GetClipboardSequenceNumber();
    detail::LogInitialized(U"CClipboard");
}

bool CClipboard::hasChanged() {
    const uint32 now = win::GetClipboardSequenceNumber();
    const bool changed = now != m_sequenceNumber;
    m_sequenceNumber = now;
    return changed;
}

bool CClipboard::getText(String& text) {
    text.clear();
    std::string utf8;
    if (!win::GetClipboardText(utf8)) return false;
    // Another program's bytes: invalid sequences become U+FFFD; CR LF reads as LF.
    text = Unicode::FromUTF8(utf8);
    text.remove(U'\r');
    return !text.empty();
}

bool CClipboard::getImage(Image& image) {
    image = Image{};
    return false;
}

bool CClipboard::getFilePaths(Array<FilePath>& paths) {
    paths.clear();
    return false;
}

void CClipboard::setText(const String& text) {
    if (win::SetClipboardText(Unicode::ToUTF8(text))) m_sequenceNumber = win::GetClipboardSequenceNumber();
}

void CClipboard::setImage(const Image&) {}

void CClipboard::clear() {
    win::EmptyClipboard();
    m_sequenceNumber = win::GetClipboardSequenceNumber();
}

} // namespace hvn
