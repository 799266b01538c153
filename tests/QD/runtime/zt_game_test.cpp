// The runtime manager: pools, object creation from characters, kill and release, players and
// emitters.
#include "QD/runtime/zt_game.hpp"

#include <gtest/gtest.h>

#include "QD/qd_player.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_player.hpp"
#include "runtime_fixture.hpp"

namespace {

using ZtGame = RuntimeTest;

// Index of an object's slot in the normal pool.
std::int32_t SlotIndex(ZT_GAME& game, const ZT_OBJECT* o) {
    const ZT_POOL_SLOTS& slots = game.Slots(ZT_GAME::kNormal);
    for (std::int32_t i = 0; i < slots.Built(); ++i) {
        if (&slots[i].Object == o) {
            return i;
        }
    }
    return -1;
}

void Free(ZT_GAME& game, ZT_OBJECT* o) {
    game.Unlist(o);
    game.FreeObject(o);
}

} // namespace

TEST_F(ZtGame, FullPoolGivesNoneAndChangesNothingThenReusesTheFreedSlot) {
    std::vector<ZT_OBJECT*> taken;
    for (int i = 0; i < 10; ++i) {
        taken.push_back(game->AllocObject(ZT_GAME::kNormal));
        ASSERT_NE(taken.back(), nullptr);
    }
    const auto lastIndex = game->lists.lastIndex;
    const auto liveCount = game->lists.liveCount;
    const std::uint32_t serial = game->lists.nextSerial;

    EXPECT_EQ(game->AllocObject(ZT_GAME::kNormal), nullptr);
    EXPECT_EQ(game->lists.lastIndex, lastIndex);
    EXPECT_EQ(game->lists.liveCount, liveCount);
    EXPECT_EQ(game->lists.nextSerial, serial);
    EXPECT_EQ(game->lists.objects.Count(), 10);

    Free(*game, taken[3]);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 9);
    EXPECT_EQ(game->AllocObject(ZT_GAME::kNormal), taken[3]);
}

TEST_F(ZtGame, SearchStartsAfterTheLastTakenSlotAndWraps) {
    std::vector<ZT_OBJECT*> slot(10);
    for (int i = 0; i < 10; ++i) {
        ZT_OBJECT* o = game->AllocObject(ZT_GAME::kNormal);
        slot[static_cast<std::size_t>(SlotIndex(*game, o))] = o;
    }
    EXPECT_EQ(game->lists.lastIndex[ZT_GAME::kNormal], 0); // the first search began at slot 1
    Free(*game, slot[5]);
    EXPECT_EQ(game->AllocObject(ZT_GAME::kNormal), slot[5]);
    ASSERT_EQ(game->lists.lastIndex[ZT_GAME::kNormal], 5);

    // Slots 0 and 3 free: after 5 the search goes 6, 7, 8, 9 and wraps to 0 before reaching 3.
    Free(*game, slot[0]);
    Free(*game, slot[3]);
    EXPECT_EQ(game->AllocObject(ZT_GAME::kNormal), slot[0]);
    EXPECT_EQ(game->AllocObject(ZT_GAME::kNormal), slot[3]);
}

// A game start makes no slot; the search makes each as it first reaches it, the slots before it
// too (the first search begins at slot 1), and leaves the rest of the pool untouched.
TEST_F(ZtGame, ASlotIsMadeWhenTheSearchFirstReachesIt) {
    EXPECT_EQ(game->Slots(ZT_GAME::kNormal).Built(), 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(game->AllocObject(ZT_GAME::kNormal), nullptr);
    }
    EXPECT_EQ(game->Slots(ZT_GAME::kNormal).Built(), 3);
    EXPECT_EQ(game->Slots(ZT_GAME::kCritical).Built(), 0);
}

