#pragma once
// What the allocator keeps of the memory the program gives back: the memory ledger counts what
// holders hold, not what glibc keeps after a free, so that share is bounded here.
#include "framework/core/base/types.hpp"

namespace hvn {

// The largest block the allocator keeps in its heap after a free (glibc's M_MMAP_THRESHOLD, fixed
// by KeepFreedMemory): a larger one is mapped apart and given back at its free.
inline constexpr int64 KeptBlockBytes = int64{32} << 20;

// At the process's start, before any other thread. Every thread allocates from one arena, and
// freed memory stays with the process up to the limits glibc's own adaptation tops out at on
// 64-bit (32 MiB before a block is mapped apart, 64 MiB free at the heap's top before it is
// trimmed).
//
// Kept: the GL driver gives a streamed buffer fresh storage at every discard and frees the old;
// with glibc's adaptive limits the application thread handed those megabytes back to the kernel
// each frame and faulted them in again (about a thousand page faults a frame at 10,000 sprites, in
// the serial part of the frame).
//
// One arena: with an arena a thread, each decode worker's arena kept the pictures and samples it
// had decoded after the application thread freed them, out of the ledger's sight, and the next
// stage's workers took other arenas (the large game under 512M peaked 100 MB higher). In one arena
// a buffer freed is the next decode's.
void KeepFreedMemory();

// Gives the allocator's free pages back to the kernel (malloc_trim): once a stage's or the game
// start's decodes are done, what the allocator kept of their buffers.
void GiveBackFreedMemory();

} // namespace hvn
