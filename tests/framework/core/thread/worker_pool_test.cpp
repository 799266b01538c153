// Workers and their pools where the system gives fewer threads than asked: a stack the address
// space (RLIMIT_AS) cannot hold is a ThreadStartError naming the thread, a pool is as many as
// start, and where the ledger counts the address space a pool starts no worker past its room and
// returns with every worker's start charged.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/thread/worker_pool.hpp"
#include "framework/core/thread/worker_thread.hpp"
#include "sys/machine/process_memory.hpp"

namespace hvn {
namespace {

std::int64_t MappedNow() { return sys::machine::ReadStatm().size * sys::machine::PageBytes(); }

// RLIMIT_AS at what is mapped now and `more`, for the object's life.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(std::int64_t more) {
        ::getrlimit(RLIMIT_AS, &m_before);
        rlimit cap = m_before;
        cap.rlim_cur = static_cast<rlim_t>(MappedNow() + more);
        m_set = ::setrlimit(RLIMIT_AS, &cap) == 0;
    }
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &m_before); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A sanitizer's shadow maps as it goes: an address space cut to what is mapped fails anywhere.
TEST(WorkerPool, AThreadTheAddressSpaceCannotHoldIsAnErrorNamingIt) {
    std::atomic<int> ran{0};
    {
        const AddressSpaceCap cap(WorkerThread::DecodeStackBytes / 2);
        ASSERT_TRUE(cap.set());
        try {
            WorkerThread worker("the test's worker", "Test", WorkerThread::DecodeStackBytes, [&] { ++ran; });
            ADD_FAILURE() << "started";
        } catch (const ThreadStartError& error) {
            EXPECT_EQ(Unicode::ToUTF8(error.message()), "the test's worker could not start: Cannot allocate memory");
        }
        try {
            (void)StartWorkers(4, "the test's pool", "Test", [&] { ++ran; });
            ADD_FAILURE() << "started";
        } catch (const ThreadStartError& error) {
            EXPECT_EQ(Unicode::ToUTF8(error.message()), "the test's pool could not start: Cannot allocate memory");
        }
    }
    EXPECT_EQ(ran, 0);
}

// Room for about two stacks: the pool is the workers that started, each of which did the work.
TEST(WorkerPool, APoolIsTheWorkersThatStart) {
    std::atomic<int> ran{0};
    std::size_t started = 0;
    {
        const AddressSpaceCap cap(WorkerThread::DecodeStackBytes * 5 / 2);
        ASSERT_TRUE(cap.set());
        std::vector<WorkerThread> pool = StartWorkers(8, "the test's pool", "Test", [&] { ++ran; });
        started = pool.size();
    }
    EXPECT_GE(started, 1u);
    EXPECT_LT(started, 8u);
    EXPECT_EQ(ran, static_cast<int>(started));
}
#endif

// A ledger that counts the address space and has less room than a worker maps starts the first
// worker only; one that does not count it starts them all.
TEST(WorkerPool, WhereTheLedgerCountsTheAddressSpaceNoWorkerStartsPastItsRoom) {
    for (const bool counted : {false, true}) {
        SCOPED_TRACE(counted);
        const std::int64_t limit = std::int64_t{512} << 10; // below one stack
        MemoryLedger ledger(limit);
        if (counted) ledger.watchAddressSpace(limit + MappedNotResidentBytes(), &MappedNotResidentBytes);
        std::atomic<int> ran{0};
        std::size_t started = 0;
        {
            std::vector<WorkerThread> pool = StartWorkers(4, "the test's pool", "Test", [&] { ++ran; }, ledger);
            started = pool.size();
        }
        EXPECT_EQ(started, counted ? 1u : 4u);
        EXPECT_EQ(ran, static_cast<int>(started));
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A sanitizer's run-time maps for a thread as it runs (its fake stacks, its own records).
// When the pool's start returns, what every worker's start mapped (the last one's stack and arena
// too) is in the ledger: a read of the address space then, with the workers at their work, finds
// nothing more to charge.
TEST(WorkerPool, ReturnsWithTheLastWorkersStackCharged) {
    MemoryLedger ledger(std::int64_t{1} << 40); // room for every worker
    ledger.watchAddressSpace(ledger.limit() + MappedNotResidentBytes(), &MappedNotResidentBytes);
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::vector<WorkerThread> pool = StartWorkers(3, "the test's pool", "Test", [&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done; });
    }, ledger);
    // The workers are let go before the pool joins them, whatever the test finds.
    const struct LetGo {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& done;
        ~LetGo() {
            {
                const std::lock_guard lock(mutex);
                done = true;
            }
            changed.notify_all();
        }
    } letGo{mutex, changed, done};
    const std::int64_t charged = ledger.mappedUnseen();
    ledger.checkResident();
    const std::int64_t unchargedAtReturn = ledger.mappedUnseen() - charged;
    constexpr auto stack = static_cast<std::int64_t>(WorkerThread::DecodeStackBytes);
    ASSERT_EQ(pool.size(), 3u);
    EXPECT_GE(charged, 3 * stack / 2) << "the stacks, less the little of each the start touched";
    EXPECT_LT(unchargedAtReturn, stack / 2);
}
#endif

} // namespace
} // namespace hvn
