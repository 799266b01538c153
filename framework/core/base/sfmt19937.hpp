#pragma once
// hvn::SFMT19937: the SIMD-oriented Fast Mersenne Twister of Mersenne exponent 19937, in its
// published parameter set, drawn as 64-bit values. A uniform random bit generator for the
// standard library's distributions. Not thread-safe: each thread uses its own
// (GetThreadRandomEngine).
#include <array>

#include "framework/core/base/types.hpp"

namespace hvn {

class SFMT19937 {
public:
    using result_type = uint64;

    // 32-bit words of state; 64-bit draws take two at a time.
    static constexpr int32 StateWords = 624;

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }

    // Unseeded: the state is seeded from a fixed key so that the object is usable, but every
    // caller is expected to seed() or initByArray() first.
    SFMT19937();

    // Seeds from the system's random source: the first 16 of 32 32-bit draws are the key.
    // Throws std::out_of_range("invalid random_device value") when the source fails.
    void seed();
    // The published init-by-array procedure; the next draw regenerates the state.
    void initByArray(const uint32* key, int32 length);
    // The published init-by-seed procedure.
    void initGenRand(uint32 seed);
    // One pass of the block recursion over the whole state.
    void generateAll();

    // The next 64-bit value: the state word at the index is its low half.
    // A 32-bit draw can leave the index on the last word, which has no high half after it: that
    // word is then skipped and the state regenerated, as at the end of the block.
    result_type operator()() {
        if (m_index > StateWords - 2) {
            generateAll();
            m_index = 0;
        }
        const result_type value = m_state[m_index] | (static_cast<result_type>(m_state[m_index + 1]) << 32);
        m_index += 2;
        return value;
    }

    // The next 32-bit value (one state word), as the published 32-bit output. Mixed with 64-bit
    // draws, a 64-bit draw after an odd count of these takes two words that straddle the published
    // pairs; the sequence then differs from the published one but stays inside the state.
    uint32 next32();

    // The index into the state in 32-bit words (StateWords after seeding).
    int32 index() const noexcept { return m_index; }

private:
    void certifyPeriod();

    alignas(16) std::array<uint32, StateWords> m_state{};
    int32 m_index = StateWords;
};

// The calling thread's generator, seeded from the system's random source on the thread's first call.
SFMT19937& GetThreadRandomEngine();

} // namespace hvn
