#include "framework/audio/mf_reader_stream.hpp"

#include <algorithm>

#include "framework/core/ireader.hpp"

namespace hvn {

using namespace sys::mf;

MFReaderStream::~MFReaderStream() { Close(); }

HRESULT MFReaderStream::GetCapabilities(uint32* capabilities) {
    if (!capabilities) return E_POINTER;
    if (!m_reader.isOpen()) return E_HANDLE;
    *capabilities = MFBYTESTREAM_IS_READABLE | MFBYTESTREAM_IS_SEEKABLE;
    return S_OK;
}

HRESULT MFReaderStream::GetLength(uint64* length) {
    if (!length) return E_POINTER;
    *length = static_cast<uint64>(std::max<int64>(m_reader.size(), 0));
    return S_OK;
}

HRESULT MFReaderStream::GetCurrentPosition(uint64* position) {
    if (!position) return E_POINTER;
    std::lock_guard lock(m_positionLock);
    *position = static_cast<uint64>(m_position);
    return S_OK;
}

HRESULT MFReaderStream::SetCurrentPosition(uint64 position) {
    const uint64 size = static_cast<uint64>(std::max<int64>(m_reader.size(), 0));
    return Seek(msoBegin, static_cast<int64>(std::min(position, size)), 0, nullptr);
}

HRESULT MFReaderStream::IsEndOfStream(bool* endOfStream) {
    if (!endOfStream) return E_POINTER;
    std::lock_guard lock(m_positionLock);
    *endOfStream = m_position >= m_reader.size();
    return S_OK;
}

HRESULT MFReaderStream::Read(uint8* buffer, uint32 size, uint32* read) {
    if (!buffer || !read) return E_POINTER;
    if (!m_reader.isOpen()) return E_HANDLE;
    std::lock_guard lock(m_positionLock);
    int64 got = 0;
    if (m_reader.setPos(m_position)) got = std::max<int64>(m_reader.read(buffer, size), 0);
    m_position += got;
    *read = static_cast<uint32>(got);
    return S_OK;
}

HRESULT MFReaderStream::Seek(MFBYTESTREAM_SEEK_ORIGIN origin, int64 offset, uint32, uint64* newPosition) {
    std::lock_guard lock(m_positionLock);
    const int64 size = std::max<int64>(m_reader.size(), 0);
    int64 position = 0;
    switch (origin) {
    case msoBegin: position = std::clamp<int64>(offset, 0, size); break;
    case msoCurrent:
        // Added without overflow: an offset past either end stops there.
        position = offset < 0 ? (offset < -m_position ? 0 : m_position + offset)
                              : (offset > size - m_position ? size : m_position + offset);
        break;
    default: return E_INVALIDARG;
    }
    m_position = std::clamp<int64>(position, 0, size);
    if (newPosition) *newPosition = static_cast<uint64>(m_position);
    return S_OK;
}

HRESULT MFReaderStream::Close() {
    std::lock_guard lock(m_positionLock);
    if (m_reader.isOpen()) {
        m_reader.setPos(0);
        m_position = 0;
    }
    return S_OK;
}

} // namespace hvn
