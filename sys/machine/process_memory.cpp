/*
 * Asks the kernel, through /proc/self and sysconf, for memory figures of the process and the
 * machine. Each function reads afresh and keeps nothing. A failed query gives 0, except for the
 * page size, which falls back to 4096 because PhysicalMemoryBytes multiplies by it.
 */
#include "sys/machine/process_memory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace hvn::sys::machine {

std::int64_t PageBytes() noexcept {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? page : 4096;
}

StatmPages ReadStatm() noexcept {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char text[128];
    // One byte is held back for the terminator that sscanf needs.
    const ssize_t got = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (got <= 0) return {};
    text[got] = '\0';
    long long size = 0;
    long long resident = 0;
    long long shared = 0;
    if (std::sscanf(text, "%lld %lld %lld", &size, &resident, &shared) != 3 || size < 0 || resident < 0 || shared < 0) {
        return {};
    }
    return {size, resident, shared};
}

std::int64_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            const std::size_t digits = line.find_first_of("0123456789");
            // The kernel states this figure in kB, so "VmHWM: 2048 kB" gives 2097152.
            return digits == std::string::npos ? 0 : std::int64_t{std::stoll(line.substr(digits))} * 1024;
        }
    }
    return 0;
}

std::int64_t PhysicalMemoryBytes() noexcept {
    const long pages = sysconf(_SC_PHYS_PAGES);
    return pages > 0 ? std::int64_t{pages} * PageBytes() : 0;
}

} // namespace hvn::sys::machine
