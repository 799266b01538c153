/*
 * Runs FreeType on an allocator that counts what it hands out. The constructor hooks Allocate,
 * Free and Reallocate to a Counter, and each request passes through Allows before any memory is
 * taken. openFace sets a limit on that Counter for the length of one FT_Open_Face call and reads
 * afterwards whether a request was refused. Outside that call the limit is -1 and requests are
 * booked without a check.
 */
#include "framework/font/font_library.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include "framework/core/base/memory_ledger.hpp"

namespace hvn {

// Every block carries its size in front of it, so a free knows what it gives back.
struct FontLibrary::Counter {
    // Sums the sizes FreeType asked for; the headers in front of the blocks are not counted.
    int64 held = 0;
    LedgerCharge charge; // held, in the process's memory ledger
    int64 limit = -1;    // an opening's; none outside openings
    int64 openStart = 0;
    int64 openPeak = 0;
    bool pastBudget = false;      // an allocation past the opening's limit was asked for
    bool pastMemoryLimit = false; // an allocation the ledger refused was asked for
    FT_MemoryRec_ memory{};
};

namespace {

using Counter = FontLibrary::Counter;

// Keeps the blocks as aligned as malloc's.
constexpr std::size_t kHeader = alignof(std::max_align_t);

Counter& CounterOf(FT_Memory memory) { return *static_cast<Counter*>(memory->user); }

// Books the bytes before they are allocated, so a caller whose allocation then fails must call
// GiveBack. A refusal leaves held as it was and sets the flag that openFace reads.
bool Allows(Counter& counter, int64 more) {
    if (counter.limit < 0) {
        counter.held += more;
        counter.charge.force(counter.held);
        return true;
    }
    if (counter.held + more > counter.limit) {
        counter.pastBudget = true;
        return false;
    }
    if (!counter.charge.resize(counter.held + more)) {
        counter.pastMemoryLimit = true;
        return false;
    }
    counter.held += more;
    // The peak is measured from the opening's start: from 5 MB, a rise to 9 and a fall to 7 leaves
    // a peak of 4.
    if (counter.held - counter.openStart > counter.openPeak) counter.openPeak = counter.held - counter.openStart;
    return true;
}

void GiveBack(Counter& counter, int64 less) {
    counter.held -= less;
    counter.charge.force(counter.held);
}

void* Allocate(FT_Memory memory, long size) {
    if (size <= 0) return nullptr;
    Counter& counter = CounterOf(memory);
    if (!Allows(counter, size)) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + static_cast<std::size_t>(size)));
    if (!block) {
        GiveBack(counter, size);
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

void Free(FT_Memory memory, void* p) {
    if (!p) return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    long size = 0;
    std::memcpy(&size, block, sizeof size);
    GiveBack(CounterOf(memory), size);
    std::free(block);
}

// The old size is taken from the block's header, not from FreeType's argument. Growth is booked
// before realloc and a shrink given back after it, so on failure the old block and its count both
// still hold: going from 100 to 160 bytes books 60 first.
void* Reallocate(FT_Memory memory, long /*current*/, long size, void* p) {
    if (!p) return Allocate(memory, size);
    if (size <= 0) {
        Free(memory, p);
        return nullptr;
    }
    Counter& counter = CounterOf(memory);
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    long old = 0;
    std::memcpy(&old, block, sizeof old);
    if (size > old && !Allows(counter, size - old)) return nullptr;
    auto* moved = static_cast<unsigned char*>(std::realloc(block, kHeader + static_cast<std::size_t>(size)));
    if (!moved) {
        if (size > old) GiveBack(counter, size - old);
        return nullptr;
    }
    if (size < old) GiveBack(counter, old - size);
    std::memcpy(moved, &size, sizeof size);
    return moved + kHeader;
}

} // namespace

FontLibrary::FontLibrary(int64 openBudget) : m_counter(new Counter), m_openBudget(openBudget) {
    // The FT_Memory lies inside the Counter, so the Counter has to outlive the library.
    m_memory = &m_counter->memory;
    m_memory->user = m_counter;
    m_memory->alloc = Allocate;
    m_memory->free = Free;
    m_memory->realloc = Reallocate;
    if (FT_New_Library(m_memory, &m_library) != 0) {
        m_library = nullptr;
        return;
    }
    // FT_New_Library starts with no modules, so without this call no font format could be opened.
    FT_Add_Default_Modules(m_library);
    FT_Set_Default_Properties(m_library);
}

FontLibrary::~FontLibrary() {
    // Must come before the delete, as FreeType frees its blocks through the Counter.
    if (m_library) FT_Done_Library(m_library);
    delete m_counter;
}

FontLibrary::Opened FontLibrary::openFace(const Byte* bytes, std::size_t size) {
    Opened opened;
    if (!m_library || !bytes || size == 0 || size > static_cast<std::size_t>(FontFileCache::MaxFileBytes)) return opened;
    Counter& counter = *m_counter;
    counter.openStart = counter.held;
    counter.openPeak = 0;
    counter.pastBudget = false;
    counter.pastMemoryLimit = false;
    // The limit is on the total held: with 3 MiB held and a budget of 16 MiB, the opening may
    // reach 19 MiB.
    counter.limit = counter.held + m_openBudget;
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = bytes;
    args.memory_size = static_cast<FT_Long>(size);
    const FT_Error error = FT_Open_Face(m_library, &args, 0, &opened.face);
    counter.limit = -1;
    const bool refused = counter.pastBudget || counter.pastMemoryLimit;
    // A face FreeType opened without what it could not allocate (a table it can do without) is
    // refused too: what it holds would depend on the budget.
    if (error == 0 && refused) FT_Done_Face(opened.face);
    // Clears the pointer to a face just closed, so the caller never gets it.
    if (error != 0 || refused) opened.face = nullptr;
    // With both flags false and no face, FreeType itself rejected the bytes, or the checks at the
    // top did.
    opened.pastBudget = counter.pastBudget;
    opened.pastMemoryLimit = counter.pastMemoryLimit;
    return opened;
}

int64 FontLibrary::heldBytes() const noexcept { return m_counter->held; }
int64 FontLibrary::lastOpenPeakBytes() const noexcept { return m_counter->openPeak; }

} // namespace hvn
