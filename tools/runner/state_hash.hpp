#pragma once
// The state hash of a running game: 64-bit FNV-1a over the scene state, random generators 1 and
// 2, every live object and the players. Generator 3 and the shake offsets stay out: a replay does
// not reproduce them; so do the continue screen's phase and counter while it is off.
#include <cstddef>
#include <cstdint>

class ZT_GAME;

namespace runner {

class Fnv1a64 {
public:
    void Add(const void* data, std::size_t size) noexcept;
    template <class T>
    void AddValue(const T& value) noexcept {
        Add(&value, sizeof value);
    }
    std::uint64_t Value() const noexcept { return m_hash; }

private:
    std::uint64_t m_hash = 14695981039346656037ull;
};

std::uint64_t StateHash(const ZT_GAME& game);

} // namespace runner
