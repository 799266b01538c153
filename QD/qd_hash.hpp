#pragma once
// QD_NameHash: the player's hash of data keys, node names and archive entry names.
// CRC-32 table of the reflected polynomial 0xEDB88320, initial value 0, no final inversion,
// taken over the name's bytes from the last to the first. "" hashes to 0, "abc" to 0x27EF2D92.
// Record lookups compare the low 31 bits, child and archive lookups all 32.
#include <cstdint>
#include <string_view>

std::uint32_t QD_NameHash(std::string_view name) noexcept;
