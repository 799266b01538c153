/*
 * Keeps the written bytes in one growing array with a position that each write moves on; both sit
 * in a record shared by copies of the writer.
 */
#include "framework/core/io/memory_writer.hpp"

#include <cstring>

namespace hvn {

struct MemoryWriter::MemoryWriterDetail {
    Array<Byte> bytes;
    int64 pos = 0;
};

MemoryWriter::MemoryWriter() : m_detail(std::make_shared<MemoryWriterDetail>()) {}

ByteArray MemoryWriter::takeByteArray() {
    ByteArray result;
    result.create(std::move(m_detail->bytes));
    // Reset by hand, since a moved-from array need not be empty. Copies of the writer see the
    // reset too.
    m_detail->bytes = {};
    m_detail->pos = 0;
    return result;
}

int64 MemoryWriter::size() const { return static_cast<int64>(m_detail->bytes.size()); }

int64 MemoryWriter::getPos() const { return m_detail->pos; }

bool MemoryWriter::setPos(int64 pos) {
    // The end itself is allowed, for appending. With 10 bytes held, setPos(4) and a 2-byte write
    // leave 6.
    if (pos < 0 || pos > size()) return false;
    m_detail->pos = pos;
    return true;
}

int64 MemoryWriter::write(const void* src, int64 size) {
    MemoryWriterDetail& d = *m_detail;
    if (d.pos < 0 || size <= 0 || !src) return 0;
    // resize drops what followed the written range and zero-fills any growth before the copy.
    d.bytes.resize(static_cast<size_t>(d.pos + size));
    std::memcpy(d.bytes.data() + d.pos, src, static_cast<size_t>(size));
    d.pos += size;
    return size;
}

} // namespace hvn
