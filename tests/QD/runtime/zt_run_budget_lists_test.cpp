// Barrage emitters and pending formations in the run-time budget: a script that starts one at
// every cell it visits stops at the budget, a refused one leaves its task going on, and every path
// that deletes one gives its charge back, once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QD/qd_danmak.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_script.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "game_fixture.hpp"
#include "tests/framework/media/test_engine.hpp"

namespace zt_run_budget_lists_test {

constexpr std::int8_t kBarrage = 1;
constexpr std::int8_t kStop = 2;
constexpr std::int8_t kFormation = 5;
constexpr std::int32_t kAssetSlot = 10; // where the link pass keeps a barrage's or a group's asset
constexpr std::int32_t kForever = 0x7fffffff;

// A command cell and the asset its slot refers to.
struct CellSpec {
    std::int8_t group = 0;
    std::int8_t index = 0;
    std::int8_t wait = ZT_WAIT_NONE;
    QD_MNG* asset = nullptr;
    std::int32_t frame = 0;
};

// The fixture's helpers are public: the rows below use them.
class ListBudget : public GameTest {
public:
    using GameTest::AddCharacter;
    using GameTest::AddGroup;
    using GameTest::game;
    using GameTest::Place;
    using GameTest::Steps;

    ListBudget() {
        project.MAXNORMAL = 100;
        game = std::make_unique<ZT_GAME>(project);
        game->host = &host;
        stage = AddStage(kForever);
        Steps(1); // the game starts the stage
        barrage = Barrage(kForever);
    }

    QD_DANMAK* Barrage(std::int32_t life) {
        auto* b = static_cast<QD_DANMAK*>(project.CreateMng(QD_KIND_DANMAK));
        b->LIFEFRAME = life;
        return b;
    }
    // A group of `members` members without a character: each formation of it finishes at once
    // and, with no member to die, would stay queued for the rest of the stage.
    QD_GROUP* EmptyGroup(std::size_t members) {
        auto* g = static_cast<QD_GROUP*>(project.CreateMng(QD_KIND_GROUP));
        g->members.resize(members);
        return g;
    }
    // A script of one sheet of these cells, top to bottom; after the last its task is back at the
    // first, and a cell that goes on at once is visited again in the same step, up to the task's
    // cell limit.
    QD_SCRIPT& Script(const std::vector<CellSpec>& cells) {
        auto* s = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
        QD_SHEET& sheet = s->sheets[0];
        sheet.Reset(1, static_cast<std::int32_t>(cells.size()));
        sheet.GATEX = 0;
        sheet.GATEY = 0;
        for (std::size_t y = 0; y < cells.size(); ++y) {
            QD_LOGIC& c = *sheet.Cell(0, static_cast<std::int32_t>(y));
            c.GROUP = cells[y].group;
            c.INDEX = cells[y].index;
            c.WAIT = cells[y].wait;
            c.FRAME = cells[y].frame;
        }
        s->Link();
        for (std::size_t y = 0; y < cells.size(); ++y) {
            if (cells[y].asset != nullptr) {
                sheet.Cell(0, static_cast<std::int32_t>(y))->SetParamRef(kAssetSlot, cells[y].asset);
            }
        }
        return *s;
    }
    ZT_OBJECT* Runner(QD_SCRIPT& script) {
        ZT_OBJECT* o = game->CreateObject(AddCharacter(), &script);
        o->Pos = {100, 100};
        o->SyncWorld();
        return o;
    }
    // The budget holds `n` of the kind.
    void ExpectHeld(ZT_RUN_KIND kind, std::int64_t n) const {
        ASSERT_EQ(game->budget.Entries(kind), n);
        ASSERT_GT(game->budget.Spent(kind).bytes, 0);
    }
    // `n` emitters of the owner, released by their task.
    void Emitters(ZT_OBJECT* owner, const QD_DANMAK* pattern, std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) {
            ZT_DANMAK* d = game->AddDanmak(pattern, nullptr, owner);
            ASSERT_NE(d, nullptr);
            d->Released = true;
        }
    }
    // `n` script formations of an empty group of `members`, started by `owner` (null: none).
    void Formations(ZT_OBJECT* owner, std::size_t members, std::int32_t n) {
        ZT_FORMATION request;
        request.Group = EmptyGroup(members);
        request.Owner = owner;
        for (std::int32_t i = 0; i < n; ++i) {
            ASSERT_NE(game->scriptServices->AddFormation(request), nullptr);
        }
    }
    void ExpectWithinBudget() const {
        EXPECT_LE(game->budget.SpentWork(), ZT_RUN_BUDGET::kStepWork);
        EXPECT_LE(game->budget.SpentBytes(), ZT_RUN_BUDGET::kBytes);
    }
    void ExpectNothingHeld() const {
        for (const ZT_RUN_KIND kind : {ZT_RUN_EMITTERS, ZT_RUN_FORMATIONS}) {
            EXPECT_EQ(game->budget.Entries(kind), 0) << "kind " << kind;
            EXPECT_EQ(game->budget.Spent(kind).work, 0) << "kind " << kind;
            EXPECT_EQ(game->budget.Spent(kind).bytes, 0) << "kind " << kind;
        }
        EXPECT_EQ(game->budget.SpentWork(), 0);
        EXPECT_EQ(game->budget.SpentBytes(), 0);
    }

