/*
 * Lets the media layer read an IReader as a byte stream, directly or asynchronously. BeginRead
 * queues a request with the position it starts from; the worker in serve reads it, moves it to the
 * completed list and invokes the callback, and EndRead then collects the byte count. One lock
 * guards the queues and the wake flags, the other the position and the reader's moves. The two are
 * never held together, so neither order can deadlock.
 */
#include "framework/audio/mf_reader_stream.hpp"

#include <algorithm>
#include <system_error>

#include "framework/core/io/ireader.hpp"

namespace hvn {

using namespace sys::mf;

MFReaderStream::~MFReaderStream() { Close(); }

bool MFReaderStream::start() {
    try {
        // The decoder runs on it.
        m_worker = WorkerThread("the media reader thread", "MediaReader", WorkerThread::ProgramStackBytes, [this] { serve(); });
        return true;
    } catch (const ThreadStartError&) {
        return false;
    }
}

void MFReaderStream::serve() {
    std::unique_lock lock(m_queueLock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_signalled; });
        m_signalled = false;
        // Only a stop ends the thread: a wake-up that finds the queue already served (two
        // signals, one pass) waits again.
        if (m_stopping) return;
        while (!m_pending.empty()) {
            // Taken out of the queue before the lock is let go, so a Close during the read can
            // clear the queue without touching this request.
            ReadRequest request = std::move(m_pending.front());
            m_pending.pop_front();
            if (!m_reader.isOpen()) break; // the request's result goes with it, untold
            lock.unlock();
            {
                std::lock_guard positionLock(m_positionLock);
                request.bytesRead = readAt(request.position, request.buffer, request.size);
            }
            // Kept apart because the request is moved away. It must be in the completed list
            // before the callback runs, and the queue lock must be free, since the callback may
            // call EndRead, which takes that lock and searches the list.
            const auto result = request.result;
            lock.lock();
            m_completed.push_back(std::move(request));
            lock.unlock();
            MFInvokeCallback(result);
            lock.lock();
            // Catches a stop that came during the read or the callback, while the lock was free.
            if (m_stopping) return;
        }
    }
}

uint32 MFReaderStream::readAt(int64 position, uint8* buffer, uint32 size) {
    // A failed move or a negative read count becomes 0 bytes, so the position never steps back
    // from the requested place.
    int64 got = 0;
    if (m_reader.setPos(position)) got = std::max<int64>(m_reader.read(buffer, size), 0);
    m_position = position + got;
    return static_cast<uint32>(got);
}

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
    // Limited while still unsigned, so a huge position cannot turn negative in the cast. Seek
    // takes the position lock itself, so it must not be held here.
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
    *read = readAt(m_position, buffer, size);
    return S_OK;
}

HRESULT MFReaderStream::BeginRead(uint8* buffer, uint32 size, IMFAsyncCallback* callback, std::shared_ptr<void> state) {
    if (!buffer || !callback) return E_POINTER;
    std::shared_ptr<IMFAsyncResult> result;
    if (const HRESULT hr = MFCreateAsyncResult(nullptr, callback, std::move(state), &result); FAILED(hr)) return hr;
    int64 position;
    {
        std::lock_guard lock(m_positionLock);
        position = m_position;
    }
    std::lock_guard lock(m_queueLock);
    // The buffer has to stay valid until the worker has filled it. Requests queued before an
    // earlier one is served carry the same starting position.
    m_pending.push_back({std::move(result), buffer, size, 0, position});
    m_signalled = true;
    m_wake.notify_one();
    return S_OK;
}

HRESULT MFReaderStream::EndRead(const std::shared_ptr<IMFAsyncResult>& result, uint32* read) {
    if (!result || !read) return E_POINTER;
    std::lock_guard lock(m_queueLock);
    for (auto it = m_completed.begin(); it != m_completed.end(); ++it) {
        // Matched by identity: the caller must pass the very result object its callback received.
        if (it->result == result) {
            *read = it->bytesRead;
            m_completed.erase(it);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT MFReaderStream::Invoke(const std::shared_ptr<IMFAsyncResult>& result) {
    std::shared_ptr<void> state;
    if (!result || FAILED(result->GetState(&state)) || !state) return E_POINTER;
    // The state must point to a ReadRequest, as the cast cannot check it. The read starts at the
    // stream's current position, not at the one in the request.
    auto& request = *static_cast<ReadRequest*>(state.get());
    uint32 read = 0;
    const HRESULT hr = Read(request.buffer, request.size, &read);
    request.bytesRead = read;
    request.result->SetStatus(hr);
    return MFInvokeCallback(request.result);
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
    {
        std::lock_guard lock(m_queueLock);
        m_pending.clear();
        m_completed.clear();
        m_stopping = true;
        // The worker's wait looks only at this flag, so m_stopping alone would not wake it.
        m_signalled = true;
        m_wake.notify_one();
    }
    // Joined with the queue lock released, because the worker needs it to see the stop. The rewind
    // comes after, so a read still being served cannot move the reader again.
    m_worker.join(); // from the worker itself, it lets the thread go instead
    std::lock_guard lock(m_positionLock);
    if (m_reader.isOpen()) {
        m_reader.setPos(0);
        m_position = 0;
    }
    return S_OK;
}

} // namespace hvn
