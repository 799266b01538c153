#pragma once
// Positioned reads for the demuxer and the decoders: over a caller's byte stream, or over
// memory (the demuxer's fuzz target and tests).
#include <cstddef>
#include <cstdint>

#include "sys/mf/mf.hpp"

namespace hvn::sys::mf {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads up to count bytes at position; returns the count read (0 past the end or on error).
    virtual size_t readAt(uint64_t position, void* destination, size_t count) = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t size() const override { return m_size; }
    size_t readAt(uint64_t position, void* destination, size_t count) override;

private:
    const uint8_t* m_data;
    size_t m_size;
};

// Seek, then Read, on the stream; the length is taken once.
class StreamByteSource final : public ByteSource {
public:
    explicit StreamByteSource(IMFByteStream& stream);
    uint64_t size() const override { return m_size; }
    size_t readAt(uint64_t position, void* destination, size_t count) override;

private:
    IMFByteStream& m_stream;
    uint64_t m_size = 0;
};

} // namespace hvn::sys::mf
