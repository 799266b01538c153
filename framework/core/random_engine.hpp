#pragma once
// SFMT19937: the SIMD-oriented Fast Mersenne Twister (period 2^19937 - 1), drawn 64 bits at a
// time, and the calling thread's own instance.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace hvn {

class SFMT19937 {
public:
    using result_type = uint64_t;
    static constexpr size_t StateWords = 624; // 156 words of 128 bits

    // Seeded from a key of 32-bit values (SFMT initialisation by array).
    SFMT19937(const uint32_t* key, size_t length);

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()();
    // Regenerates the whole state block.
    void generateAll();

private:
    void certifyPeriod();

    alignas(16) std::array<uint32_t, StateWords> m_state{};
    size_t m_position = StateWords;
};

// The calling thread's engine, seeded on first use from 32 values of the system's random device;
// a failing device raises std::out_of_range("invalid random_device value").
SFMT19937& GetThreadRandomEngine();

} // namespace hvn
