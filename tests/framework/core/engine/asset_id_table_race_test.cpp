// Run under ThreadSanitizer too (scripts/tsan-tests.txt): handles come and go on several threads
// while the owner walks the table once a frame and changes its records.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "framework/core/engine/asset_id_table.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn {
namespace asset_id_table_race_test {

struct Record {
    int frames = 0;
};

TEST(AssetIDTableRace, AddEraseAndLookUpWhileTheOwnerIterates) {
    AssetIDTable<Record> table(U"Texture");
    table.setNullData(std::make_unique<Record>());

    std::atomic<bool> stop{false};
    hvn::test::TestThread owner("the owner's walks", [&] {
        while (!stop) {
            table.forEach([](uint32, Record& record) { ++record.frames; });
        }
    });

    std::vector<hvn::test::TestThread> users;
    for (int t = 0; t < 4; ++t) {
        users.emplace_back("user " + std::to_string(t), [&] {
            for (int i = 0; i < 2000; ++i) {
                const uint32 id = table.add(std::make_unique<Record>(), U"");
                ASSERT_NE(id, 0u);
                ASSERT_NE(table[id], nullptr);
                table.erase(id);
            }
        });
    }
    for (hvn::test::TestThread& user : users) user.join();
    stop = true;
    owner.join();

    EXPECT_EQ(table.size(), 1u);
    EXPECT_GT(table[0]->frames, 0);
}

} // namespace asset_id_table_race_test
} // namespace hvn