TEST_F(ZtGame, AllocationResetsTheRecord) {
    game->lists.nextSerial = 7;
    ZT_OBJECT* o = game->AllocObject(ZT_GAME::kNormal);
    o->Life = 5;
    o->Dying = 1;
    o->AttackSet.Boxes.Add({1, 2, 3, 4});
    Free(*game, o);
    ZT_OBJECT* again = nullptr;
    for (int i = 0; i < 10 && again != o; ++i) {
        again = game->AllocObject(ZT_GAME::kNormal);
    }
    ASSERT_EQ(again, o);
    EXPECT_EQ(o->Life, 0);
    EXPECT_EQ(o->Dying, 0);
    EXPECT_EQ(o->AttackSet.Boxes.Count(), 0);
    EXPECT_EQ(o->Priority, 3);
    EXPECT_EQ(o->TargetId, -1);
    EXPECT_EQ(o->Zoom, 0x10000);
    EXPECT_EQ(o->MulA, (ZT_COLOR4{1, 1, 1, 1}));
    EXPECT_EQ(o->MulB, (ZT_COLOR4{1, 1, 1, 1}));
    EXPECT_EQ(o->AddA, (ZT_COLOR4{0, 0, 0, 0}));
    EXPECT_EQ(o->Serial, 17u); // 7 + ten allocations since
    EXPECT_EQ(o->Game, game.get());
    EXPECT_EQ(o->Script, &o->ScriptContext);
    EXPECT_EQ(*o->SlotWord, 1u);
    EXPECT_EQ(o->Children.HeadKey(), INT32_MIN);
    EXPECT_EQ(o->Children.TailKey(), INT32_MAX);
}

TEST_F(ZtGame, ImportantCharactersComeFromTheCriticalPool) {
    const QD_OBJECT& important = Character(ZT_ATTR_IMPORTANT);
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(game->CreateObject(&important), nullptr);
    }
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kCritical], 10);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 0);
    EXPECT_EQ(game->CreateObject(&important), nullptr);
    EXPECT_NE(game->CreateObject(&Character()), nullptr);

    // Freeing returns the slot to the pool it came from, even when the definition changed since.
    ZT_OBJECT* o = game->lists.objects[0];
    o->Def = &Character();
    Free(*game, o);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kCritical], 9);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 1);
}

TEST_F(ZtGame, CreateObjectCopiesTheCharacter) {
    QD_OBJECT& def = Character(ZT_ATTR_LIFE_GAUGE | ZT_ATTR_TIME_STOP);
    def.PARAM = {-2, 40, 3, 4, 500, 0, 0, 0, 0, 0, 0};
    ZT_OBJECT* o = game->CreateObject(&def);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Def, &def);
    EXPECT_EQ(o->PatternCode, -2);
    EXPECT_EQ(o->Attrib, def.ATTRIB);
    EXPECT_EQ(o->Life, 40);
    EXPECT_EQ(o->MaxLife, 40);
    EXPECT_EQ(o->AttackPower, 3);
    EXPECT_EQ(o->DefencePower, 4);
    EXPECT_EQ(o->Score, 500);
    EXPECT_EQ(game->lists.lifeGaugeObject, o);
    EXPECT_TRUE(game->step.timeStop);
    EXPECT_EQ(game->CreateObject(nullptr), nullptr);

    Free(*game, o);
    EXPECT_EQ(game->lists.lifeGaugeObject, nullptr);
}