    QD_STAGE* stage = nullptr;
    QD_DANMAK* barrage = nullptr;
};

// ---- a cell that appends at every visit stops at the budget

struct AppendRow {
    const char* name;
    ZT_RUN_KIND kind;
    std::size_t groupMembers; // 0: the cell starts a barrage
};

void PrintTo(const AppendRow& row, std::ostream* out) { *out << row.name; }

class AppendingCells : public ListBudget, public testing::WithParamInterface<AppendRow> {
protected:
    std::int64_t Listed() const {
        return GetParam().kind == ZT_RUN_EMITTERS ? game->lists.emitters.Count()
                                                  : static_cast<std::int64_t>(game->stage.pendingFormations.size());
    }
};

const AppendRow kAppendRows[] = {
    {"BarrageOfEndlessLife", ZT_RUN_EMITTERS, 0},
    {"FormationOfOneMember", ZT_RUN_FORMATIONS, 1},
    // The member list of each is as long as the group: the budget's bytes count it.
    {"FormationOfTheLargestGroup", ZT_RUN_FORMATIONS, QD_GROUP::kMaxMembers},
};

TEST_P(AppendingCells, StopAtTheBudgetAndTheGamePlaysOn) {
    hvn::test::LogLines log;
    const AppendRow& row = GetParam();
    QD_MNG* asset = row.groupMembers == 0 ? static_cast<QD_MNG*>(barrage) : EmptyGroup(row.groupMembers);
    QD_SCRIPT& script = Script({{QD_LOGIC_ATTACK, row.groupMembers == 0 ? kBarrage : kFormation, ZT_WAIT_NONE, asset}});
    for (std::int32_t i = 0; i < 10; ++i) {
        ASSERT_NE(Runner(script), nullptr);
    }
    // Ten objects visit the cell about 10,000 times a step: without a bound, 600,000 records in
    // 60 steps, and more every step.
    std::vector<std::int64_t> counts;
    for (std::int32_t step = 0; step < 60; ++step) {
        Steps(1);
        counts.push_back(Listed());
        ASSERT_EQ(Listed(), game->budget.Entries(row.kind)) << "every record listed is charged, step " << step;
        ExpectWithinBudget();
    }
    EXPECT_GT(counts.back(), 0);
    EXPECT_EQ(counts[49], counts.back()) << "the list stopped growing";
    EXPECT_GT(game->budget.Refusals(row.kind), 0);
    EXPECT_EQ(game->stage.frame, 61) << "the stage plays on";
    std::int32_t warnings = 0;
    for (const auto& line : log.lines(hvn::LogKind::Warning)) {
        warnings += line.starts_with(U"The run-time budget refuses") ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1) << "once a game";
    game->EndStage();
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(RunBudget, AppendingCells, testing::ValuesIn(kAppendRows),
                         [](const testing::TestParamInfo<AppendRow>& info) { return std::string(info.param.name); });

// ---- a refused one is not made, and its task goes on

TEST_F(ListBudget, ARefusedFormationOrBarrageLeavesItsTaskGoingOn) {
    QD_GROUP* group = EmptyGroup(1);
    // Waiting for completion: the formation until all its members appeared, the barrage until its
    // endless life has run.
    QD_SCRIPT& script = Script({{QD_LOGIC_ATTACK, kFormation, ZT_WAIT_COMPLETED, group},
                                {QD_LOGIC_ATTACK, kBarrage, ZT_WAIT_COMPLETED, barrage},
                                {QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}});
    ZT_RUN_ENTRY everything; // what the rest of the game holds
    ASSERT_TRUE(game->budget.Charge(everything, ZT_RUN_EMITTERS, {ZT_RUN_BUDGET::kStepWork, 0}));
    ZT_OBJECT* o = Runner(script);
    Steps(1);
    const ZT_SCRIPT_TASK& task = o->ScriptContext.Task[0];
    EXPECT_EQ(task.Formation, nullptr);
    EXPECT_EQ(o->ScriptContext.Danmak, nullptr);
    EXPECT_EQ(task.Y, 2) << "past both cells in the first step";
    EXPECT_TRUE(game->stage.pendingFormations.empty());
    EXPECT_EQ(game->lists.emitters.Count(), 0);
    EXPECT_EQ(o->EmitterCount, 0);
    EXPECT_EQ(game->budget.Refusals(ZT_RUN_FORMATIONS), 1);
    EXPECT_EQ(game->budget.Refusals(ZT_RUN_EMITTERS), 1);
    // Once the charge is back, the same cells make both.
    everything.GiveBack();
    ZT_OBJECT* again = Runner(script);
    Steps(1);
    EXPECT_NE(again->ScriptContext.Task[0].Formation, nullptr);
    EXPECT_EQ(again->ScriptContext.Task[0].Y, 0) << "waiting for its members";
    Steps(1);
    EXPECT_EQ(game->lists.emitters.Count(), 1);
    EXPECT_EQ(again->ScriptContext.Task[0].Y, 1) << "waiting for the barrage's end";
}

// ---- every path that deletes a record gives its charge back

struct RemovalRow {
    const char* name;
    // Makes records (at least one charged) and then deletes them by one path.
    std::function<void(ListBudget&)> makeAndRemove;
};

void PrintTo(const RemovalRow& row, std::ostream* out) { *out << row.name; }

class RemovalPaths : public ListBudget, public testing::WithParamInterface<RemovalRow> {};

const RemovalRow kRemovalRows[] = {
    {"EmittersWhoseLifeRanOut",
     [](ListBudget& t) {
         ZT_OBJECT* owner = t.Runner(t.Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}}));
         t.Emitters(owner, t.Barrage(3), 5);
         t.ExpectHeld(ZT_RUN_EMITTERS, 5);
         t.Steps(3);
         EXPECT_EQ(t.game->lists.emitters.Count(), 0);
     }},
    {"EmittersOfAFreedOwner",
     [](ListBudget& t) {
         ZT_OBJECT* owner = t.Runner(t.Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}}));
         t.Emitters(owner, t.barrage, 5);
         t.ExpectHeld(ZT_RUN_EMITTERS, 5);
         t.game->KillObject(owner);
         t.Steps(1);
         EXPECT_EQ(t.game->lists.emitters.Count(), 0);
     }},
    {"EmittersAnAttackStopDeleted",
     [](ListBudget& t) {
         // Barrage, a frame's wait, Stop, then parked.
         ZT_OBJECT* owner = t.Runner(t.Script({{QD_LOGIC_ATTACK, kBarrage, ZT_WAIT_NONE, t.barrage},
                                               {QD_LOGIC_CTRL, 0, ZT_WAIT_FRAMES, nullptr, 1},
                                               {QD_LOGIC_ATTACK, kStop},
                                               {QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}}));
         t.Steps(1);
         t.ExpectHeld(ZT_RUN_EMITTERS, 1);
         t.Steps(2);
         EXPECT_EQ(owner->ScriptContext.Task[0].Y, 3);
         EXPECT_EQ(t.game->lists.emitters.Count(), 0);
     }},
    {"EmittersAndFormationsAtStageEnd",
     [](ListBudget& t) {
         ZT_OBJECT* owner = t.Runner(t.Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}}));
         t.Emitters(owner, t.barrage, 5);
         t.Formations(owner, 3, 4);
         t.Steps(1);
         t.ExpectHeld(ZT_RUN_EMITTERS, 5);
         t.ExpectHeld(ZT_RUN_FORMATIONS, 4);
         t.game->EndStage();
     }},
    {"EmittersAndFormationsAtTheGamesCleanup",
     [](ListBudget& t) {
         ZT_OBJECT* owner = t.Runner(t.Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}}));
         t.Emitters(owner, t.barrage, 2);
         t.Formations(nullptr, 1, 1);
         t.ExpectHeld(ZT_RUN_FORMATIONS, 1);
         t.game->Cleanup();
     }},
    {"AFormationWhoseLastMemberDied",
     [](ListBudget& t) {
         QD_GROUP* group = t.AddGroup(t.AddCharacter(), {0, 0});
         t.Place(*t.stage, 0, nullptr, group);
         t.game->EndStage();
         t.game->StartStage(t.stage); // queued and spawned at the start
         t.ExpectHeld(ZT_RUN_FORMATIONS, 1);
         std::vector<ZT_OBJECT*> members(t.game->lists.objects.begin(), t.game->lists.objects.end());
         ASSERT_EQ(members.size(), 2u);
         t.game->OnFormationKill(nullptr, members[0]);
         t.ExpectHeld(ZT_RUN_FORMATIONS, 1);
         t.game->OnFormationKill(nullptr, members[1]);
         EXPECT_TRUE(t.game->stage.pendingFormations.empty());
     }},
    {"AFormationOfNoGroupDroppedBySpawning",
     [](ListBudget& t) {
         ZT_FORMATION request;
         request.Group = t.EmptyGroup(1);
         const ZT_FORMATION* f = t.game->scriptServices->AddFormation(request);
         ASSERT_NE(f, nullptr);
         t.ExpectHeld(ZT_RUN_FORMATIONS, 1);
         t.game->stage.pendingFormations.front()->scriptGroup = nullptr; // as a placement of no group
         t.game->SpawnPending();
         EXPECT_TRUE(t.game->stage.pendingFormations.empty());
     }},
};

