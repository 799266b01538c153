#pragma once
// A detached thread of the sys layers' own (the log's file writer, the wait for an opener) on a
// stack of the caller's size, not RLIMIT_STACK's (ulimit -s, which glibc's default stack follows):
// the sys layers' stand-in for hvn::WorkerThread, which lives above them.
#include <cstddef>
#include <functional>

namespace hvn::sys::win {

// Runs fn on a new detached thread named `name` (the first 15 bytes) with stackBytes of stack.
// False, fn not run, when the system gives no thread or stack (its errno in `error`, if given).
bool StartDetachedThread(const char* name, std::size_t stackBytes, std::function<void()> fn, int* error = nullptr) noexcept;

// What a sys layer's helper thread is given: it formats and writes, no deeper than a decoder.
inline constexpr std::size_t DetachedStackBytes = std::size_t{1} << 20;

} // namespace hvn::sys::win
