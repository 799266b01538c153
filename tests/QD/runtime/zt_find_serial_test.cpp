// Looking objects up by serial: the first live object in list order with the serial, as a scan of
// the list finds it, also when the serial counter wraps and serials repeat; and a listed object's
// place in the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "QD/runtime/zt_game.hpp"
#include "tests/QD/runtime/runtime_fixture.hpp"

namespace zt_find_serial_test {

class FindSerialTest : public RuntimeTest {
protected:
    FindSerialTest() {
        project.MAXNORMAL = 300;
        game = std::make_unique<ZT_GAME>(project);
    }

    ZT_OBJECT* Scan(std::uint32_t serial) const {
        for (ZT_OBJECT* o : game->lists.objects) {
            if (o->Serial == serial) {
                return o;
            }
        }
        return nullptr;
    }

    // Every serial ever handed out, its neighbours and 0 are looked up both ways.
    void ExpectLookupsMatchTheScan(const std::set<std::uint32_t>& serials) {
        for (const std::uint32_t s : serials) {
            for (const std::uint32_t probe : {s - 1, s, s + 1}) {
                ZT_OBJECT* expected = probe == 0 ? nullptr : Scan(probe);
                ASSERT_EQ(game->FindSerial(static_cast<std::int32_t>(probe)), expected) << "serial " << probe;
            }
        }
        // Each listed object's place, also where another holds its serial.
        const ZT_OBJECT_LIST& list = game->lists.objects;
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list.IndexOf(list[i]), i) << "serial " << list[i]->Serial;
        }
    }
};

TEST_F(FindSerialTest, RepeatedSerialsAfterAWrapFindTheFirstInListOrder) {
    const QD_OBJECT& def = Character();
    game->lists.nextSerial = 0xFFFFFFFEu;
    ZT_OBJECT* beforeWrap = game->CreateObject(&def); // 0xFFFFFFFE
    game->CreateObject(&def);                          // 0xFFFFFFFF
    ZT_OBJECT* zero = game->CreateObject(&def);        // 0: never found
    ZT_OBJECT* one = game->CreateObject(&def);
    game->lists.nextSerial = 0xFFFFFFFEu; // the counter comes round again
    ZT_OBJECT* again = game->CreateObject(&def);
    ZT_OBJECT* oneAgain = nullptr;
    game->lists.nextSerial = 1;
    oneAgain = game->CreateObject(&def);
    ASSERT_EQ(zero->Serial, 0u);
    EXPECT_EQ(game->FindSerial(0), nullptr);
    EXPECT_EQ(game->FindSerial(-2), beforeWrap);
    EXPECT_EQ(game->FindSerial(1), one);

    // The first one goes: the next in list order takes its place.
    game->KillObject(beforeWrap);
    game->KillObject(one);
    game->FreeKilled();
    EXPECT_EQ(game->FindSerial(-2), again);
    EXPECT_EQ(game->FindSerial(1), oneAgain);
    ASSERT_EQ(game->lists.objects.Count(), 4);
    EXPECT_EQ(game->lists.objects.IndexOf(oneAgain), 3);
    game->Unlist(again);
    EXPECT_EQ(game->FindSerial(-2), nullptr);
    EXPECT_EQ(game->lists.objects.IndexOf(again), -1);
    EXPECT_EQ(game->lists.objects.IndexOf(oneAgain), 2);
}

TEST_F(FindSerialTest, LookupsEqualTheScanAfterRandomAddsAndFrees) {
    const QD_OBJECT& def = Character();
    std::set<std::uint32_t> serials;
    std::uint32_t state = 99u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (std::int32_t round = 0; round < 400; ++round) {
        const std::uint32_t action = next() % 10u;
        if (action < 5) {
            // Now and then the counter is set back, as a wrap would, so serials repeat.
            if (next() % 8u == 0) {
                game->lists.nextSerial = next() % 2u == 0 ? 0xFFFFFFF0u + next() % 16u : 1u + next() % 40u;
            }
            for (std::uint32_t n = next() % 6u; n > 0; --n) {
                if (ZT_OBJECT* o = game->CreateObject(&def)) {
                    serials.insert(o->Serial);
                }
            }
        } else if (action < 8) {
            for (ZT_OBJECT* o : game->lists.objects) {
                if (next() % 4u == 0) {
                    game->KillObject(o);
                }
            }
            game->FreeKilled();
        } else if (game->lists.objects.Count() > 0) {
            // A child goes with its parent: taken out of the list on its own.
            ZT_OBJECT* o = game->lists.objects[static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(game->lists.objects.Count()))];
            game->Unlist(o);
            game->FreeObject(o);
        }
        ExpectLookupsMatchTheScan(serials);
        if (HasFatalFailure()) {
            return;
        }
    }
    game->Cleanup();
    ExpectLookupsMatchTheScan(serials);
}

} // namespace zt_find_serial_test
