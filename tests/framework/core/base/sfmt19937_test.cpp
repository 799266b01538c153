#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>
#include <vector>

#include "framework/core/base/sfmt19937.hpp"

namespace hvn {
namespace sfmt19937_test {

// Reference outputs of the published SFMT19937 test run (its output file), which this
// implementation reproduces: 32-bit draws after init_gen_rand(1234) and after init_by_array of
// {0x1234, 0x5678, 0x9abc, 0xdef0}; 64-bit draws after init_gen_rand(4321) and the same key.
constexpr uint32 Key[4] = {0x1234, 0x5678, 0x9abc, 0xdef0};

TEST(SFMT19937Test, ReproducesThePublishedOutputs) {
    SFMT19937 engine;
    engine.initGenRand(1234);
    const std::vector<uint32> bySeed = {3440181298u, 1564997079u, 1510669302u, 2930277156u, 1452439940u,
                                        3796268453u, 423124208u,  2143818589u, 3827219408u, 2987036003u};
    for (uint32 expected : bySeed) EXPECT_EQ(engine.next32(), expected);

    engine.initByArray(Key, 4);
    const std::vector<uint32> byArray = {2920711183u, 3885745737u, 3501893680u, 856470934u,  1421864068u,
                                         277361036u,  1518638004u, 2328404353u, 3355513634u, 64329189u};
    for (uint32 expected : byArray) EXPECT_EQ(engine.next32(), expected);

    engine.initGenRand(4321);
    for (uint64 expected : {16924766246869039260ull, 8201438687333352714ull, 2265290287015001750ull,
                            18397264611805473832ull}) {
        EXPECT_EQ(engine(), expected);
    }
}

TEST(SFMT19937Test, A64BitDrawJoinsTwoWordsLowFirst) {
    SFMT19937 words;
    SFMT19937 pairs;
    words.initByArray(Key, 4);
    pairs.initByArray(Key, 4);
    for (int i = 0; i < 700; ++i) { // crosses two regenerations
        const uint64 low = words.next32();
        const uint64 high = words.next32();
        ASSERT_EQ(pairs(), low | (high << 32)) << "draw " << i;
    }
}

TEST(SFMT19937Test, SeedingLeavesTheIndexAtTheEndSoThe313thDrawRegenerates) {
    SFMT19937 engine;
    engine.initByArray(Key, 4);
    EXPECT_EQ(engine.index(), 624);
    engine();
    EXPECT_EQ(engine.index(), 2);
    for (int i = 1; i < 312; ++i) engine();
    EXPECT_EQ(engine.index(), 624);
    engine(); // the 313th
    EXPECT_EQ(engine.index(), 2);
}

// After an odd count of 32-bit draws a 64-bit draw at the last word would need a word past the
// state: the last word is skipped and the next block's first pair comes instead. At any other odd
// index the draw takes the two words at the index.
TEST(SFMT19937Test, A64BitDrawAtTheLastWordStartsTheNextBlock) {
    SFMT19937 mixed;
    SFMT19937 reference;
    mixed.initByArray(Key, 4);
    reference.initByArray(Key, 4);
    std::vector<uint32> block;
    for (int i = 0; i < SFMT19937::StateWords; ++i) block.push_back(reference.next32());
    const uint64 nextBlockFirst = reference();

    mixed.next32();
    EXPECT_EQ(mixed(), block[1] | (uint64{block[2]} << 32)) << "an odd index inside the block";
    while (mixed.index() < SFMT19937::StateWords - 1) mixed.next32();
    EXPECT_EQ(mixed(), nextBlockFirst);
    EXPECT_EQ(mixed.index(), 2);
}

TEST(SFMT19937Test, KeysOfAnyLengthSeedDifferentStreams) {
    // Longer than the state, empty, and the 16-word key that seed() uses.
    std::vector<uint32> longKey(1000);
    for (size_t i = 0; i < longKey.size(); ++i) longKey[i] = static_cast<uint32>(i * 2654435761u);
    std::set<uint64> firsts;
    for (int32 length : {0, 1, 16, 1000}) {
        SFMT19937 engine;
        engine.initByArray(longKey.data(), length);
        firsts.insert(engine());
    }
    EXPECT_EQ(firsts.size(), 4u);
}

TEST(SFMT19937Test, ServesTheStandardDistributions) {
    SFMT19937 engine;
    engine.initByArray(Key, 4);
    std::uniform_int_distribution<int> die(1, 6);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(die(engine));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6}));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 100; ++i) {
        const double v = unit(engine);
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
}

TEST(ThreadRandomEngineTest, OnePerThreadEachSeededOnItsOwn) {
    SFMT19937* mine = &GetThreadRandomEngine();
    EXPECT_EQ(&GetThreadRandomEngine(), mine);

    SFMT19937* theirs = nullptr;
    uint64 theirFirst = 0;
    std::thread other([&] {
        theirs = &GetThreadRandomEngine();
        theirFirst = (*theirs)();
    });
    other.join();
    EXPECT_NE(theirs, mine);
    // Independent seeds: equal first draws would be a 2^-64 chance.
    SFMT19937 copy = *mine;
    EXPECT_NE(copy(), theirFirst);
}

} // namespace sfmt19937_test
} // namespace hvn
