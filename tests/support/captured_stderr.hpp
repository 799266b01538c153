#pragma once
// GoogleTest's capture of stderr is a file, whose lines a thread of the debugger output's own
// writes: what was written since the capture began is taken once that thread has written it.
#include <gtest/gtest.h>

#include <string>

#include "sys/win/debug_output.hpp"

namespace hvn::test {

inline std::string CapturedStderr() {
    sys::win::FlushDebugOutput();
    return testing::internal::GetCapturedStderr();
}

} // namespace hvn::test
