// A 16-bit mono PCM WAVE file of the given samples, as the shell's sound tests hand to the player.
#pragma once
#include <cstdint>
#include <vector>

namespace hvn::test {

inline std::vector<std::uint8_t> MonoPcmWave(std::uint32_t rate, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    const auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto frames = static_cast<std::uint32_t>(samples.size());
    text("RIFF");
    u32(36 + frames * 2);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(frames * 2);
    for (const std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    return out;
}

} // namespace hvn::test
