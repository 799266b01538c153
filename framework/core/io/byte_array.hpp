#pragma once
// hvn::ByteArray: a reader over bytes held in memory. Copies share the bytes and the position.
#include <memory>

#include "framework/core/base/array.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/core/io/memory_read.hpp"

namespace hvn {

class ByteArray : public IReader {
public:
    // Empty: no bytes, not open.
    ByteArray();

    // Replace the bytes (moved in, or copied) and rewind; always true.
    bool create(Array<Byte>&& bytes);
    bool create(const void* data, size_t size);

    // The first byte; null when there are none (so zero bytes count as not open).
    const Byte* data() const noexcept;

    bool isOpen() const override;
    int64 size() const override;
    int64 getPos() const override;
    bool setPos(int64 pos) override;
    int64 skip(int64 offset) override;
    int64 read(void* dst, int64 pos, int64 size) override;
    int64 read(void* dst, int64 size) override;
    bool supportsLookahead() const override { return true; }
    int64 lookahead(void* dst, int64 pos, int64 size) const override;
    int64 lookahead(void* dst, int64 size) const override;

private:
    struct ByteArrayDetail;
    std::shared_ptr<ByteArrayDetail> m_detail;
};

// A reader over a caller's memory block, which must outlive it.
class ReaderView : public IReader {
public:
    ReaderView() noexcept = default;
    ReaderView(const void* data, size_t size) noexcept;

    bool isOpen() const override { return m_state.data != nullptr; }
    int64 size() const override { return m_state.size; }
    int64 getPos() const override { return m_state.pos; }
    bool setPos(int64 pos) override { return m_state.setPos(pos); }
    int64 skip(int64 offset) override { return m_state.skip(offset); }
    int64 read(void* dst, int64 pos, int64 size) override { return m_state.read(dst, pos, size); }
    int64 read(void* dst, int64 size) override { return m_state.read(dst, m_state.pos, size); }
    bool supportsLookahead() const override { return true; }
    int64 lookahead(void* dst, int64 pos, int64 size) const override { return m_state.copy(dst, pos, size); }
    int64 lookahead(void* dst, int64 size) const override { return m_state.copy(dst, m_state.pos, size); }

private:
    detail::MemoryReadState m_state;
};

} // namespace hvn
