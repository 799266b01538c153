#pragma once
// What the allocator keeps of freed memory, seen from a test: the arenas malloc_info reports, and a
// heap of freed blocks the allocator keeps (resident, below the sizes it maps apart or trims by
// itself) for a give-back to return. Only in a fresh process whose allocator settings were made at
// its start (hvn::KeepFreedMemory); glibc's allocator only, not a sanitizer's.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace hvn::test {

// The allocator's arenas: one "<heap nr=" of malloc_info each.
inline int AllocatorArenas() {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = ::open_memstream(&text, &size);
    if (out == nullptr) return -1;
    ::malloc_info(0, out);
    std::fclose(out);
    const std::string info(text, size);
    std::free(text);
    int heaps = 0;
    for (std::size_t at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1)) ++heaps;
    return heaps;
}

// `bytes` of blocks of 256 KiB written and freed, a small block after them held, so that neither
// the top of the heap nor a block mapped apart gives them back by itself. Free the returned block
// once done.
inline void* KeptFreedBlocks(std::size_t bytes) {
    constexpr std::size_t kBlock = std::size_t{256} << 10;
    std::vector<void*> blocks;
    for (std::size_t made = 0; made < bytes; made += kBlock) {
        void* block = std::malloc(kBlock);
        if (block == nullptr) std::abort();
        std::memset(block, 1, kBlock);
        blocks.push_back(block);
    }
    void* held = std::malloc(64);
    for (void* block : blocks) std::free(block);
    return held;
}

} // namespace hvn::test
