#include "framework/core/random_engine.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <thread>

namespace hvn {
namespace {

TEST(SFMT19937, SameKeySameSequenceAcrossBlockRegeneration) {
    const uint32_t key[] = {0x1234, 0x5678, 0x9abc, 0xdef0};
    const uint32_t other[] = {0x1234, 0x5678, 0x9abc, 0xdef1};
    SFMT19937 a(key, 4), b(key, 4), c(other, 4);
    bool differs = false;
    std::set<uint64_t> seen;
    int bits = 0;
    // 1000 draws: past the 312 64-bit outputs of one block, so regeneration runs several times.
    for (int i = 0; i < 1000; ++i) {
        const uint64_t x = a();
        ASSERT_EQ(x, b()) << i;
        differs = differs || x != c();
        seen.insert(x);
        bits += std::popcount(x);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_NEAR(bits / 1000.0, 32.0, 1.0); // both halves of every output carry random bits
}

TEST(SFMT19937, EachThreadHasItsOwnEngine) {
    SFMT19937* main = &GetThreadRandomEngine();
    EXPECT_EQ(main, &GetThreadRandomEngine());
    SFMT19937* other = nullptr;
    std::thread([&] { other = &GetThreadRandomEngine(); }).join();
    EXPECT_NE(main, other);
}

} // namespace
} // namespace hvn
