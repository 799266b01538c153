/*
 * Each wait puts a Waiter on its own stack and lists it with every event it watches. Set marks the
 * event signalled and wakes all listed waiters, which then compete to clear the flag; the losers
 * sleep again until their deadline.
 */
#include "sys/dsound/event.hpp"

#include <algorithm>
#include <chrono>

namespace hvn::sys::dsound {

// A wait in progress: the events it waits on wake it through here. Lock order: an event's mutex,
// then the waiter's.
struct Event::Waiter {
    std::mutex mutex;
    std::condition_variable wake;
    bool woken = false;
};

void Event::Set() {
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    m_sets.fetch_add(1, std::memory_order_release);
    // Waking under the event's mutex keeps each waiter alive: a wait must take that mutex to
    // unlist itself before it returns.
    for (Waiter* waiter : m_waiters) {
        std::lock_guard waiterLock(waiter->mutex);
        waiter->woken = true;
        waiter->wake.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

uint32_t WaitForEvents(Event* const* events, uint32_t count, uint32_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Event::Waiter waiter;
    auto take = [&]() -> int64_t {
        for (uint32_t i = 0; i < count; ++i) {
            std::lock_guard lock(events[i]->m_mutex);
            if (events[i]->m_signalled) {
                events[i]->m_signalled = false;
                return i;
            }
        }
        return -1;
    };
    // Listed before the first check, so a Set that falls between the check and the sleep still
    // wakes this wait.
    for (uint32_t i = 0; i < count; ++i) {
        std::lock_guard lock(events[i]->m_mutex);
        events[i]->m_waiters.push_back(&waiter);
    }
    int64_t taken = take();
    while (taken < 0) {
        std::unique_lock lock(waiter.mutex);
        // The deadline is fixed at entry, so lost races do not extend the wait.
        if (!waiter.wake.wait_until(lock, deadline, [&] { return waiter.woken; })) break;
        waiter.woken = false;
        lock.unlock();
        taken = take(); // another waiter may have taken the signal: wait again
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::lock_guard lock(events[i]->m_mutex);
        auto& waiters = events[i]->m_waiters;
        waiters.erase(std::find(waiters.begin(), waiters.end(), &waiter));
    }
    return taken < 0 ? WAIT_TIMEOUT : WAIT_OBJECT_0 + static_cast<uint32_t>(taken);
}

} // namespace hvn::sys::dsound