TEST_P(RemovalPaths, GiveTheChargeBackOnce) {
    GetParam().makeAndRemove(*this);
    ExpectNothingHeld();
    // Nothing is given back twice: a later deletion of the rest leaves the budget at zero.
    game->EndStage();
    game->Cleanup();
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(RunBudget, RemovalPaths, testing::ValuesIn(kRemovalRows),
                         [](const testing::TestParamInfo<RemovalRow>& info) { return std::string(info.param.name); });

// ---- removing an owner's emitters looks at the owner's alone

struct OwnerRemovalRow {
    const char* name;
    bool byStop; // an ATTACK "Stop" cell of the owner; else the owner is freed
};

void PrintTo(const OwnerRemovalRow& row, std::ostream* out) { *out << row.name; }

class OwnerRemoval : public ListBudget, public testing::WithParamInterface<OwnerRemovalRow> {};

const OwnerRemovalRow kOwnerRemovalRows[] = {
    {"ByAnAttackStop", true},
    {"ByFreeingTheOwner", false},
};

TEST_P(OwnerRemoval, VisitsTheOwnersEmittersOnlyAndTheOthersKeepTheirOrder) {
    // The owner waits two frames and stops its barrages; the others wait for ever.
    ZT_OBJECT* owner = Runner(GetParam().byStop ? Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_FRAMES, nullptr, 2},
                                                          {QD_LOGIC_ATTACK, kStop},
                                                          {QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}})
                                                : Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}}));
    QD_SCRIPT& idle = Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}});
    ZT_OBJECT* first = Runner(idle);
    ZT_OBJECT* second = Runner(idle);
    // Theirs before, between and after the owner's: the owner's first, middle and last places.
    Emitters(first, barrage, 500);
    Emitters(owner, barrage, 2);
    Emitters(second, barrage, 500);
    Emitters(owner, barrage, 1);
    Emitters(first, barrage, 500);
    const std::vector<ZT_DANMAK*> before(game->lists.emitters.begin(), game->lists.emitters.end());
    std::vector<ZT_DANMAK*> others;
    for (ZT_DANMAK* d : before) {
        if (d->Owner != owner) {
            others.push_back(d);
        }
    }
    EXPECT_EQ(owner->EmitterCount, 3);
    game->lists.emitterRemovalVisits = 0;
    if (!GetParam().byStop) {
        game->KillObject(owner);
    }
    Steps(3);
    EXPECT_EQ(game->lists.emitterRemovalVisits, 3) << "the owner's three, none of the other 1,500";
    const std::vector<ZT_DANMAK*> after(game->lists.emitters.begin(), game->lists.emitters.end());
    EXPECT_EQ(after, others);
    EXPECT_EQ(game->budget.Entries(ZT_RUN_EMITTERS), 1500);
    EXPECT_EQ(first->EmitterCount, 1000);
    EXPECT_EQ(second->EmitterCount, 500);
    if (GetParam().byStop) {
        EXPECT_EQ(owner->ScriptContext.Task[0].Y, 2);
        EXPECT_EQ(owner->EmitterCount, 0);
        EXPECT_EQ(owner->Emitters, nullptr);
        // A barrage started after the stop is the owner's only one, and stops alone.
        Emitters(owner, barrage, 1);
        game->lists.emitterRemovalVisits = 0;
        game->RemoveDanmaks(owner);
        EXPECT_EQ(game->lists.emitterRemovalVisits, 1);
        EXPECT_EQ(game->budget.Entries(ZT_RUN_EMITTERS), 1500) << "given back at the removal";
    }
    // The others' removal walks their own chains to the end.
    game->lists.emitterRemovalVisits = 0;
    game->KillObject(first);
    Steps(1);
    EXPECT_EQ(game->lists.emitterRemovalVisits, 1000);
    EXPECT_EQ(game->lists.emitters.Count(), 500);
    EXPECT_EQ(game->budget.Entries(ZT_RUN_EMITTERS), 500);
}

