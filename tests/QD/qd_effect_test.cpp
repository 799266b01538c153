// QD_EFFECT: the seed list as counted and indexed children.
#include "QD/qd_effect.hpp"

#include <gtest/gtest.h>

#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "mng_round_trip.hpp"

TEST(QD_EFFECT, SeedsFollowSeednumAndSaveAsEmptyIndexedChildren) {
    QD_PROJECT project;
    auto* effect = QD_MngCast<QD_EFFECT>(project.CreateMng(QD_KIND_EFFECT));
    EXPECT_TRUE(effect->seeds.empty());

    QD_NODE node;
    // SEEDNUM says 3 while one SEED child exists, so a size of 3 shows that the key sets the
    // length of the list, not the children.
    node.WriteInt("SEEDNUM", 3);
    node.CreateIndexedChild("SEED", 0)->WriteInt("X", 1); // keys of a seed are not the player's
    effect->Load(node);
    effect->Load(node);
    EXPECT_EQ(effect->seeds.size(), 3u) << "a second load starts from an empty list";

    QD_NODE saved;
    effect->Save(saved);
    EXPECT_TRUE(EndsWithKeys(saved, {"EDIT", "SEEDNUM"}));
    EXPECT_EQ(QD_ReadInt(saved, "SEEDNUM", -1), 3);
    ASSERT_EQ(saved.Children().Count(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        const QD_NODE* seed = saved.FindIndexedChild("SEED", i);
        EXPECT_EQ(seed, saved.Children()[i]);
        // Nothing is written inside a seed, so the X loaded above does not survive the save.
        EXPECT_EQ(seed->Used(), 0);
    }
    ExpectStableRoundTrip(*effect);
}

TEST(QD_EFFECT, SeednumAbsentNegativeOrHuge) {
    struct Case {
        const char* name;
        bool stored;
        std::int32_t seednum;
        std::size_t seeds;
    };
    const Case cases[] = {
        {"absent", false, 0, 0},
        {"negative", true, -5, 0},
        {"huge", true, 0x7FFFFFFF, static_cast<std::size_t>(QD_EFFECT::kMaxSeeds)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QD_NODE node;
        // The absent case leaves the key out altogether; its seednum value is not used.
        if (c.stored) {
            node.WriteInt("SEEDNUM", c.seednum);
        }
        // Each case has one SEED child, so counting children would give 1 where 0 is expected.
        node.CreateIndexedChild("SEED", 0);
        QD_EFFECT effect;
        // Two seeds are present beforehand, so an expected 0 also proves that Load empties the
        // list.
        effect.seeds.resize(2);
        effect.Load(node);
        EXPECT_EQ(effect.seeds.size(), c.seeds);
    }
    QD_EFFECT empty;
    QD_NODE saved;
    empty.Save(saved);
    // The fallback of -1 tells a stored 0 from a missing key: an empty effect still writes
    // SEEDNUM.
    EXPECT_EQ(QD_ReadInt(saved, "SEEDNUM", -1), 0);
}
