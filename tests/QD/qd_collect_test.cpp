// The walk that gathers what a stage or a player ship can bring into play: characters spawned by
// their scripts' cells, fonts and joints, the visit marks that end cycles, and the depth budget.
#include "QD/qd_collect.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QD/qd_font.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "framework/core/base/freed_memory.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "ref_list_guids.hpp"
#include "tests/support/freed_pages.hpp"
#include "tests/support/fresh_process.hpp"

namespace {

constexpr std::int8_t kShot = 0, kBarrage = 1, kChild = 3, kFlash = 4, kFormation = 5, kString = 9, kSE = 0;

QD_LOGIC Cell(std::int8_t group, std::int8_t index, std::initializer_list<std::pair<int, std::int32_t>> params) {
    QD_LOGIC cell;
    cell.GROUP = group;
    cell.INDEX = index;
    for (const auto& [n, value] : params) {
        cell.PARAM[n] = value;
    }
    return cell;
}

QD_LOGIC Child(std::int32_t guid) { return Cell(QD_LOGIC_ATTACK, kChild, {{1, guid}}); }

class QD_Collect : public testing::Test {
protected:
    template <class T>
    T* Make(std::int32_t kind) {
        return QD_MngCast<T>(m_project.CreateMng(kind));
    }
    QD_OBJECT* Character() { return Make<QD_OBJECT>(QD_KIND_OBJECT); }

    // Gives the character a new script whose sheet `sheet` holds the cells from index 0; the sheet
    // has a gate unless `gate` is false.
    QD_SCRIPT* GiveScript(QD_OBJECT& character, std::initializer_list<QD_LOGIC> cells, std::int32_t sheet = 0,
                          bool gate = true) {
        auto* script = Make<QD_SCRIPT>(QD_KIND_SCRIPT);
        QD_SHEET& target = script->sheets[static_cast<std::size_t>(sheet)];
        std::size_t i = 0;
        for (const QD_LOGIC& cell : cells) {
            target.cells.at(i++) = cell;
        }
        target.GATEX = gate ? 0 : QD_SHEET::kNoGate;
        character.scripts.Add({script->GUID, nullptr});
        return script;
    }

    QD_PROJECT m_project;
};

} // namespace

TEST_F(QD_Collect, StageAndShipTakeWhatTheScriptsSpawn) {
    QD_OBJECT* a = Character(); // placed on the stage and flown as the ship
    QD_OBJECT* b = Character();
    QD_OBJECT* c = Character();
    QD_OBJECT* k = Character();
    QD_OBJECT* d = Character();
    QD_OBJECT* e = Character();
    QD_OBJECT* f = Character();
    QD_OBJECT* h = Character();
    QD_OBJECT* j = Character();
    QD_OBJECT* x = Character();
    auto* sound = Make<QD_SOUND>(QD_KIND_SOUND);
    auto* ownFont = Make<QD_FONT>(QD_KIND_FONT);
    auto* textFont = Make<QD_FONT>(QD_KIND_FONT);
    auto* group = Make<QD_GROUP>(QD_KIND_GROUP);
    group->members.resize(2);
    group->members[0].OBJECTGUID = f->GUID;
    group->members[1].OBJECTGUID = 999; // unresolved: listed as it is

    QD_LOGIC shotOtherMode = Cell(QD_LOGIC_ATTACK, kShot, {{8, b->GUID}, {15, 2}});
    GiveScript(*a, {
                       Cell(QD_LOGIC_ATTACK, kShot, {{8, b->GUID}, {10, sound->GUID}}),
                       Cell(QD_LOGIC_ATTACK, kShot, {{2, c->GUID}, {15, 1}}),
                       shotOtherMode,                                      // no reference: nothing
                       Cell(QD_LOGIC_ATTACK, kBarrage, {{2, d->GUID}}),
                       Child(a->GUID),                                     // itself: listed, not walked again
                       Cell(QD_LOGIC_ATTACK, kFlash, {{0, e->GUID}}),
                       Cell(QD_LOGIC_ATTACK, kFormation, {{0, group->GUID}, {7, h->GUID}}),
                       Cell(QD_LOGIC_DRAW, kString, {{4, textFont->GUID}}),
                       Cell(QD_LOGIC_DRAW, kString, {{4, 0}}),             // no font: stages list it anyway
                       Cell(QD_LOGIC_SOUND, kSE, {{0, sound->GUID}}),      // sounds are not collected
                       Child(777),                                         // unresolved: nothing
                       Cell(QD_LOGIC_ATTACK, kFormation, {{0, sound->GUID}}), // not a group: no members
                       Child(sound->GUID),                                 // listed, not a character
                   });
    GiveScript(*a, {Child(x->GUID)}, 1, false); // a sheet without a gate is not walked
    a->scripts.Add({888, nullptr});             // unresolved script
    a->FONTGUID = ownFont->GUID;
    a->BORN.joints.resize(2);
    a->BORN.joints[0].OBJECTGUID = j->GUID;
    a->BORN.joints[1].OBJECTGUID = 889; // unresolved joint: nothing
    // A cycle B -> C -> K -> B, and C reached again from A with a larger budget.
    GiveScript(*b, {Child(c->GUID)});
    GiveScript(*c, {Child(k->GUID)});
    GiveScript(*k, {Child(b->GUID)});

    auto* ship = Make<QD_PLAYER>(QD_KIND_PLAYER);
    ship->OBJGUID.GUID = a->GUID;
    auto* stage = Make<QD_STAGE>(QD_KIND_STAGE);
    stage->places.push_back(std::make_unique<QD_STAGE_PLACE>());
    stage->places[0]->OBJECTGUID.GUID = a->GUID;
    m_project.Link();

    const std::vector<std::int32_t> head = {a->GUID, b->GUID, c->GUID, k->GUID, b->GUID, // from A's first Shot
                                            c->GUID, k->GUID, b->GUID,                   // C again, budget 99 > 98
                                            d->GUID, a->GUID, e->GUID, h->GUID, f->GUID, 999};
    std::vector<std::int32_t> shipList = head;
    shipList.insert(shipList.end(), {sound->GUID, ownFont->GUID, j->GUID, 0, 0}); // then dead item, panel
    std::vector<std::int32_t> stageList = head;
    stageList.insert(stageList.end(), {textFont->GUID, 0, sound->GUID, ownFont->GUID, j->GUID});

    ship->CollectObjects();
    EXPECT_EQ(Guids(ship->objects), shipList) << "a ship leaves the text fonts out";
    EXPECT_EQ(a->visitMark, 100);
    EXPECT_EQ(c->visitMark, 99);
    EXPECT_EQ(x->visitMark, 0);

    // A ship does not reset the marks: what it walked before is listed, not walked again.
    ship->CollectObjects();
    EXPECT_EQ(Guids(ship->objects), (std::vector<std::int32_t>{a->GUID, 0, 0}));

    // A stage resets them first, every time.
    for (int round = 0; round < 2; ++round) {
        stage->CollectObjects();
        EXPECT_EQ(Guids(stage->collected), stageList) << round;
    }
    EXPECT_EQ(stage->collected[14].mng, textFont);
    EXPECT_EQ(stage->collected[15].mng, nullptr);
}