TEST_F(ZtGame, KindGivesMaskGroupAndPriority) {
    struct Row {
        std::int32_t kind;
        std::uint32_t mask, group;
        std::int32_t priority;
    };
    const Row rows[] = {
        {0, 16, 1, 3},    {1, 0, 2, 7},     {2, 16, 4, 3},  {3, 16, 8, 3},  {4, 512, 16, 3},
        {5, 1, 32, 3},    {6, 11, 192, 3},  {7, 2, 128, 3}, {8, 15, 256, 3}, {9, 0, 512, 3},
        {10, 9, 64, 3},   {11, 25, 29, 3},  {13, 0, 0, 3},  {-1, 0, 0, 3},
    };
    for (const Row& row : rows) {
        ZT_OBJECT* o = game->CreateObject(&Character(0, row.kind));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->AttackMask, row.mask) << "KIND " << row.kind;
        EXPECT_EQ(o->DefenceGroup, row.group) << "KIND " << row.kind;
        EXPECT_EQ(o->Priority, row.priority) << "KIND " << row.kind;
        Free(*game, o);
    }
    QD_OBJECT& user = Character(0, QD_OBJKIND_USER);
    user.KINDATK = 0xFFFF;
    user.KINDDEF = 0x8001;
    user.KINDPRIO = 12;
    ZT_OBJECT* o = game->CreateObject(&user);
    EXPECT_EQ(o->AttackMask, 0xFFFFu);
    EXPECT_EQ(o->DefenceGroup, 0x8001u);
    EXPECT_EQ(o->Priority, 12);
}

TEST_F(ZtGame, KillQueuesOnceAndTheKillPassFreesOnce) {
    ZT_OBJECT* o = game->CreateObject(&Character());
    game->KillObject(o);
    game->KillObject(o);
    EXPECT_EQ(game->lists.killList.Count(), 1);
    EXPECT_EQ(o->Dying, 1);
    game->FreeKilled();
    EXPECT_EQ(game->lists.objects.Count(), 0);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 0);
    game->FreeObject(o); // already free: the count stays
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 0);
}

TEST_F(ZtGame, ReleasingAParentFreesItsChildrenAndEmitters) {
    const QD_OBJECT& def = Character();
    ZT_OBJECT* parent = game->CreateObject(&def);
    ZT_OBJECT* child = game->CreateObject(&def);
    ZT_OBJECT* grandchild = game->CreateObject(&def);
    ZT_OBJECT* other = game->CreateObject(&def);
    parent->Serial = 100;
    child->Serial = 101;
    grandchild->Serial = 102;
    child->ParentId = 100;
    grandchild->ParentId = 101;
    game->KillObject(grandchild); // queued and freed with its parent first
    ZT_DANMAK* mine = game->AddDanmak(nullptr, nullptr, parent);
    ZT_DANMAK* theirs = game->AddDanmak(nullptr, nullptr, other);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(game->AddDanmak(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(parent->EmitterCount, 1);

    game->KillObject(parent);
    game->FreeKilled();
    ASSERT_EQ(game->lists.objects.Count(), 1);
    EXPECT_EQ(game->lists.objects[0], other);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 1);
    // Stopped and its charge given back at once; deleted by the next sweep.
    EXPECT_TRUE(mine->Removed);
    EXPECT_EQ(game->budget.Entries(ZT_RUN_EMITTERS), 1);
    game->SweepEmitters(false);
    ASSERT_EQ(game->lists.emitters.Count(), 1);
    EXPECT_EQ(game->lists.emitters[0], theirs);
}

TEST_F(ZtGame, TheKillPassFreesChildrenOfChildrenThatWereNotKilled) {
    game->lists.nextSerial = 1;
    const QD_OBJECT& def = Character();
    ZT_OBJECT* lone = game->CreateObject(&def);
    ZT_OBJECT* parent = game->CreateObject(&def);
    ZT_OBJECT* child = game->CreateObject(&def);
    ZT_OBJECT* grandchild = game->CreateObject(&def);
    ZT_OBJECT* other = game->CreateObject(&def);
    child->ParentId = static_cast<std::int32_t>(parent->Serial);
    grandchild->ParentId = static_cast<std::int32_t>(child->Serial);
    game->KillObject(lone);
    game->KillObject(parent);
    game->FreeKilled();
    ASSERT_EQ(game->lists.objects.Count(), 1);
    EXPECT_EQ(game->lists.objects[0], other);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 1);
}

