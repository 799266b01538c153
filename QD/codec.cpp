/*
 * Stores and reads 32-bit words in a growable byte array, lowest byte first, so the stored form
 * does not depend on the machine's byte order, and gives the base codec its empty bodies.
 */
#include "QD/codec.hpp"

#include <algorithm>
#include <cstring>

void CODEC_BUFFER::EnsureRoom(std::size_t n) {
    if (Remaining() < n) {
        bytes.resize(position + n);
    }
}

void CODEC_BUFFER::WriteWord(std::uint32_t word) {
    EnsureRoom(4);
    const std::uint8_t le[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    std::memcpy(Here(), le, 4);
    position += 4;
}

bool CODEC_BUFFER::ReadWord(std::uint32_t& word) noexcept {
    // A failed read leaves both word and position as they were.
    if (Remaining() < 4) {
        return false;
    }
    const std::uint8_t* p = Here();
    word = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    position += 4;
    return true;
}

void CODEC::Encode(CODEC_BUFFER&, CODEC_BUFFER&) {}

void CODEC::Decode(CODEC_BUFFER&, CODEC_BUFFER&) {}
