#include "framework/font/font_face.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/embedded_files.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/regular_file.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

FontFace::FontFace() : m_buffer(hb_buffer_create()) {}

FontFace::~FontFace() {
    release();
    if (m_buffer) hb_buffer_destroy(m_buffer);
}

void FontFace::release() {
    if (m_hbFont) {
        hb_font_destroy(m_hbFont);
        m_hbFont = nullptr;
    }
    if (m_face) {
        FT_Done_Face(m_face);
        m_face = nullptr;
    }
    if (m_mapping) {
        ::munmap(m_mapping, m_mappingSize);
        m_mapping = nullptr;
        m_mappingSize = 0;
    }
}

bool FontFace::open(FT_Library library, const FilePath& path) {
    release();
    if (!library) return false;
    const Byte* bytes = nullptr;
    int64 size = 0;
    if (FileSystem::IsResource(path)) {
        const detail::EmbeddedFile* file = detail::FindEmbeddedFile(StringView(path).substr(1));
        if (!file) return false;
        bytes = file->data;
        size = file->size;
    } else {
        if (!map(path)) return false;
        bytes = static_cast<const Byte*>(m_mapping);
        size = static_cast<int64>(m_mappingSize);
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(size), 0, &face) != 0) {
        release();
        return false;
    }
    m_face = face;
    return true;
}

bool FontFace::map(const FilePath& path) {
    // FreeType's own open by path waits for a writer on a FIFO, for ever.
    const FileSystem::RegularFile file = FileSystem::OpenRegularFile(Unicode::ToUTF8(path).c_str());
    const auto refuse = [&path](const char* why) {
        Logger.write(LogKind::Warning, U"⚠️ Font file \"" + path + U"\" refused: " + Unicode::FromUTF8(why));
        return false;
    };
    if (file.fd < 0) {
        // A missing file is the usual case of an optional face: nothing to report.
        if (file.error == ENOENT || file.error == ENOTDIR) return false;
        return refuse(file.error == 0 ? "not a regular file" : std::strerror(file.error));
    }
    void* bytes = MAP_FAILED;
    int error = 0;
    if (file.size > 0 && file.size <= MaxFileBytes) {
        bytes = ::mmap(nullptr, static_cast<std::size_t>(file.size), PROT_READ, MAP_PRIVATE, file.fd, 0);
        error = errno;
    }
    ::close(file.fd);
    if (file.size == 0) return refuse("empty");
    if (file.size > MaxFileBytes) return refuse("larger than 256 MiB");
    if (bytes == MAP_FAILED) return refuse(std::strerror(error));
    m_mapping = bytes;
    m_mappingSize = static_cast<std::size_t>(file.size);
    return true;
}

void FontFace::setHbFont(hb_font_t* font) {
    if (m_hbFont) hb_font_destroy(m_hbFont);
    m_hbFont = font;
}

FontFace::Shaped FontFace::shape(StringView text) const {
    if (!m_hbFont || !m_buffer) return {};
    hb_buffer_reset(m_buffer);
    hb_buffer_add_utf32(m_buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(m_buffer);
    hb_shape(m_hbFont, m_buffer, nullptr, 0);
    Shaped shaped;
    shaped.infos = hb_buffer_get_glyph_infos(m_buffer, &shaped.count);
    return shaped;
}

} // namespace hvn
