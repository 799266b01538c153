#include "framework/core/base/sfmt19937.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <random>
#include <stdexcept>

namespace hvn {

namespace {

// The published SFMT19937 parameters. Shifts SL2 and SR2 are in bytes of a 128-bit word.
constexpr int32 N = SFMT19937::StateWords / 4; // 128-bit words
constexpr int32 POS1 = 122;
constexpr int32 SL1 = 18;
constexpr int32 SL2 = 1;
constexpr int32 SR1 = 11;
constexpr int32 SR2 = 1;
constexpr uint32 Mask[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};
constexpr uint32 Parity[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};

struct W128 {
    uint32 u[4];
};

// 128-bit shifts by whole bytes, the words taken as one little-endian 128-bit number.
W128 ShiftLeft128(const uint32* in, int32 bytes) {
    const uint64 hi = (static_cast<uint64>(in[3]) << 32) | in[2];
    const uint64 lo = (static_cast<uint64>(in[1]) << 32) | in[0];
    const int32 bits = bytes * 8;
    const uint64 outHi = (hi << bits) | (lo >> (64 - bits));
    const uint64 outLo = lo << bits;
    return {{static_cast<uint32>(outLo), static_cast<uint32>(outLo >> 32), static_cast<uint32>(outHi),
             static_cast<uint32>(outHi >> 32)}};
}

W128 ShiftRight128(const uint32* in, int32 bytes) {
    const uint64 hi = (static_cast<uint64>(in[3]) << 32) | in[2];
    const uint64 lo = (static_cast<uint64>(in[1]) << 32) | in[0];
    const int32 bits = bytes * 8;
    const uint64 outLo = (lo >> bits) | (hi << (64 - bits));
    const uint64 outHi = hi >> bits;
    return {{static_cast<uint32>(outLo), static_cast<uint32>(outLo >> 32), static_cast<uint32>(outHi),
             static_cast<uint32>(outHi >> 32)}};
}

// r = a ^ (a << SL2 bytes) ^ ((b >> SR1) & mask) ^ (c >> SR2 bytes) ^ (d << SL1), word-wise.
void Recursion(uint32* r, const uint32* a, const uint32* b, const uint32* c, const uint32* d) {
    const W128 x = ShiftLeft128(a, SL2);
    const W128 y = ShiftRight128(c, SR2);
    for (int32 k = 0; k < 4; ++k) {
        r[k] = a[k] ^ x.u[k] ^ ((b[k] >> SR1) & Mask[k]) ^ y.u[k] ^ (d[k] << SL1);
    }
}

constexpr uint32 Mix1(uint32 x) { return (x ^ (x >> 27)) * 1664525u; }
constexpr uint32 Mix2(uint32 x) { return (x ^ (x >> 27)) * 1566083941u; }

} // namespace

SFMT19937::SFMT19937() {
    initGenRand(5489u);
}

void SFMT19937::seed() {
    uint32 draws[32];
    try {
        std::random_device device;
        for (uint32& draw : draws) draw = device();
    } catch (const std::exception&) {
        // The same report whatever the source's own error type.
        throw std::out_of_range("invalid random_device value");
    }
    initByArray(draws, 16);
}

void SFMT19937::generateAll() {
    uint32* s = m_state.data();
    const uint32* r1 = s + 4 * (N - 2);
    const uint32* r2 = s + 4 * (N - 1);
    int32 i = 0;
    for (; i < N - POS1; ++i) {
        Recursion(s + 4 * i, s + 4 * i, s + 4 * (i + POS1), r1, r2);
        r1 = r2;
        r2 = s + 4 * i;
    }
    for (; i < N; ++i) {
        Recursion(s + 4 * i, s + 4 * i, s + 4 * (i + POS1 - N), r1, r2);
        r1 = r2;
        r2 = s + 4 * i;
    }
}

void SFMT19937::initGenRand(uint32 seed) {
    m_state[0] = seed;
    for (int32 i = 1; i < StateWords; ++i) {
        const uint32 prev = m_state[i - 1];
        m_state[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32>(i);
    }
    m_index = StateWords;
    certifyPeriod();
}

void SFMT19937::initByArray(const uint32* key, int32 length) {
    constexpr int32 size = StateWords;
    constexpr int32 lag = 11;
    constexpr int32 mid = (size - lag) / 2; // 306
    if (length < 0 || (length > 0 && key == nullptr)) length = 0;

    uint32* s = m_state.data();
    std::memset(s, 0x8b, sizeof(uint32) * size);
    int32 count = std::max(length + 1, size);

    uint32 r = Mix1(s[0] ^ s[mid] ^ s[size - 1]);
    s[mid] += r;
    r += static_cast<uint32>(length);
    s[mid + lag] += r;
    s[0] = r;
    --count;

    int32 i = 1;
    int32 j = 0;
    for (; j < count && j < length; ++j) {
        r = Mix1(s[i] ^ s[(i + mid) % size] ^ s[(i + size - 1) % size]);
        s[(i + mid) % size] += r;
        r += key[j] + static_cast<uint32>(i);
        s[(i + mid + lag) % size] += r;
        s[i] = r;
        i = (i + 1) % size;
    }
    for (; j < count; ++j) {
        r = Mix1(s[i] ^ s[(i + mid) % size] ^ s[(i + size - 1) % size]);
        s[(i + mid) % size] += r;
        r += static_cast<uint32>(i);
        s[(i + mid + lag) % size] += r;
        s[i] = r;
        i = (i + 1) % size;
    }
    for (j = 0; j < size; ++j) {
        r = Mix2(s[i] + s[(i + mid) % size] + s[(i + size - 1) % size]);
        s[(i + mid) % size] ^= r;
        r -= static_cast<uint32>(i);
        s[(i + mid + lag) % size] ^= r;
        s[i] = r;
        i = (i + 1) % size;
    }
    m_index = StateWords;
    certifyPeriod();
}

uint32 SFMT19937::next32() {
    if (m_index >= StateWords) {
        generateAll();
        m_index = 0;
    }
    return m_state[m_index++];
}

// Makes sure the state is not in the part of the space whose period is shorter than 2^19937 - 1:
// the parity of (first 128-bit word & parity vector) must be odd; if not, one parity bit is flipped.
void SFMT19937::certifyPeriod() {
    uint32 inner = 0;
    for (int32 k = 0; k < 4; ++k) inner ^= m_state[k] & Parity[k];
    for (int32 shift = 16; shift > 0; shift >>= 1) inner ^= inner >> shift;
    if (inner & 1) return;
    for (int32 k = 0; k < 4; ++k) {
        for (uint32 work = 1; work != 0; work <<= 1) {
            if (work & Parity[k]) {
                m_state[k] ^= work;
                return;
            }
        }
    }
}

SFMT19937& GetThreadRandomEngine() {
    // Seeded on the thread's first call; a failed seed leaves it unmade, so the next call retries.
    thread_local SFMT19937 engine = [] {
        SFMT19937 seeded;
        seeded.seed();
        return seeded;
    }();
    return engine;
}

} // namespace hvn
