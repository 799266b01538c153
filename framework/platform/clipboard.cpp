/*
 * Carries text, PNG images and file lists between the engine's types and the system clipboard,
 * with text and paths as UTF-8 on the system side. The readers empty their output first and return
 * false when nothing usable is found. All changes are tracked through one stored sequence number,
 * which the writers refresh after a successful write so that hasChanged does not report the
 * engine's own copy.
 */
#include "framework/platform/clipboard.hpp"

#include <string>

#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_format_png.hpp"
#include "sys/win/clipboard.hpp"
#include "sys/win/uri_list.hpp"

namespace hvn {

namespace win = sys::win;

void CClipboard::init() {
    detail::LogInitStarted(U"CClipboard");
    win::StartClipboardWatch();
    m_sequenceNumber = win::GetClipboardSequenceNumber();
    detail::LogInitialized(U"CClipboard");
}

// Reports a change once, since the new number is stored at once: going from 5 to 7 gives true,
// then false. Several changes between two calls count as one.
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
    // Lone CRs go too, so a text of nothing but CRs ends up empty and returns false.
    text.remove(U'\r');
    return !text.empty();
}

// Images go between X11 programs as PNG files, file lists as lists of file: URIs.
bool CClipboard::getImage(Image& image) {
    image = Image{};
    std::string png;
    if (!win::GetClipboardData("image/png", png)) return false;
    // Another program's bytes: the decoder refuses what is broken or above the image size limit.
    ReaderView reader(png.data(), png.size());
    image = ImageFormat_PNG{}.decode(reader);
    return !image.isEmpty();
}

bool CClipboard::getFilePaths(Array<FilePath>& paths) {
    paths.clear();
    std::string list;
    if (!win::GetClipboardData("text/uri-list", list)) return false;
    for (const std::string& path : win::FilePathsFromUriList(list)) paths.push_back(FileSystem::FullPath(Unicode::FromUTF8(path)));
    return !paths.empty();
}

void CClipboard::setText(const String& text) {
    if (win::SetClipboardText(Unicode::ToUTF8(text))) m_sequenceNumber = win::GetClipboardSequenceNumber();
}

void CClipboard::setImage(const Image& image) {
    if (image.isEmpty()) return;
    MemoryWriter writer;
    // An image that can't be encoded leaves the clipboard's present content in place.
    if (!ImageFormat_PNG{}.encode(image, writer)) return;
    const ByteArray png = writer.takeByteArray();
    std::string bytes(reinterpret_cast<const char*>(png.data()), static_cast<size_t>(png.size()));
    if (win::SetClipboardData("image/png", std::move(bytes))) m_sequenceNumber = win::GetClipboardSequenceNumber();
}

void CClipboard::clear() {
    win::EmptyClipboard();
    m_sequenceNumber = win::GetClipboardSequenceNumber();
}

} // namespace hvn