// Each kill pass is a release batch of its own; what the first one learnt of the children must not
// stand in for the next one's look at the live list.
TEST_F(ZtGame, EveryKillPassFreesTheKilledParentsChildrenNotOnlyTheFirst) {
    game->lists.nextSerial = 1;
    const QD_OBJECT& def = Character();
    ZT_OBJECT* other = game->CreateObject(&def);
    for (std::int32_t pass = 1; pass <= 3; ++pass) {
        ZT_OBJECT* parent = game->CreateObject(&def);
        ZT_OBJECT* child = game->CreateObject(&def);
        child->ParentId = static_cast<std::int32_t>(parent->Serial);
        game->KillObject(parent);
        game->FreeKilled();
        ASSERT_EQ(game->lists.objects.Count(), 1) << "kill pass " << pass;
        EXPECT_EQ(game->lists.objects[0], other) << "kill pass " << pass;
        EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 1) << "kill pass " << pass;
    }
}

TEST_F(ZtGame, ParentLoopsAreFreedOnce) {
    game->lists.nextSerial = 1; // as every stage start sets it: serial 0 is nobody's parent
    const QD_OBJECT& def = Character();
    ZT_OBJECT* a = game->CreateObject(&def);
    ZT_OBJECT* b = game->CreateObject(&def);
    a->ParentId = static_cast<std::int32_t>(b->Serial);
    b->ParentId = static_cast<std::int32_t>(a->Serial);
    game->FreeObject(a); // still listed: b's release finds a again
    game->Unlist(a);
    EXPECT_EQ(game->lists.objects.Count(), 0);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 0);
}

// A parent chain as long as both pools freed from its head, and a character that is the segment
// of its own joint made until its pool is full: neither follows its data with the call stack.
TEST_F(ZtGame, AParentChainAsLongAsBothPoolsIsFreedFromItsHead) {
    project.MAXNORMAL = ZT_GAME::kMaxPool;
    project.MAXCRITICAL = ZT_GAME::kMaxPool;
    game = std::make_unique<ZT_GAME>(project);
    game->lists.nextSerial = 1;
    std::vector<ZT_OBJECT*> chain;
    for (const std::int32_t pool : {ZT_GAME::kNormal, ZT_GAME::kCritical}) {
        for (std::int32_t i = 0; i < ZT_GAME::kMaxPool; ++i) {
            ZT_OBJECT* o = game->AllocObject(pool);
            ASSERT_NE(o, nullptr);
            o->ParentId = chain.empty() ? 0 : static_cast<std::int32_t>(chain.back()->Serial);
            chain.push_back(o);
        }
    }
    Free(*game, chain.front());
    EXPECT_EQ(game->lists.objects.Count(), 0);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kNormal], 0);
    EXPECT_EQ(game->lists.liveCount[ZT_GAME::kCritical], 0);
}

