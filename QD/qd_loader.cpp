/*
 * Reads queued archive entries into callers' buffers, on one background thread or, when none is
 * serving, inside the callers' own polls. AddRequest appends to the list, ServeOldest handles the
 * front request and drops it, and IsDone takes an id that is no longer listed as finished. All
 * state sits in one instance behind one lock. The file read happens with that lock held, so
 * polling and queuing wait while it runs.
 */
#include "QD/qd_loader.hpp"

#include <chrono>
#include <limits>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_file_reader.hpp"

namespace {

constexpr auto kServiceInterval = std::chrono::milliseconds(1);

// Best effort: an unprivileged process may not lower its nice value, and that is fine.
void RaiseThisThreadPriority() noexcept {
    const auto tid = static_cast<id_t>(::gettid());
    // getpriority can return -1 as a valid nice value, so only errno, cleared beforehand, tells a
    // failure apart.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0) (void)::setpriority(PRIO_PROCESS, tid, nice - 1);
}

// Reads and inverts the request's entry. A failed read empties the caller's slot, so a waiting
// caller is released with no bytes instead of garbage.
void Serve(QD_LOAD_REQUEST& request) {
    request.state = QD_REQUEST_STATE::Reading;
    const QD_ARCHIVE_ENTRY& entry = *request.entry;
    QD_FILE_READER file;
    if (file.Open(request.archive->Path().c_str()) &&
        file.ReadAt(entry.offset, request.destination, entry.size)) {
        QD_InvertBytes(request.destination, entry.size);
    } else {
        QD_LogArchive(hvn::LogKind::Error, "archive entry could not be read",
                      request.archive->Path());
        // This frees the buffer destination points to, so that pointer is cleared as well. The
        // state still becomes Done, so a failed request leaves the list and is not retried.
        request.slot->reset();
        request.destination = nullptr;
    }
    request.state = QD_REQUEST_STATE::Done;
}

} // namespace

QD_LOADER& QD_LOADER::Instance() {
    static QD_LOADER loader;
    return loader;
}

QD_LOADER::~QD_LOADER() {
    StopThread();
}

std::mutex& QD_LOADER::Lock() {
    return Instance().m_lock;
}

QD_LOADER::ArchiveList& QD_LOADER::Archives() {
    return Instance().m_archives;
}

std::uint64_t QD_LOADER::ArchivesVersion() {
    return Instance().m_archivesVersion;
}

void QD_LOADER::ArchivesChanged() {
    ++Instance().m_archivesVersion;
}

// Ids are always positive, which leaves -1 free for IsDone to answer at once. The counter has no
// guard of its own and relies on the lock AddRequest's caller holds.
std::int32_t QD_LOADER::NextId() noexcept {
    // Ids count from 1; after the largest int32 they start over rather than overflow.
    m_lastId = m_lastId == std::numeric_limits<std::int32_t>::max() ? 1 : m_lastId + 1;
    return m_lastId;
}

QD_LOAD_REQUEST* QD_LOADER::AddRequest(std::shared_ptr<const QD_ARCHIVE> archive,
                                       const QD_ARCHIVE_ENTRY* entry, QD_BUFFER* slot) {
    QD_LOADER& loader = Instance();
    // A slot that is already filled is used as it is, so its buffer must hold at least entry->size
    // bytes. Slot, buffer and entry must stay valid until the request is served, because Serve
    // works through these raw pointers.
    if (!*slot) *slot = std::make_unique_for_overwrite<std::uint8_t[]>(entry->size);
    auto request = std::make_unique<QD_LOAD_REQUEST>();
    request->id = loader.NextId();
    request->state = QD_REQUEST_STATE::Queued;
    request->destination = slot->get();
    request->slot = slot;
    request->entry = entry;
    request->archive = std::move(archive);
    loader.m_pending.push_back(std::move(request));
    // The request is a separate heap object, so its address survives changes to the deque, but
    // serving destroys it; keep the id, not the pointer, once the lock is released.
    return loader.m_pending.back().get();
}

void QD_LOADER::ServeOldest() {
    if (m_pending.empty()) return;
    QD_LOAD_REQUEST& oldest = *m_pending.front();
    if (oldest.state == QD_REQUEST_STATE::Queued || oldest.state == QD_REQUEST_STATE::Reading) {
        Serve(oldest);
    }
    std::erase_if(m_pending, [](const auto& request) {
        return request->state == QD_REQUEST_STATE::Done;
    });
}

bool QD_LOADER::IsDone(std::int32_t id) {
    if (id == -1) return true;
    QD_LOADER& loader = Instance();
    std::lock_guard lock(loader.m_lock);
    const auto isPending = [&loader, id] {
        for (const auto& request : loader.m_pending) {
            if (request->id == id) return true;
        }
        return false;
    };
    if (!isPending()) return true;
    if (loader.m_threadServes) return false;
    // No thread serves the list: the poller drives it, oldest first, one request per poll.
    loader.ServeOldest();
    // With ids 5, 6 and 7 queued and no thread, successive polls of 7 return false, false and
    // true.
    return !isPending();
}

void QD_LOADER::Start() {
    QD_LOADER& loader = Instance();
    std::lock_guard lock(loader.m_lock);
    if (loader.m_thread.joinable()) return;
    loader.m_stop = false;
    loader.m_acknowledged = false;
    try {
        // The lock is still held here, so the new thread waits at the top of Run until Start has
        // set m_threadServes and returned.
        loader.m_thread = hvn::WorkerThread("the archive loader thread", "ArchiveLoader", hvn::WorkerThread::ProgramStackBytes, [&loader] {
            RaiseThisThreadPriority();
            Run(&loader);
        });
        loader.m_threadServes = true;
    } catch (const hvn::ThreadStartError&) {
        // Without it each poll of a request serves it (IsDone): the files are read in their turn.
        QD_LogArchive(hvn::LogKind::Warning, "archive loader thread could not start; files are read in their turn");
    }
}

void QD_LOADER::Stop() {
    Instance().StopThread();
}

void QD_LOADER::StopThread() {
    {
        std::lock_guard lock(m_lock);
        if (!m_thread.joinable()) return;
        m_stop = true;
        m_acknowledged = false;
        // From here on polls serve requests themselves, even before the thread has ended; the lock
        // keeps the two from serving at once.
        m_threadServes = false;
    }
    // The lock is dropped between checks because Run needs it to see m_stop and to acknowledge.
    // Joining while holding it would deadlock.
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            if (m_acknowledged) break;
        }
        std::this_thread::sleep_for(kServiceInterval);
    }
    m_thread.join();
}

void QD_LOADER::Run(QD_LOADER* loader) {
    std::unique_lock lock(loader->m_lock);
    while (!loader->m_stop) {
        // Sleeping without the lock gives other threads their chance to queue and poll.
        lock.unlock();
        std::this_thread::sleep_for(kServiceInterval);
        lock.lock();
        // Stop may have been requested during the sleep; checking again avoids starting one more
        // read.
        if (loader->m_stop) break;
        loader->ServeOldest();
    }
    loader->m_acknowledged = true;
}
