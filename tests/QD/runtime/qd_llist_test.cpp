// The ordered linked list runtime objects keep their children in.
#include "QD/qd_llist.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

std::vector<int> Values(QD_LLIST<int>& list) {
    std::vector<int> out;
    for (auto* n = list.First(); n != list.End(); n = n->next) {
        out.push_back(n->value);
    }
    return out;
}

// The values walked from the tail back to the head, put back in forward order.
std::vector<int> ValuesBackwards(QD_LLIST<int>& list) {
    std::vector<int> out;
    for (auto* n = list.End()->prev; n != nullptr && n->prev != nullptr; n = n->prev) {
        out.push_back(n->value);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// What the list must hold after inserting value i with keys[i], in order: a stable sort by key.
std::vector<int> StableByKey(const std::vector<std::int32_t>& keys) {
    std::vector<int> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)]; });
    return order;
}

std::vector<std::int32_t> Keys(std::size_t n, const std::function<std::int32_t(std::size_t)>& key) {
    std::vector<std::int32_t> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = key(i);
    }
    return keys;
}

// n keys drawn from `pool` distinct random values spread over the whole int32 range.
std::vector<std::int32_t> RandomKeys(std::size_t n, std::size_t pool, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    std::vector<std::int32_t> values(pool);
    for (std::int32_t& v : values) {
        v = any(random);
    }
    std::uniform_int_distribution<std::size_t> pick(0, pool - 1);
    return Keys(n, [&](std::size_t) { return values[pick(random)]; });
}

// n keys from lo to hi.
std::vector<std::int32_t> RandomKeysIn(std::size_t n, std::int32_t lo, std::int32_t hi, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> key(lo, hi);
    return Keys(n, [&](std::size_t) { return key(random); });
}

struct KeyCase {
    const char* what;
    std::vector<std::int32_t> keys;
};