INSTANTIATE_TEST_SUITE_P(RunBudget, OwnerRemoval, testing::ValuesIn(kOwnerRemovalRows),
                         [](const testing::TestParamInfo<OwnerRemovalRow>& info) {
                             return std::string(info.param.name);
                         });

// An emitter deleted by the sweep leaves its owner's chain: a later stop finds nothing of it.
TEST_F(ListBudget, AFinishedEmitterLeavesItsOwnersChain) {
    ZT_OBJECT* owner = Runner(Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}}));
    Emitters(owner, Barrage(2), 2);
    Emitters(owner, barrage, 1);
    Steps(3);
    ASSERT_EQ(game->lists.emitters.Count(), 1);
    EXPECT_EQ(owner->EmitterCount, 1);
    EXPECT_EQ(owner->Emitters, game->lists.emitters[0]);
    game->lists.emitterRemovalVisits = 0;
    game->RemoveDanmaks(owner);
    EXPECT_EQ(game->lists.emitterRemovalVisits, 1);
    EXPECT_EQ(owner->Emitters, nullptr);
}

// A removed emitter gives its charge back at once, though it waits in the list for the sweep;
// removals far past the live ones are deleted before the step ends, so the list stays near the
// live count.
TEST_F(ListBudget, RemovedEmittersFireNoMoreAndDoNotPileUp) {
    ZT_OBJECT* owner = Runner(Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}}));
    Emitters(owner, barrage, 1);
    ZT_DANMAK* d = game->lists.emitters[0];
    game->RemoveDanmaks(owner);
    ASSERT_EQ(game->lists.emitters.Count(), 1) << "waits for the sweep";
    EXPECT_TRUE(d->Removed);
    EXPECT_EQ(game->budget.Entries(ZT_RUN_EMITTERS), 0);
    Steps(1);
    EXPECT_EQ(game->lists.emitters.Count(), 0);
    for (std::int32_t i = 0; i < 5000; ++i) {
        Emitters(owner, barrage, 1);
        game->RemoveDanmaks(owner);
        ASSERT_LE(game->lists.emitters.Count(), 1025) << i;
    }
}

