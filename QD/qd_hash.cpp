/*
 * Hashes a name with one table step per byte; the table is built at compile time, so the first
 * call needs no set-up.
 */
#include "QD/qd_hash.hpp"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        }
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> s_table = MakeTable();
static_assert(s_table[1] == 0x77073096u);

} // namespace

std::uint32_t QD_NameHash(std::string_view name) noexcept {
    std::uint32_t h = 0;
    for (auto it = name.rbegin(); it != name.rend(); ++it) {
        // For a single byte of value 1, h is 0 and the result is s_table[1], 0x77073096.
        h = (h >> 8) ^ s_table[(h ^ static_cast<unsigned char>(*it)) & 0xFF];
    }
    return h;
}