TEST_F(QD_Collect, StagesAndShipsNamedByCellsAreNotListed) {
    // Listed, the stage would acquire itself without end.
    auto* stage = Make<QD_STAGE>(QD_KIND_STAGE);
    auto* ship = Make<QD_PLAYER>(QD_KIND_PLAYER);
    QD_OBJECT* enemy = Character();
    GiveScript(*enemy, {Child(stage->GUID), Cell(QD_LOGIC_ATTACK, kFlash, {{0, ship->GUID}}),
                        Cell(QD_LOGIC_DRAW, kString, {{4, stage->GUID}})});
    stage->places.push_back(std::make_unique<QD_STAGE_PLACE>());
    stage->places[0]->OBJECTGUID.GUID = enemy->GUID;
    ship->OBJGUID.GUID = enemy->GUID;
    m_project.Link();

    stage->CollectObjects();
    ASSERT_EQ(Guids(stage->collected), (std::vector<std::int32_t>{enemy->GUID, stage->GUID}));
    EXPECT_EQ(stage->collected[1].mng, nullptr) << "a text font naming a stage is none";
    QD_ClearVisitMarks(m_project);
    ship->CollectObjects();
    EXPECT_EQ(Guids(ship->objects), (std::vector<std::int32_t>{enemy->GUID, 0, 0}));

    // Stored references naming the stage or the ship themselves are listed but not walked into.
    stage->places[0]->OBJECTGUID.GUID = stage->GUID;
    stage->LAYOUT.GUID = stage->GUID;
    ship->OBJGUID.GUID = ship->GUID;
    ship->POWSPRITE.GUID = stage->GUID;
    m_project.Link();
    stage->CollectObjects();
    ship->CollectObjects();
    EXPECT_EQ(Guids(stage->collected), (std::vector<std::int32_t>{stage->GUID}));
    EXPECT_EQ(Guids(ship->objects), (std::vector<std::int32_t>{ship->GUID, 0, stage->GUID}));
    for (QD_MNG* asset : {static_cast<QD_MNG*>(stage), static_cast<QD_MNG*>(ship)}) {
        asset->Acquire();
        EXPECT_TRUE(asset->IsReady());
        asset->Finish();
        asset->Release();
    }
}

