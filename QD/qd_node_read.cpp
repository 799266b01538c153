#include "QD/qd_node_read.hpp"

#include <cstdarg>
#include <cstdio>

std::string QD_KeyName(const char* format, ...) {
    // Keys are short words plus one or two numbers; 64 bytes hold any of them.
    char name[64];
    std::va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(name, sizeof name, format, args);
    va_end(args);
    return length < 0 ? std::string() : std::string(name);
}
