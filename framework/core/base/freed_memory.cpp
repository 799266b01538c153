/*
 * Sets glibc's allocator limits for the whole process; explicit thresholds also switch off their
 * dynamic adjustment.
 */
#include "framework/core/base/freed_memory.hpp"

#include <malloc.h>

namespace hvn {

void KeepFreedMemory() {
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(KeptBlockBytes));
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

void GiveBackFreedMemory() { malloc_trim(0); }

} // namespace hvn