// ---- a stop looks at its owner's formations only

TEST_F(ListBudget, AStopFinishesItsOwnersFormationsAndLooksAtNoOther) {
    QD_SCRIPT& idle = Script({{QD_LOGIC_CTRL, 0, ZT_WAIT_COMPLETED}});
    ZT_OBJECT* owner = Runner(idle);
    ZT_OBJECT* other = Runner(idle);
    ZT_FORMATION request;
    request.Group = EmptyGroup(1);
    std::vector<ZT_FORMATION*> owners, others;
    for (std::int32_t i = 0; i < 1000; ++i) {
        request.Owner = i % 250 == 0 ? owner : other; // the owner's first, between and last
        ZT_FORMATION* f = game->scriptServices->AddFormation(request);
        ASSERT_NE(f, nullptr);
        (request.Owner == owner ? owners : others).push_back(f);
    }
    game->lists.formationStopVisits = 0;
    game->scriptServices->FinishFormations(*owner);
    EXPECT_EQ(game->lists.formationStopVisits, 4) << "the owner's four, none of the other 996";
    for (const ZT_FORMATION* f : owners) EXPECT_EQ(f->Finished, 1);
    for (const ZT_FORMATION* f : others) ASSERT_EQ(f->Finished, 0);

    // A freed owner's formations leave its chain: the object made in its place owns none.
    game->lists.formationStopVisits = 0;
    game->KillObject(other);
    Steps(1);
    ZT_OBJECT* next = Runner(idle);
    EXPECT_EQ(next->Formations, nullptr);
    game->scriptServices->FinishFormations(*next);
    EXPECT_EQ(game->lists.formationStopVisits, 0);
}

