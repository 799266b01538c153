#pragma once
// ZT_OBJECT_LIST: the game's live objects in allocation order, with a lookup by serial that
// returns what a scan of the list from its start returns: the first object with that serial.
//
// Serials come from a counter, so the list is a series of strictly ascending runs, one more after
// each wrap of the counter; the lookup searches each run in turn by halves, over a copy of the
// serials beside the list (the records they sit in lie kilobytes apart). The runs and the copy are
// kept with every change of the list, which is why the list can only be changed through this class.
#include <cstdint>
#include <vector>

#include "QD/qd_array.hpp"

struct ZT_OBJECT;

class ZT_OBJECT_LIST {
public:
    // Appends an object whose Serial is set; its serial must not change while it is listed.
    void Add(ZT_OBJECT* object);
    // Removes the objects that pred accepts; the others keep their order. Returns how many went.
    template <class Pred>
    std::int32_t RemoveIf(Pred pred) {
        const std::int32_t removed = m_items.RemoveIf(pred);
        if (removed > 0) {
            ++m_removals;
            FindRuns();
        }
        return removed;
    }
    // Empties the list and returns it to its inline storage.
    void Clear() noexcept;
    // The first listed object with the serial, null none.
    ZT_OBJECT* Find(std::uint32_t serial) const noexcept;
    // Where the object stands in the list, -1 when it is not listed.
    std::int32_t IndexOf(const ZT_OBJECT* object) const noexcept;

    std::int32_t Count() const noexcept { return m_items.Count(); }
    // Counts the removals and emptyings. While it stays, the list has only grown at its end: what
    // a search found among its first objects holds, and only the objects after them are new.
    std::uint64_t Removals() const noexcept { return m_removals; }
    ZT_OBJECT* operator[](std::int32_t i) const noexcept { return m_items[i]; }
    ZT_OBJECT* const* begin() const noexcept { return m_items.begin(); }
    ZT_OBJECT* const* end() const noexcept { return m_items.end(); }

private:
    void FindRuns();
    // The place of the first object with the serial (of `object` itself when given; runs hold
    // a serial once each), -1 none.
    std::int32_t FindIn(std::uint32_t serial, const ZT_OBJECT* object) const noexcept;

    QD_ARRAY<ZT_OBJECT*> m_items;
    std::vector<std::uint32_t> m_serials; // each listed object's serial, in the list's order
    std::vector<std::int32_t> m_runs;     // where each run after the first starts
    std::uint64_t m_removals = 0;
};
