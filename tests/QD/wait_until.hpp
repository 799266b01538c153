#pragma once
// Test helper: polls a condition the way the asset managers wait (1 ms between polls), but
// gives up after a time limit with a failure that says what never finished.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qd_test {

// True once `done()` holds; false, and a test failure naming `what`, when it still does not after
// `limit`.
template <class Done>
bool WaitUntil(Done done, const char* what, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << what << " did not finish within " << limit.count() << " ms";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace qd_test