// ---- a formation member's death looks at its own formation only

TEST_F(ListBudget, AMembersDeathLooksAtItsOwnFormationOnly) {
    QD_GROUP* group = AddGroup(AddCharacter(), {0});
    for (std::int32_t i = 0; i < 90; ++i) {
        Place(*stage, 0, nullptr, group);
    }
    game->EndStage();
    game->StartStage(stage); // queued and spawned at the start: one member each
    ASSERT_EQ(game->stage.pendingFormations.size(), 90u);
    std::vector<ZT_OBJECT*> members(game->lists.objects.begin(), game->lists.objects.end());
    ASSERT_EQ(members.size(), 90u);
    // Last, first and middle: each death finds its formation and drops it, whatever the others.
    for (const std::size_t m : {std::size_t{89}, std::size_t{0}, std::size_t{45}}) {
        SCOPED_TRACE(m);
        game->formationKillVisits = 0;
        const std::size_t before = game->stage.pendingFormations.size();
        game->OnFormationKill(nullptr, members[m]);
        EXPECT_EQ(game->formationKillVisits, 2) << "its record, then its drop";
        EXPECT_EQ(game->stage.pendingFormations.size(), before - 1);
        EXPECT_EQ(game->budget.Entries(ZT_RUN_FORMATIONS), static_cast<std::int64_t>(before - 1));
    }
    // A second death of the same member finds nothing.
    game->formationKillVisits = 0;
    game->OnFormationKill(nullptr, members[0]);
    EXPECT_EQ(game->formationKillVisits, 0);
    EXPECT_EQ(game->stage.pendingFormations.size(), 87u);
}

