/*
 * Implements the SFMT19937 generator and keeps one randomly seeded engine per thread. The
 * constructor spreads the key over the whole state, lets certifyPeriod correct its parity and
 * marks the state as used up. The first draw therefore runs generateAll, which renews the state in
 * place; later draws take two 32-bit words each until it is used up again.
 */
#include "framework/core/random_engine.hpp"

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

namespace hvn {

namespace {

constexpr size_t Words128 = SFMT19937::StateWords / 4;
constexpr size_t Pos1 = 122;
constexpr int SL1 = 18;
constexpr int SL2 = 1; // bytes
constexpr int SR1 = 11;
constexpr int SR2 = 1; // bytes
constexpr uint32_t Mask[4] = {0xdfffffefU, 0xddfecb7fU, 0xbffaffffU, 0xbffffff6U};
constexpr uint32_t Parity[4] = {0x00000001U, 0x00000000U, 0x00000000U, 0x13c9e684U};

struct W128 {
    uint32_t u[4];
};

// Word 0 is the least significant. Shifting {0, 0xAB000000, 0, 0} by one byte carries 0xAB into
// word 2. bytes must be 1 to 7, as 0 or 8 would shift a 64-bit value by 64, which is undefined.
W128 ShiftLeft128(const uint32_t* in, int bytes) {
    const uint64_t th = (uint64_t{in[3]} << 32) | in[2];
    const uint64_t tl = (uint64_t{in[1]} << 32) | in[0];
    const uint64_t oh = (th << (bytes * 8)) | (tl >> (64 - bytes * 8));
    const uint64_t ol = tl << (bytes * 8);
    return {{uint32_t(ol), uint32_t(ol >> 32), uint32_t(oh), uint32_t(oh >> 32)}};
}

W128 ShiftRight128(const uint32_t* in, int bytes) {
    const uint64_t th = (uint64_t{in[3]} << 32) | in[2];
    const uint64_t tl = (uint64_t{in[1]} << 32) | in[0];
    const uint64_t ol = (tl >> (bytes * 8)) | (th << (64 - bytes * 8));
    const uint64_t oh = th >> (bytes * 8);
    return {{uint32_t(ol), uint32_t(ol >> 32), uint32_t(oh), uint32_t(oh >> 32)}};
}

// r may be the same group as a, as it is in generateAll: both 128-bit shifts are taken before the
// first write, and each word is read before it is replaced.
void Recursion(uint32_t* r, const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d) {
    const W128 x = ShiftLeft128(a, SL2);
    const W128 y = ShiftRight128(c, SR2);
    for (int i = 0; i < 4; ++i) r[i] = a[i] ^ x.u[i] ^ ((b[i] >> SR1) & Mask[i]) ^ y.u[i] ^ (d[i] << SL1);
}

uint32_t Mix1(uint32_t x) { return (x ^ (x >> 27)) * 1664525U; }
uint32_t Mix2(uint32_t x) { return (x ^ (x >> 27)) * 1566083941U; }

} // namespace

SFMT19937::SFMT19937(const uint32_t* key, size_t length) {
    constexpr size_t size = StateWords;
    constexpr size_t lag = 11;
    constexpr size_t mid = (size - lag) / 2;
    uint32_t* s = m_state.data();
    m_state.fill(0x8b8b8b8bU);
    // At least one step per state word, and enough steps for every key word. The step by hand
    // mixes in the length, which sets keys such as {5} and {5, 0} apart.
    size_t count = std::max(length + 1, size);
    uint32_t r = Mix1(s[0] ^ s[mid] ^ s[size - 1]);
    s[mid] += r;
    r += static_cast<uint32_t>(length);
    s[mid + lag] += r;
    s[0] = r;
    --count;
    size_t i = 1;
    size_t j = 0;
    for (; j < count && j < length; ++j) {
        r = Mix1(s[i] ^ s[(i + mid) % size] ^ s[(i + size - 1) % size]);
        s[(i + mid) % size] += r;
        r += key[j] + static_cast<uint32_t>(i);
        s[(i + mid + lag) % size] += r;
        s[i] = r;
        i = (i + 1) % size;
    }
    for (; j < count; ++j) {
        r = Mix1(s[i] ^ s[(i + mid) % size] ^ s[(i + size - 1) % size]);
        s[(i + mid) % size] += r;
        r += static_cast<uint32_t>(i);
        s[(i + mid + lag) % size] += r;
        s[i] = r;
        i = (i + 1) % size;
    }
    // i carries on from the loops above; j only counts. This pass swaps the roles of addition and
    // XOR.
    for (j = 0; j < size; ++j) {
        r = Mix2(s[i] + s[(i + mid) % size] + s[(i + size - 1) % size]);
        s[(i + mid) % size] ^= r;
        r -= static_cast<uint32_t>(i);
        s[(i + mid + lag) % size] ^= r;
        s[i] = r;
        i = (i + 1) % size;
    }
    m_position = StateWords;
    certifyPeriod();
}

void SFMT19937::certifyPeriod() {
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i) inner ^= m_state[i] & Parity[i];
    // Folds the parity of all 32 bits into bit 0. If it is even, the lowest bit set in Parity is
    // flipped in the state: here bit 0 of word 0, which makes the parity odd.
    for (int shift = 16; shift > 0; shift >>= 1) inner ^= inner >> shift;
    if (inner & 1) return;
    for (int i = 0; i < 4; ++i) {
        for (uint32_t work = 1; work != 0; work <<= 1) {
            if (work & Parity[i]) {
                m_state[i] ^= work;
                return;
            }
        }
    }
}

void SFMT19937::generateAll() {
    uint32_t* s = m_state.data();
    // r1 and r2 are the two groups made last; at the start these are the final two of the previous
    // round.
    const uint32_t* r1 = s + 4 * (Words128 - 2);
    const uint32_t* r2 = s + 4 * (Words128 - 1);
    size_t i = 0;
    for (; i < Words128 - Pos1; ++i) {
        Recursion(s + 4 * i, s + 4 * i, s + 4 * (i + Pos1), r1, r2);
        r1 = r2;
        r2 = s + 4 * i;
    }
    // From here i + Pos1 would pass the end, so the index wraps to groups already renewed in this
    // round.
    for (; i < Words128; ++i) {
        Recursion(s + 4 * i, s + 4 * i, s + 4 * (i + Pos1 - Words128), r1, r2);
        r1 = r2;
        r2 = s + 4 * i;
    }
}

SFMT19937::result_type SFMT19937::operator()() {
    if (m_position >= StateWords) {
        generateAll();
        m_position = 0;
    }
    // The first word is the low half: words 1 and 2 give 0x0000000200000001. Widening comes before
    // the shift, since a 32-bit value cannot be shifted by 32.
    const uint64_t value = m_state[m_position] | (uint64_t{m_state[m_position + 1]} << 32);
    m_position += 2;
    return value;
}

SFMT19937& GetThreadRandomEngine() {
    // Each thread has its own engine, so drawing needs no lock, and the returned reference must
    // not outlive the thread. If seeding throws, the pointer stays empty and the next call tries
    // again.
    thread_local std::unique_ptr<SFMT19937> engine;
    if (!engine) {
        std::array<uint32_t, 32> seeds{};
        try {
            std::random_device device;
            for (uint32_t& seed : seeds) seed = device();
        } catch (const std::exception&) {
            throw std::out_of_range("invalid random_device value");
        }
        engine = std::make_unique<SFMT19937>(seeds.data(), seeds.size());
    }
    return *engine;
}

} // namespace hvn
