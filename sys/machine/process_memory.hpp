#pragma once
// What the kernel tells of the process's memory: its pages (/proc/self/statm), its peak resident
// memory and the machine's physical memory.
#include <cstdint>

namespace hvn::sys::machine {

std::int64_t PageBytes() noexcept;

// /proc/self/statm's first three figures, in pages; 0 when unread.
struct StatmPages {
    std::int64_t size = 0;     // the address space mapped
    std::int64_t resident = 0; // anonymous and file pages resident
    std::int64_t shared = 0;   // resident pages backed by a file
};
// One short line, read without an allocation: cheap enough for every large charge.
StatmPages ReadStatm() noexcept;

// VmHWM of /proc/self/status, in bytes (it starts afresh at exec: not the rusage figure, which
// keeps the parent's when a program is spawned); 0 when unknown.
std::int64_t PeakResidentBytes();

// The machine's physical memory in bytes; 0 when unknown.
std::int64_t PhysicalMemoryBytes() noexcept;

} // namespace hvn::sys::machine
