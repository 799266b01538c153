#include "QD/qd_assert.hpp"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

void DebugPrintf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    // One write, so reports from several threads do not interleave within a line.
    const std::size_t size = std::strlen(buffer);
    const ssize_t written = ::write(STDERR_FILENO, buffer, size);
    static_cast<void>(written); // nowhere left to report a failing debugger output
}