TEST_F(QD_Collect, BudgetBoundsTheChainAndALargerOneWalksAgain) {
    std::vector<QD_OBJECT*> chain;
    for (int i = 0; i < 4; ++i) {
        chain.push_back(Character());
    }
    for (int i = 0; i + 1 < 4; ++i) {
        GiveScript(*chain[static_cast<std::size_t>(i)], {Child(chain[static_cast<std::size_t>(i) + 1]->GUID)});
    }
    m_project.Link();
    const QD_GUIDREF first{chain[0]->GUID, chain[0]};

    QD_REF_LIST list;
    QD_CollectObjectRefs(list, first, 2, QD_COLLECT_TEXT_FONTS::No);
    EXPECT_EQ(Guids(list), (std::vector<std::int32_t>{chain[1]->GUID, chain[2]->GUID})) << "budget 0 walks nothing";
    QD_CollectObjectRefs(list, first, 2, QD_COLLECT_TEXT_FONTS::No);
    EXPECT_EQ(list.Count(), 2) << "the same budget again adds nothing";
    QD_CollectObjectRefs(list, first, 3, QD_COLLECT_TEXT_FONTS::No);
    EXPECT_EQ(list.Count(), 5);
    QD_CollectObjectRefs(list, first, 0, QD_COLLECT_TEXT_FONTS::No);
    QD_CollectObjectRefs(list, {5, nullptr}, 100, QD_COLLECT_TEXT_FONTS::No);
    EXPECT_EQ(list.Count(), 5);

    QD_ClearVisitMarks(m_project);
    for (const QD_OBJECT* character : chain) {
        EXPECT_EQ(character->visitMark, 0);
    }
}

TEST_F(QD_Collect, LongChainStopsAtTheFullDepth) {
    std::vector<QD_OBJECT*> chain;
    for (int i = 0; i < QD_kCollectDepth + 20; ++i) {
        chain.push_back(Character());
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        GiveScript(*chain[i], {Child(chain[i + 1]->GUID)});
    }
    m_project.Link();
    QD_REF_LIST list;
    QD_CollectAndExpand(list, {chain[0]->GUID, chain[0]}, QD_COLLECT_TEXT_FONTS::Yes);
    ASSERT_EQ(list.Count(), QD_kCollectDepth + 1) << "the character itself and 100 levels below it";
    EXPECT_EQ(list[QD_kCollectDepth].mng, chain[QD_kCollectDepth]);
}

TEST(QD_CollectedList, EachAssetIsTakenOnceAtItsFirstEntry) {
    // A ship's list names an asset once per reference: 1,000 each here.
    struct Counted : QD_MNG {
        Counted(std::vector<std::string>& log, char id) : log(log), id(id) {}
        void Acquire() override { log.push_back(std::string("acquire ") + id); }
        void Release() override { log.push_back(std::string("release ") + id); }
        void Finish() override { log.push_back(std::string("finish ") + id); }
        bool IsReady() override {
            log.push_back(std::string("ready? ") + id);
            return ready;
        }
        std::vector<std::string>& log;
        char id;
        bool ready = true;
    };
    std::vector<std::string> log;
    Counted a(log, 'a'), b(log, 'b');
    QD_REF_LIST list;
    for (int i = 0; i < 1000; ++i) {
        list.Add({1, &a});
        list.Add({0, nullptr});
        list.Add({2, &b});
    }
    const QD_ASSET_LIST assets = QD_DistinctAssets(list);
    QD_AcquireAll(assets);
    QD_FinishAll(assets);
    EXPECT_TRUE(QD_AllReady(assets));
    a.ready = false;
    EXPECT_FALSE(QD_AllReady(assets));
    QD_ReleaseAll(assets);
    using Log = std::vector<std::string>;
    EXPECT_EQ(log, (Log{"acquire a", "acquire b", "finish a", "finish b", "ready? a", "ready? b", "ready? a", "release a",
                        "release b"}));
}

// Once a stage's pictures are made, what the allocator kept of their decodes' buffers goes back
// to the kernel: 48 MiB freed as a decode's would be, kept resident by the player's allocator
// settings, are given back by the stage's finish. In a fresh process, whose allocator is set up
// from its start as the player's.
TEST(QD_FinishAll, GivesTheDecodesFreedMemoryBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in its quarantine";
#else
    if (hvn::test::RerunPurpose().empty()) {
        const int status = hvn::test::RerunThisTest("allocator settings from the start");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return;
    }
    hvn::KeepFreedMemory();
    void* held = hvn::test::KeptFreedBlocks(std::size_t{48} << 20);
    const hvn::int64 kept = hvn::ResidentBytes();
    QD_FinishAll({});
    EXPECT_LT(hvn::ResidentBytes(), kept - (hvn::int64{32} << 20));
    std::free(held);
#endif
}