std::vector<KeyCase> MixedKeyCases() {
    return {
        {"the eleven child priorities, many of each", RandomKeysIn(3000, -5, 5, 1)},
        {"the ends of the range among a few others",
         Keys(1000, [keys = RandomKeysIn(1000, 0, 4, 2)](std::size_t i) {
             constexpr std::int32_t kOf[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
             return kOf[keys[i]];
         })},
        {"wide keys, a few repeated", RandomKeys(2000, 500, 3)},
        {"rising runs that fall back", Keys(2000, [](std::size_t i) { return static_cast<std::int32_t>(i / 7 % 13) - 6; })},
        {"falling, in runs of equals", Keys(1000, [](std::size_t i) { return 5 - static_cast<std::int32_t>(i / 100); })},
    };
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

// Mixed keys in any order give the stable sort by key, both ways along the links, also after the
// list was emptied either way.
TEST(QdLlist, MixedKeysGiveTheStableSortByKey) {
    enum class Before { Nothing, FreeAll, Clear };
    for (const KeyCase& c : MixedKeyCases()) {
        for (const Before before : {Before::Nothing, Before::FreeAll, Before::Clear}) {
            SCOPED_TRACE(testing::Message() << c.what << ", emptied by "
                                            << (before == Before::FreeAll ? "FreeAll" : before == Before::Clear ? "Clear" : "nothing"));
            QD_LLIST<int> list;
            if (before != Before::Nothing) {
                // What was there before must leave no trace: the keys of the case and others.
                for (std::size_t i = 0; i < c.keys.size(); i += 3) {
                    list.Insert(-1, c.keys[i]);
                    list.Insert(-2, c.keys[i] ^ 1);
                }
                if (before == Before::FreeAll) {
                    list.FreeAll();
                } else {
                    list.Clear();
                }
                ASSERT_TRUE(list.Empty());
            }
            for (std::size_t i = 0; i < c.keys.size(); ++i) {
                list.Insert(static_cast<int>(i), c.keys[i]);
            }
            const std::vector<int> expected = StableByKey(c.keys);
            EXPECT_EQ(Values(list), expected);
            EXPECT_EQ(ValuesBackwards(list), expected);
            EXPECT_EQ(list.Count(), static_cast<std::int32_t>(c.keys.size()));
        }
    }
}

// The nodes (and index keys) an insert looks at stay a few in the usual order, keys that do not
// fall, and grow with the logarithm of the distinct keys otherwise; never with the length.
TEST(QdLlist, AnInsertLooksAtAFewPlacesWhateverTheListsLength) {
    constexpr std::size_t kCount = 10000;
    // An append looks at the last node, and compares twice when its key is new to the index. A
    // search of the index compares at most twice its depth, and its insert a few more.
    const auto logarithmic = [](std::size_t distinct) {
        return 2 * static_cast<std::int64_t>(std::bit_width(distinct)) + 4;
    };
    const struct {
        const char* what;
        std::vector<std::int32_t> keys;
        std::int64_t most;
    } cases[] = {
        {"equal keys", Keys(kCount, [](std::size_t) { return 0; }), 3},
        {"the eleven priorities rising, in runs", Keys(kCount, [](std::size_t i) { return static_cast<std::int32_t>(i * 11 / kCount) - 5; }), 3},
        {"distinct rising keys", Keys(kCount, [](std::size_t i) { return static_cast<std::int32_t>(i) * 3 - 20000; }), 3},
        {"the eleven priorities mixed", RandomKeysIn(kCount, -5, 5, 4), logarithmic(11)},
        {"wide keys mixed", RandomKeys(kCount, kCount, 5), logarithmic(kCount)},
    };
    for (const auto& c : cases) {
        QD_LLIST<int> list;
        std::int64_t most = 0;
        std::size_t worst = 0;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            const std::int64_t visits = list.Insert(static_cast<int>(i), c.keys[i]);
            if (visits > most) {
                most = visits;
                worst = i;
            }
        }
        EXPECT_LE(most, c.most) << c.what << ": insert " << worst;
        EXPECT_EQ(Values(list), StableByKey(c.keys)) << c.what;
    }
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

// Lists sharing a spare keep the stable sort by key through emptyings; the spare keeps what an
// emptied list gave back, up to its bound (past it the nodes are freed), and inserts take from it.
TEST(QdLlist, ListsSharingASpareReuseItsNodesWithinItsBound) {
    QD_LLIST<int>::SPARE spare(50);
    QD_LLIST<int> a;
    QD_LLIST<int> b;
    a.UseSpare(&spare);
    b.UseSpare(&spare);
    for (const KeyCase& c : MixedKeyCases()) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 3; ++round) {
            std::vector<std::int32_t> small(c.keys.begin(), c.keys.begin() + 30);
            for (std::size_t i = 0; i < small.size(); ++i) {
                a.Insert(static_cast<int>(i), small[i]);
            }
            for (std::size_t i = 0; i < c.keys.size(); ++i) {
                b.Insert(static_cast<int>(i), c.keys[i]);
            }
            EXPECT_EQ(Values(a), StableByKey(small));
            EXPECT_EQ(ValuesBackwards(b), StableByKey(c.keys));
            a.FreeAll();
            EXPECT_EQ(spare.KeptNodes(), 30); // all of a's, taken again by the next round
            b.FreeAll();                      // more than the bound leaves: freed
            EXPECT_EQ(spare.KeptNodes(), 30);
            EXPECT_TRUE(a.Empty());
            EXPECT_TRUE(b.Empty());
        }
    }
    a.Insert(1, 0);
    EXPECT_EQ(spare.KeptNodes(), 29);
    a.UseSpare(nullptr); // back to the heap: its node returns to the spare first
    EXPECT_EQ(spare.KeptNodes(), 30);
    a.Insert(2, 0);
    EXPECT_EQ(spare.KeptNodes(), 30);
    EXPECT_EQ(Values(a), (std::vector<int>{2}));
}
