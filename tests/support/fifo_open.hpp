#pragma once
// Test helper for readers handed a FIFO: a plain open of one for reading waits for a writer, for
// ever when none comes. The reader runs on a thread of its own; when it has not returned after a
// bound it is let go by opening the FIFO's writing end (and closing it), and the case fails. One
// that does not return even then fails the test and ends the program (it may still use the test's
// objects).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <utility>

namespace hvn::test {

// Makes a FIFO at path; false when it cannot.
inline bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs read(), whose result is kept in result, and says whether it returned without a writer.
// A reader still waiting after the bound is released, so the test always ends.
template <class Result, class Read>
bool ReturnsWithoutAWriter(const std::filesystem::path& fifo, Read&& read, Result& result,
                           std::chrono::seconds bound = std::chrono::seconds(10)) {
    std::future<Result> running = std::async(std::launch::async, std::forward<Read>(read));
    bool alone = running.wait_for(bound) == std::future_status::ready;
    // Once per 100 ms: the reader may not have reached its open when the writer came and went.
    for (int i = 0; !alone && i < 100; ++i) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
        if (running.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready) break;
    }
    if (running.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader of " << fifo << " did not return within " << bound.count()
                      << " s, nor once a writer came and went";
        std::abort();
    }
    result = running.get();
    return alone;
}

} // namespace hvn::test
