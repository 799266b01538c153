#pragma once
// Auto-reset events for the buffers' position notifications, and a wait for the first of
// several, shaped after the kernel's event objects and WaitForMultipleObjects (wait-any).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace hvn::sys::dsound {

inline constexpr uint32_t WAIT_OBJECT_0 = 0;
inline constexpr uint32_t WAIT_TIMEOUT = 258;

class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // No waiter may be inside WaitForEvents on this event.
    ~Event() = default;

    // Signals the event: one waiter (present or next) takes it and the event resets.
    void Set();
    void Reset();
    // How many times Set has been called: lets a poller tell how many signals were sent.
    uint64_t SetCount() const noexcept { return m_sets.load(std::memory_order_acquire); }

private:
    friend uint32_t WaitForEvents(Event* const* events, uint32_t count, uint32_t timeoutMs);
    struct Waiter;

    std::mutex m_mutex;
    bool m_signalled = false;
    std::vector<Waiter*> m_waiters;
    std::atomic<uint64_t> m_sets{0};
};

// Waits until one of the events is signalled and takes that signal (the lowest index first):
// WAIT_OBJECT_0 + its index, or WAIT_TIMEOUT after timeoutMs milliseconds.
uint32_t WaitForEvents(Event* const* events, uint32_t count, uint32_t timeoutMs);

} // namespace hvn::sys::dsound
