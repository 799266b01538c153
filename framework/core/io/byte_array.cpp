/*
 * Lets bytes in memory be read like a file, either owned and shared between copies (ByteArray) or
 * borrowed from the caller (ReaderView). Both pass their reads, moves and lookaheads to a
 * MemoryReadState, which holds pointer, size and position.
 */
#include "framework/core/io/byte_array.hpp"

#include <cstring>

namespace hvn {

// state points into bytes, so whatever replaces the bytes must set state again, as create() does.
struct ByteArray::ByteArrayDetail {
    Array<Byte> bytes;
    detail::MemoryReadState state;
};

ByteArray::ByteArray() : m_detail(std::make_shared<ByteArrayDetail>()) {}

bool ByteArray::create(Array<Byte>&& bytes) {
    m_detail->bytes = std::move(bytes);
    // The pointer is set to null for an empty array, because isOpen() tests nothing else.
    m_detail->state = {m_detail->bytes.empty() ? nullptr : m_detail->bytes.data(),
                       static_cast<int64>(m_detail->bytes.size()), 0};
    return true;
}

bool ByteArray::create(const void* data, size_t size) {
    Array<Byte> bytes(size);
    // memcpy must not be given a null pointer even for 0 bytes, so data may be null when size is
    // 0.
    if (size != 0) std::memcpy(bytes.data(), data, size);
    return create(std::move(bytes));
}

const Byte* ByteArray::data() const noexcept { return m_detail->state.data; }
bool ByteArray::isOpen() const { return m_detail->state.data != nullptr; }
int64 ByteArray::size() const { return m_detail->state.size; }
int64 ByteArray::getPos() const { return m_detail->state.pos; }
bool ByteArray::setPos(int64 pos) { return m_detail->state.setPos(pos); }
int64 ByteArray::skip(int64 offset) { return m_detail->state.skip(offset); }
int64 ByteArray::read(void* dst, int64 pos, int64 size) { return m_detail->state.read(dst, pos, size); }
int64 ByteArray::read(void* dst, int64 size) { return m_detail->state.read(dst, m_detail->state.pos, size); }
int64 ByteArray::lookahead(void* dst, int64 pos, int64 size) const { return m_detail->state.copy(dst, pos, size); }
int64 ByteArray::lookahead(void* dst, int64 size) const {
    return m_detail->state.copy(dst, m_detail->state.pos, size);
}

ReaderView::ReaderView(const void* data, size_t size) noexcept
    : m_state{static_cast<const Byte*>(data), data ? static_cast<int64>(size) : 0, 0} {}

// Starts at position 0 wherever the reader stands. A size of 0 or less skips the read and gives a
// ByteArray that is not open.
ByteArray IReader::readAll() {
    const int64 total = size();
    Array<Byte> bytes(static_cast<size_t>(total > 0 ? total : 0));
    const int64 got = bytes.empty() ? 0 : read(bytes.data(), 0, total);
    // A source that delivers less than its size promised keeps only what arrived.
    bytes.resize(static_cast<size_t>(got > 0 ? got : 0));
    ByteArray result;
    result.create(std::move(bytes));
    return result;
}

} // namespace hvn
