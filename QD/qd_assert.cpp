#include "QD/qd_assert.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "sys/win/debug_output.hpp"

void DebugPrintf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    // One write, so reports from several threads do not interleave within a line; none when
    // stderr cannot take it now.
    hvn::sys::win::WriteDebugOutput(std::string_view(buffer, std::strlen(buffer)));
}
