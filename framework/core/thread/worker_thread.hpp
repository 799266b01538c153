#pragma once
// hvn::WorkerThread: a joinable thread whose stack is sized for its work and mapped by us, so
// that a pool of them takes the address space it needs and no more (a default stack is 8 MiB of
// address space, which RLIMIT_AS counts), a stack limit (ulimit -s, which glibc's default stack
// follows) does not shrink it, and a thread the system will not give is an error that names what
// could not start instead of an end at std::terminate. Every thread of the engine's and the
// player's own starts through it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "framework/core/base/error.hpp"

namespace hvn {

// A thread could not be had: a pids cgroup's pids.max or TasksMax, RLIMIT_NPROC, or the address
// space RLIMIT_AS leaves for its stack. The message names the thread and the system's reason.
class ThreadStartError : public Error {
public:
    using Error::Error;
};

class WorkerThread {
public:
    // Enough for the decoders a worker runs (libpng, libjpeg, giflib, libwebp, libvorbis, the
    // framework's own readers): each measured at 8 to 20 KiB on large pictures of noise and a
    // stereo stream at the highest quality, under a quarter of it as the tests hold it
    // (image_decode_stack_test, audio_decode_stack_test); a sanitizer's frames are larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr std::size_t DecodeStackBytes = std::size_t{4} << 20;
#else
    static constexpr std::size_t DecodeStackBytes = std::size_t{1} << 20;
#endif
    // The program's own thread and the application thread, which run the game: what glibc's
    // default stack is where RLIMIT_STACK is the usual 8 MiB, which the engine's readers and the
    // script host were written for.
    static constexpr std::size_t ProgramStackBytes = std::size_t{8} << 20;
    // A thread that watches or serves (the end watch, the audio fade, the log's file writer): it
    // formats lines and writes files, no deeper than a decoder.
    static constexpr std::size_t HelperStackBytes = DecodeStackBytes;

    WorkerThread() noexcept;
    // Runs `work` on a new thread named `name` (the first 15 bytes) with `stackBytes` of stack
    // (rounded up to whole pages) above a guard page. Throws ThreadStartError, "<what> could not
    // start: <reason>", when no thread or stack is to be had; `work` is then not run.
    WorkerThread(std::string_view what, const char* name, std::size_t stackBytes, std::function<void()> work);
    // Joins.
    ~WorkerThread();
    WorkerThread(WorkerThread&& other) noexcept;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    bool joinable() const noexcept { return m_state != nullptr; }
    // Waits for the work to return and lets the stack go; called on the thread itself, detaches.
    void join() noexcept;
    // Lets the thread run on unjoined, for an end of the process that does not wait for it: its
    // stack stays mapped to the process's end.
    void detach() noexcept;
    // Threads the libraries start (SDL's, the GL driver's, GLib's) take glibc's default stack,
    // which follows RLIMIT_STACK: from now on that default is at least `bytes`. False when glibc
    // refuses it.
    static bool RaiseDefaultStack(std::size_t bytes) noexcept;

    // After join(): the most of its stack the thread touched, from its top (its resident pages;
    // the thread's own block, kept at the top, included). For the tests that show a stack is enough.
    std::size_t stackTouched() const noexcept { return m_stackTouched; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::size_t m_stackTouched = 0;
};

} // namespace hvn
