#pragma once
// hvn::MFReaderStream: the media layer's byte stream over an hvn::IReader (borrowed: the reader
// must outlive the stream). Reads and moves of the reader happen under one lock, so the stream
// may be called from several threads. Asynchronous reads are served in order by a worker thread
// of the stream's own (start), which Close or the destructor stops.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "framework/core/base/types.hpp"
#include "framework/core/thread/worker_thread.hpp"
#include "sys/mf/mf.hpp"

namespace hvn {

class IReader;

class MFReaderStream final : public sys::mf::IMFByteStream, public sys::mf::IMFAsyncCallback {
public:
    using HRESULT = sys::mf::HRESULT;

    explicit MFReaderStream(IReader& reader) : m_reader(reader) {}
    virtual ~MFReaderStream();

    // Starts the worker thread; false when it cannot be started.
    bool start();

    HRESULT GetCapabilities(uint32* capabilities) override;
    HRESULT GetLength(uint64* length) override;
    HRESULT SetLength(uint64) override { return sys::mf::E_NOTIMPL; }
    HRESULT GetCurrentPosition(uint64* position) override;
    // Cut to the reader's size.
    HRESULT SetCurrentPosition(uint64 position) override;
    HRESULT IsEndOfStream(bool* endOfStream) override;
    HRESULT Read(uint8* buffer, uint32 size, uint32* read) override;
    // Queues a read at the current position; the position moves when the worker serves it.
    HRESULT BeginRead(uint8* buffer, uint32 size, sys::mf::IMFAsyncCallback* callback,
                      std::shared_ptr<void> state) override;
    // E_FAIL when the result is not one of a served request (or was ended already).
    HRESULT EndRead(const std::shared_ptr<sys::mf::IMFAsyncResult>& result, uint32* read) override;
    HRESULT Write(const uint8*, uint32, uint32*) override { return sys::mf::E_NOTIMPL; }
    // The result is cut to [0, size].
    HRESULT Seek(sys::mf::MFBYTESTREAM_SEEK_ORIGIN origin, int64 offset, uint32 flags, uint64* newPosition) override;
    HRESULT Flush() override { return sys::mf::E_NOTIMPL; }
    // Drops every queued request, stops the worker and moves the reader back to 0 when it is open.
    HRESULT Close() override;

    // As a callback: serves the ReadRequest carried in the result's state.
    HRESULT GetParameters(uint32*, uint32*) override { return sys::mf::E_NOTIMPL; }
    HRESULT Invoke(const std::shared_ptr<sys::mf::IMFAsyncResult>& result) override;

    struct ReadRequest {
        std::shared_ptr<sys::mf::IMFAsyncResult> result;
        uint8* buffer = nullptr;
        uint32 size = 0;
        uint32 bytesRead = 0;
        int64 position = 0;
    };

private:
    void serve();
    // Moves the reader to position and reads; the stream's position ends after the bytes read.
    // The caller holds the position lock.
    uint32 readAt(int64 position, uint8* buffer, uint32 size);

    IReader& m_reader;
    std::mutex m_positionLock;
    int64 m_position = 0;

    std::mutex m_queueLock;
    std::condition_variable m_wake;
    bool m_signalled = false;
    bool m_stopping = false;
    std::deque<ReadRequest> m_pending;
    std::deque<ReadRequest> m_completed;
    WorkerThread m_worker;
};

} // namespace hvn