// A formation that finished without a member alive (none appeared) stays queued, its task waiting,
// until some formation member dies anywhere: then it goes with the one whose last member died.
TEST_F(ListBudget, AFinishedFormationWithoutMembersGoesAtTheNextMembersDeath) {
    QD_GROUP* group = AddGroup(AddCharacter(), {0, 0});
    Place(*stage, 0, nullptr, group);
    game->EndStage();
    game->StartStage(stage);
    std::vector<ZT_OBJECT*> members(game->lists.objects.begin(), game->lists.objects.end());
    ASSERT_EQ(members.size(), 2u);
    ZT_SCRIPT_TASK task;
    ZT_FORMATION request;
    request.Group = EmptyGroup(2);
    request.Task = &task;
    task.Formation = game->scriptServices->AddFormation(request);
    ASSERT_NE(task.Formation, nullptr);
    game->SpawnPending();
    Steps(3);
    EXPECT_EQ(task.Formation->Finished, 1);
    ASSERT_EQ(game->stage.pendingFormations.size(), 2u) << "queued while no member dies";
    game->OnFormationKill(nullptr, members[0]);
    EXPECT_EQ(task.Formation, nullptr) << "dropped at the first death of another's member";
    ASSERT_EQ(game->stage.pendingFormations.size(), 1u);
    EXPECT_TRUE(game->stage.pendingFormations.front()->lost);
    game->OnFormationKill(nullptr, members[1]);
    EXPECT_TRUE(game->stage.pendingFormations.empty());
    ExpectNothingHeld();
}

// ---- the documented share

// docs/player.md gives players the budget's bytes as 16 MiB: at most 104,857 emitters (160 bytes
// each) or 40,329 formations (416 bytes). The bytes, not the step's work, stop either list.
TEST(RunBudgetShare, HoldsTheDocumentedNumberOfRecords) {
    struct Row {
        ZT_RUN_KIND kind;
        ZT_RUN_COST cost;
        std::int64_t documented;
    };
    for (const Row& row : {Row{ZT_RUN_EMITTERS, ZT_RUN_BUDGET::EmitterCost(), 104'857},
                           Row{ZT_RUN_FORMATIONS, ZT_RUN_BUDGET::FormationCost(0), 40'329}}) {
        const hvn::test::LogLines log; // the refusal's warning
        ZT_RUN_BUDGET budget;
        std::vector<ZT_RUN_ENTRY> entries(static_cast<std::size_t>(row.documented) + 1); // gone before the budget
        std::int64_t held = 0;
        while (held < static_cast<std::int64_t>(entries.size()) &&
               budget.Charge(entries[static_cast<std::size_t>(held)], row.kind, row.cost)) {
            ++held;
        }
        EXPECT_EQ(held, row.documented) << "kind " << row.kind;
        EXPECT_EQ(budget.Refusals(row.kind), 1) << "kind " << row.kind;
        EXPECT_LE(budget.SpentBytes(), std::int64_t{16} * 1024 * 1024) << "kind " << row.kind;
    }
}

} // namespace zt_run_budget_lists_test
