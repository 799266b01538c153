#include "QD/qd_hash.hpp"

#include <gtest/gtest.h>

#include <cstdint>

TEST(QD_NameHash, KnownValues) {
    const struct {
        const char* name;
        std::uint32_t hash;
    } cases[] = {
        {"", 0u},
        {"abc", 0x27EF2D92u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QD_NameHash(c.name), c.hash) << c.name;
    }
}

TEST(QD_NameHash, TakesBytesFromLastToFirst) {
    // Plain CRC-32 update (no inversions) over the bytes in forward order.
    auto forward = [](const char* text) {
        std::uint32_t h = 0;
        for (const char* p = text; *p; ++p) {
            h ^= static_cast<unsigned char>(*p);
            for (int k = 0; k < 8; ++k) {
                h = (h & 1) ? (h >> 1) ^ 0xEDB88320u : h >> 1;
            }
        }
        return h;
    };
    EXPECT_EQ(QD_NameHash("MNG_01_0002"), forward("2000_10_GNM"));
    EXPECT_NE(QD_NameHash("ab"), QD_NameHash("ba"));
    // High bytes count as unsigned (code page 932 names).
    EXPECT_EQ(QD_NameHash("\x82\xa0"), forward("\xa0\x82"));
}
