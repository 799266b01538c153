#pragma once
// A pool's slots, each made the first time the pool's search reaches it. The search hands out
// slots in order from the start, so a game whose objects never reach far into its pools never
// touches the memory past them: a pool of 10,000 records made and zeroed whole was most of a
// small game's start.
#include <cstdint>
#include <memory>

#include "QD/runtime/zt_object.hpp"

// A pool slot: the in-use word, then the record.
struct ZT_POOL_SLOT {
    std::uint32_t InUse = 0;
    ZT_OBJECT Object;
};

class ZT_POOL_SLOTS {
public:
    explicit ZT_POOL_SLOTS(std::int32_t size);
    ~ZT_POOL_SLOTS();
    ZT_POOL_SLOTS(const ZT_POOL_SLOTS&) = delete;
    ZT_POOL_SLOTS& operator=(const ZT_POOL_SLOTS&) = delete;

    // A slot below Built(): made, free or in use.
    ZT_POOL_SLOT& operator[](std::int32_t index) noexcept { return m_slots[index]; }
    const ZT_POOL_SLOT& operator[](std::int32_t index) const noexcept { return m_slots[index]; }
    std::int32_t Size() const noexcept { return m_size; }
    std::int32_t Built() const noexcept { return m_built; }
    // Makes the slots up to and including `index` (below Size()), each free.
    void BuildThrough(std::int32_t index) {
        if (index >= m_built) Build(index);
    }
    // Whether `p` points into the pool's memory.
    bool Holds(const void* p) const noexcept;

private:
    void Build(std::int32_t index);

    ZT_POOL_SLOT* m_slots = nullptr;
    std::int32_t m_size = 0;
    std::int32_t m_built = 0;
};
