#pragma once
// Test helper for files the process must not be able to read: root reads every file whatever
// its mode, so such tests run their body in a death-test child that first becomes nobody.
#include <grp.h>
#include <unistd.h>

namespace test {

// In a child process only: gives up root (user and group 65534). False when that fails.
inline bool DropRoot() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

} // namespace test
