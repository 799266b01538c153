#include "QD/qd_array.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace {

struct Record {
    std::int32_t a;
    std::int16_t b;
};

// No padding: its default is all zero bytes, checked where it is compiled.
struct Pair {
    std::int32_t a = 0;
    std::int32_t b = 0;
};

} // namespace

TEST(QD_ARRAY, StartsInlineAndDoubles) {
    QD_ARRAY<std::int32_t> array;
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 16);
    EXPECT_TRUE(array.IsInline());
    for (std::int32_t i = 0; i < 16; ++i) {
        array.Add(i);
    }
    EXPECT_TRUE(array.IsInline());
    array.Add(16);
    EXPECT_FALSE(array.IsInline());
    EXPECT_EQ(array.Capacity(), 32);
    for (std::int32_t i = 17; i < 33; ++i) {
        array.Add(i);
    }
    EXPECT_EQ(array.Capacity(), 64);
    ASSERT_EQ(array.Count(), 33);
    for (std::int32_t i = 0; i < 33; ++i) {
        EXPECT_EQ(array[i], i);
    }
    array.Clear();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 16);
    EXPECT_TRUE(array.IsInline());
    array.Add(7);
    EXPECT_EQ(array[0], 7);
}

TEST(QD_ARRAY, AddingAnOwnElementWhileGrowing) {
    QD_ARRAY<Record> array;
    for (std::int16_t i = 0; i < 16; ++i) {
        array.Add(Record{i * 10, i});
    }
    array.Add(array[3]); // the source lives in the storage that is being replaced
    EXPECT_EQ(array[16].a, 30);
    EXPECT_EQ(array[16].b, 3);
}

TEST(QD_ARRAY, Reserve) {
    QD_ARRAY<void*> array;
    array.Reserve(16); // the inline capacity itself: must stay inline (else Clear would leak)
    EXPECT_TRUE(array.IsInline());
    array.Reserve(8);
    EXPECT_EQ(array.Capacity(), 16);
    array.Add(&array);
    array.Reserve(100);
    EXPECT_EQ(array.Capacity(), 100);
    EXPECT_FALSE(array.IsInline());
    EXPECT_EQ(array[0], &array);
    array.Reserve(50);
    EXPECT_EQ(array.Capacity(), 100);
}

// Default elements after the kept ones: in the inline storage, in heap storage already there (both
// holding earlier elements' bytes) and in storage made for them; a later Add grows on from there.
TEST(QD_ARRAY, AddDefaults) {
    for (const std::int32_t earlier : {4, 40}) {
        SCOPED_TRACE(earlier);
        QD_ARRAY<Pair> array;
        for (std::int32_t i = 0; i < earlier; ++i) {
            array.Add(Pair{i + 1, 7});
        }
        array.RemoveAll();
        array.Add(Pair{-1, -2});
        array.AddDefaults(0);
        array.AddDefaults(earlier - 2);
        ASSERT_EQ(array.Count(), earlier - 1);
        array.AddDefaults(100);
        array.Add(Pair{3, 4});
        ASSERT_EQ(array.Count(), earlier + 100);
        EXPECT_EQ(array[0].a, -1);
        EXPECT_EQ(array[0].b, -2);
        for (std::int32_t i = 1; i < array.Count() - 1; ++i) {
            ASSERT_EQ(array[i].a, 0) << i;
            ASSERT_EQ(array[i].b, 0) << i;
        }
        EXPECT_EQ(array[array.Count() - 1].a, 3);
    }
    QD_ARRAY<Pair> array;
    array.Add(Pair{1, 1});
    EXPECT_THROW(array.AddDefaults(QD_ARRAY<Pair>::kMaxCapacity), std::length_error);
    EXPECT_EQ(array.Count(), 1);
}
