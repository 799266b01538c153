#pragma once
// QD_RANDOM: the player's Mersenne Twister. Replays depend on it producing the standard
// MT19937 sequence, so it is std::mt19937 (same state, init_genrand seeding, genrand_int32).
#include <cstdint>
#include <random>

class QD_RANDOM {
public:
    // Seeded with 5489, the published default; the first output is 3499211612.
    QD_RANDOM() = default;

    // Seeds as the published init_genrand does.
    void Seed(std::uint32_t seed) { m_engine.seed(seed); }

    // The next MT19937 output (genrand_int32).
    std::uint32_t Next() { return static_cast<std::uint32_t>(m_engine()); }

    // The whole state, for comparing runs.
    const std::mt19937& Engine() const noexcept { return m_engine; }

private:
    std::mt19937 m_engine{5489u};
};
