/*
 * Starts a detached thread by passing one heap block, with the callable and its name, through
 * pthread_create; whichever side ends up owning the block frees it.
 */
#include "sys/win/detached_thread.hpp"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <new>
#include <string>

namespace hvn::sys::win {

namespace {

struct Start {
    std::function<void()> fn;
    std::string name;
};

void* Run(void* raw) {
    // Owns the block until fn returns, so fn's captures are destroyed on this thread.
    const std::unique_ptr<Start> start(static_cast<Start*>(raw));
    pthread_setname_np(pthread_self(), start->name.c_str());
    start->fn();
    return nullptr;
}

} // namespace

bool StartDetachedThread(const char* name, std::size_t stackBytes, std::function<void()> fn, int* error) noexcept {
    Start* start = nullptr;
    try {
        // Linux refuses thread names longer than 15 bytes plus the null.
        start = new Start{std::move(fn), std::string(name).substr(0, 15)};
    } catch (const std::bad_alloc&) {
        if (error) *error = ENOMEM;
        return false;
    }
    pthread_attr_t attributes;
    int failed = pthread_attr_init(&attributes);
    if (failed == 0) {
        // pthreads rejects a stack below PTHREAD_STACK_MIN with EINVAL, so a request of 0 gets
        // that minimum.
        failed = pthread_attr_setstacksize(&attributes, std::max(stackBytes, static_cast<std::size_t>(PTHREAD_STACK_MIN)));
        if (failed == 0) failed = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread{};
        if (failed == 0) failed = pthread_create(&thread, &attributes, &Run, start);
        pthread_attr_destroy(&attributes);
    }
    if (failed != 0) {
        // No thread exists here, so Run never took the block.
        delete start;
        if (error) *error = failed;
        return false;
    }
    return true;
}

} // namespace hvn::sys::win
