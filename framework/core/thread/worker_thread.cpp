/*
 * Runs work on a pthread whose stack is mapped here above a guard page, and unmaps that stack once
 * the thread is joined. The constructor fills a heap-held State and passes its raw address to the
 * thread, so a WorkerThread can be moved while the thread goes on reading the same State. A null
 * m_state means there is nothing to join: never started, moved from, joined or detached. The stack
 * must outlive the thread, so destruction and move assignment go through join(), while detach()
 * gives the State up for good.
 */
#include "framework/core/thread/worker_thread.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/text/unicode.hpp"
#include "sys/win/message_box.hpp"

namespace hvn {

struct WorkerThread::State {
    std::function<void()> work;
    std::string name;
    void* mapping = MAP_FAILED;
    std::size_t mappingBytes = 0;
    std::size_t guardBytes = 0;
    pthread_t thread{};

    // Also runs when a start fails part way; MAP_FAILED then says there was no mapping to give
    // back.
    ~State() {
        if (mapping != MAP_FAILED) munmap(mapping, mappingBytes);
    }

    static void* Run(void* self) {
        State& state = *static_cast<State*>(self);
        pthread_setname_np(pthread_self(), state.name.c_str());
        state.work();
        return nullptr;
    }
};

namespace {

std::size_t PageBytes() noexcept {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

[[noreturn]] void ThrowNotStarted(std::string_view what, int error) {
    // What tells the user must not need threads of its own.
    sys::win::ShowBoxesWithoutThreads();
    throw ThreadStartError(Unicode::FromUTF8(std::string(what) + " could not start: " + std::strerror(error)));
}

} // namespace

WorkerThread::WorkerThread(std::string_view what, const char* name, std::size_t stackBytes,
                           std::function<void()> work) {
    auto state = std::make_unique<State>();
    state->work = std::move(work);
    // Linux refuses a thread name longer than 15 bytes and its terminator, so a long one is cut
    // rather than lost.
    state->name = std::string(name).substr(0, 15);
    const std::size_t page = PageBytes();
    // Rounds up to whole pages: with 4096-byte pages, 1,000,000 bytes become 245 pages (1,003,520
    // bytes), and the guard page brings the mapping to 1,007,616.
    const std::size_t stack = (std::max(stackBytes, static_cast<std::size_t>(PTHREAD_STACK_MIN)) + page - 1) / page * page;
    state->guardBytes = page;
    state->mappingBytes = stack + page;
    state->mapping = mmap(nullptr, state->mappingBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (state->mapping == MAP_FAILED) ThrowNotStarted(what, errno);
    // A stack of ours gets no guard from the system: an overflow faults here instead of writing
    // into whatever lies below.
    if (mprotect(state->mapping, page, PROT_NONE) != 0) ThrowNotStarted(what, errno);
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0) ThrowNotStarted(what, error);
    int error = pthread_attr_setstack(&attributes, static_cast<char*>(state->mapping) + page, stack);
    // The pthread calls return their error instead of setting errno. Until m_state takes it over,
    // the local State owns the mapping, so a failed start unmaps it as the exception leaves.
    if (error == 0) error = pthread_create(&state->thread, &attributes, &State::Run, state.get());
    pthread_attr_destroy(&attributes);
    if (error != 0) ThrowNotStarted(what, error);
    m_state = std::move(state);
}

WorkerThread::WorkerThread() noexcept = default;

bool WorkerThread::RaiseDefaultStack(std::size_t bytes) noexcept {
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0) return false;
    std::size_t current = 0;
    bool ok = pthread_attr_getstacksize(&attributes, &current) == 0;
    // A default that is already large enough is left alone and counts as success; it is never
    // lowered.
    if (ok && current < bytes) {
        ok = pthread_attr_setstacksize(&attributes, bytes) == 0 && pthread_setattr_default_np(&attributes) == 0;
    }
    pthread_attr_destroy(&attributes);
    return ok;
}

WorkerThread::~WorkerThread() { join(); }

WorkerThread::WorkerThread(WorkerThread&& other) noexcept
    : m_state(std::move(other.m_state)), m_stackTouched(other.m_stackTouched) {}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        // Waits for the thread held so far: replacing its State while it runs would unmap the
        // stack under it.
        join();
        m_state = std::move(other.m_state);
        m_stackTouched = other.m_stackTouched;
    }
    return *this;
}

void WorkerThread::detach() noexcept {
    if (!m_state) return;
    pthread_detach(m_state->thread);
    // The thread still runs on the stack and reads the work: both are the process's now.
    (void)m_state.release();
}

void WorkerThread::join() noexcept {
    if (!m_state) return;
    // A thread cannot wait for itself, nor let go of the stack it runs on.
    if (pthread_equal(m_state->thread, pthread_self())) {
        detach();
        return;
    }
    pthread_join(m_state->thread, nullptr);
    // The lowest page the thread made resident is as deep as its stack went.
    const std::size_t page = PageBytes();
    const std::size_t pages = (m_state->mappingBytes - m_state->guardBytes) / page;
    char* const bottom = static_cast<char*>(m_state->mapping) + m_state->guardBytes;
    // Measured after the thread has ended and before reset() unmaps the stack. The scan goes up
    // from the lowest page: with 256 pages of 4096 bytes and the first resident one at index 250,
    // 6 pages or 24,576 bytes were touched.
    std::vector<unsigned char> resident(pages);
    m_stackTouched = 0;
    if (mincore(bottom, pages * page, resident.data()) == 0) {
        for (std::size_t i = 0; i < pages; ++i) {
            if (resident[i] & 1) {
                m_stackTouched = (pages - i) * page;
                break;
            }
        }
    }
    m_state.reset();
}

} // namespace hvn
