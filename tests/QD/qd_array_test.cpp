#include "QD/qd_array.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Record {
    std::int32_t a;
    std::int16_t b;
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
