// The ordered linked list runtime objects keep their children in.
#include "QD/qd_llist.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Values(QD_LLIST<int>& list) {
    std::vector<int> out;
    for (auto* n = list.First(); n != list.End(); n = n->next) {
        out.push_back(n->value);
    }
    return out;
}

} // namespace

TEST(QdLlist, KeepsAscendingKeysAndInsertionOrderAmongEquals) {
    QD_LLIST<int> list;
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.HeadKey(), INT32_MIN);
    EXPECT_EQ(list.TailKey(), INT32_MAX);
    list.Insert(1, 0);
    list.Insert(2, -5);
    list.Insert(3, 5);
    list.Insert(4, 0);
    list.Insert(5, -5);
    list.Insert(6, INT32_MAX);
    list.Insert(7, INT32_MIN);
    EXPECT_EQ(Values(list), (std::vector<int>{7, 2, 5, 1, 4, 3, 6}));
    EXPECT_EQ(list.Count(), 7);
    // The back links mirror the forward ones.
    std::vector<int> backwards;
    for (auto* n = list.End()->prev; n != nullptr && n->prev != nullptr; n = n->prev) {
        backwards.push_back(n->value);
    }
    EXPECT_EQ(backwards, (std::vector<int>{6, 3, 4, 1, 5, 2, 7}));
}

TEST(QdLlist, ClearAndFreeAllEmptyTheList) {
    QD_LLIST<int> list;
    list.Insert(9, 1);
    list.Insert(8, 2);
    list.Insert(9, 3);
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Count(), 0);
    list.Insert(1, 1);
    list.Insert(2, 2);
    list.FreeAll();
    EXPECT_TRUE(list.Empty());
    list.Insert(3, 0);
    EXPECT_EQ(Values(list), (std::vector<int>{3}));
}
