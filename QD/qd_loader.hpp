#pragma once
// QD_LOADER: the one archive loader. A thread serves queued read requests in the order they were
// made, one every millisecond: it reads the entry's bytes into the request's buffer and inverts
// them. One lock (the archive lock) guards the registry of mounted archives, the request list and
// the thread's stop flag; the serving pass runs while holding it.
// Start and Stop are called from one thread (the application thread).
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "QD/qd_archive.hpp"
#include "framework/core/thread/worker_thread.hpp"

enum class QD_REQUEST_STATE : std::int32_t {
    Queued = 1,
    Reading = 2,
    Done = 4, // removed from the list in the same pass, so never seen by callers
};

struct QD_LOAD_REQUEST {
    std::int32_t id = 0;
    QD_REQUEST_STATE state = QD_REQUEST_STATE::Queued;
    std::uint8_t* destination = nullptr; // the caller's buffer, held in *slot
    QD_BUFFER* slot = nullptr;           // emptied when the read fails
    const QD_ARCHIVE_ENTRY* entry = nullptr;
    // Shared so that an Unmount while the request waits leaves its directory and path intact.
    std::shared_ptr<const QD_ARCHIVE> archive;
};

class QD_LOADER {
public:
    using ArchiveList = std::vector<std::shared_ptr<const QD_ARCHIVE>>;

    // Starts the loader thread (at raised priority where the system allows). Does nothing while
    // it runs; after Stop it starts a new one.
    static void Start();
    // Asks the thread to end and joins it; does nothing when none runs. Pending requests stay.
    static void Stop();
    // True for -1, for an id that was never issued and for a served request. While no thread
    // runs, each call on a pending id serves the oldest request itself, so pollers finish.
    static bool IsDone(std::int32_t id);
    // The thread body.
    static void Run(QD_LOADER* loader);

    // Queues a read of `entry` of `archive` into *slot (allocated when empty); returns the new
    // request, owned by the list. Caller holds the lock.
    static QD_LOAD_REQUEST* AddRequest(std::shared_ptr<const QD_ARCHIVE> archive,
                                       const QD_ARCHIVE_ENTRY* entry, QD_BUFFER* slot);

    // The archive lock.
    static std::mutex& Lock();
    // The mounted archives in mount order. Caller holds the lock.
    static ArchiveList& Archives();
    // Counts the changes of the registry (each archive mounted or unmounted): a name looked up
    // twice under one count was found, or not, in the same archive both times. Caller holds the
    // lock, also when calling ArchivesChanged, which Mount and Unmount call for each change.
    static std::uint64_t ArchivesVersion();
    static void ArchivesChanged();

    QD_LOADER(const QD_LOADER&) = delete;
    QD_LOADER& operator=(const QD_LOADER&) = delete;

private:
    QD_LOADER() = default;
    // Program exit: stops the thread; remaining archives and requests go with the lists.
    ~QD_LOADER();

    static QD_LOADER& Instance();
    // One serving pass over the head of the list. Caller holds the lock.
    void ServeOldest();
    void StopThread();
    std::int32_t NextId() noexcept;

    std::mutex m_lock;
    ArchiveList m_archives;
    std::deque<std::unique_ptr<QD_LOAD_REQUEST>> m_pending;
    hvn::WorkerThread m_thread;
    bool m_stop = false;
    bool m_acknowledged = false;
    bool m_threadServes = false; // a started thread has not been asked to stop
    std::int32_t m_lastId = 0;
    std::uint64_t m_archivesVersion = 0;
};