TEST_F(ZtGame, ACharacterThatIsItsOwnSegmentFillsItsPoolInOrder) {
    project.MAXNORMAL = ZT_GAME::kMaxPool;
    game = std::make_unique<ZT_GAME>(project);
    game->lists.nextSerial = 1;
    QD_OBJECT& def = Character(ZT_ATTR_JOINTS);
    def.BORN.CONTROL = ZT_JOINTSET::kForward;
    def.BORN.joints.resize(1);
    def.BORN.joints[0].object = &def;

    ZT_OBJECT* head = game->CreateObject(&def);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(game->lists.objects.Count(), ZT_GAME::kMaxPool);
    EXPECT_EQ(game->lists.objects[0], head);
    // Serials in the order made, each a segment of the one before, each with its kind set.
    std::int32_t wrong = 0;
    for (std::int32_t i = 0; i < ZT_GAME::kMaxPool; ++i) {
        const ZT_OBJECT& o = *game->lists.objects[i];
        const ZT_OBJECT* next = i + 1 < ZT_GAME::kMaxPool ? game->lists.objects[i + 1] : nullptr;
        const std::uint32_t segment = next != nullptr ? next->Serial : 0;
        const std::int32_t parent = i > 0 ? static_cast<std::int32_t>(game->lists.objects[i - 1]->Serial) : 0;
        if (o.Serial != static_cast<std::uint32_t>(i + 1) || o.ParentId != parent || o.Joints == nullptr ||
            o.Joints->Joints[0].SegmentSerial != segment || o.AttackMask != 16) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A chain of three joints whose middle segment has a joint of its own: each joint's segment is
// made, with its own segments, before the next joint's, so serials and the object list follow the
// joints' order, and every segment sits on its own joint.
TEST_F(ZtGame, AChainsSegmentsAreMadeJointByJointInOrder) {
    game->lists.nextSerial = 1;
    const auto chain = [this](std::vector<QD_OBJECT*> segments) -> QD_OBJECT& {
        QD_OBJECT& def = Character(ZT_ATTR_JOINTS);
        def.BORN.CONTROL = ZT_JOINTSET::kForward;
        def.BORN.joints.resize(segments.size());
        for (std::size_t k = 0; k < segments.size(); ++k) {
            def.BORN.joints[k].object = segments[k];
        }
        return def;
    };
    QD_OBJECT& first = Character();
    QD_OBJECT& inner = Character();
    QD_OBJECT& middle = chain({&inner});
    QD_OBJECT& last = Character();
    const QD_OBJECT& head = chain({&first, &middle, &last});

    ZT_OBJECT* made = game->CreateObject(&head);
    ASSERT_NE(made, nullptr);
    const QD_OBJECT* order[] = {&head, &first, &middle, &inner, &last};
    ASSERT_EQ(game->lists.objects.Count(), 5);
    for (std::int32_t i = 0; i < 5; ++i) {
        const ZT_OBJECT& o = *game->lists.objects[i];
        EXPECT_EQ(o.Def, order[i]) << "object " << i;
        EXPECT_EQ(o.Serial, static_cast<std::uint32_t>(i + 1)) << "object " << i;
    }
    // Joint k holds the segment of its own definition: serials 2, 3 and 5; the middle's joint 4.
    const std::uint32_t headSegments[] = {2, 3, 5};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(made->Joints->Joints[k].SegmentSerial, headSegments[k]) << "joint " << k;
        const ZT_OBJECT& segment = *game->lists.objects[static_cast<std::int32_t>(headSegments[k]) - 1];
        EXPECT_EQ(segment.JointIndex, static_cast<std::int32_t>(k)) << "joint " << k;
        EXPECT_EQ(segment.ParentId, static_cast<std::int32_t>(made->Serial)) << "joint " << k;
    }
    const ZT_OBJECT& middleMade = *game->lists.objects[2];
    ASSERT_NE(middleMade.Joints, nullptr);
    EXPECT_EQ(middleMade.Joints->Joints[0].SegmentSerial, 4u);
    EXPECT_EQ(game->lists.objects[3]->ParentId, static_cast<std::int32_t>(middleMade.Serial));
    game->Cleanup(); // before the definitions go
}

TEST_F(ZtGame, CreatePlayerMakesOneAndKeepsIt) {
    QD_PLAYER def;
    def.OBJGUID = QD_MNG_REF{1, &Character()};
    project.players.Add(QD_MNG_REF{5, &def});
    project.PARAM = {4, 5, 6, 0};
    EXPECT_EQ(game->CreatePlayer(1), nullptr);
    EXPECT_EQ(game->CreatePlayer(-1), nullptr);
    ZT_PLAYER* p = game->CreatePlayer(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->remains, 4);
    EXPECT_EQ(p->bombs, 5);
    EXPECT_EQ(p->continues, 6);
    EXPECT_EQ(p->score, 0);
    EXPECT_EQ(p->def, &def);
    EXPECT_EQ(game->CreatePlayer(0), p);
    EXPECT_EQ(game->lists.players.Count(), 1);
    game->Cleanup(); // before def goes
}
