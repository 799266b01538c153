#pragma once
// hvn::MFReaderStream: the media layer's byte stream over an hvn::IReader (borrowed: the reader
// must outlive the stream). Reads and moves of the reader happen under one lock, so the stream
// may be called from several threads.
#include <mutex>

#include "framework/core/types.hpp"
#include "sys/mf/mf.hpp"

namespace hvn {

class IReader;

class MFReaderStream final : public sys::mf::IMFByteStream {
public:
    using HRESULT = sys::mf::HRESULT;

    explicit MFReaderStream(IReader& reader) : m_reader(reader) {}
    virtual ~MFReaderStream();

    HRESULT GetCapabilities(uint32* capabilities) override;
    HRESULT GetLength(uint64* length) override;
    HRESULT SetLength(uint64) override { return sys::mf::E_NOTIMPL; }
    HRESULT GetCurrentPosition(uint64* position) override;
    // Cut to the reader's size.
    HRESULT SetCurrentPosition(uint64 position) override;
    HRESULT IsEndOfStream(bool* endOfStream) override;
    HRESULT Read(uint8* buffer, uint32 size, uint32* read) override;
    HRESULT Write(const uint8*, uint32, uint32*) override { return sys::mf::E_NOTIMPL; }
    // The result is cut to [0, size].
    HRESULT Seek(sys::mf::MFBYTESTREAM_SEEK_ORIGIN origin, int64 offset, uint32 flags, uint64* newPosition) override;
    HRESULT Flush() override { return sys::mf::E_NOTIMPL; }
    // Moves the reader back to 0 when it is open.
    HRESULT Close() override;

private:
    IReader& m_reader;
    std::mutex m_positionLock;
    int64 m_position = 0;
};

} // namespace hvn
