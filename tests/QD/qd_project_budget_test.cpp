// QD_PROJECT::Load under its load budget: what the data asks to allocate, summed over every
// manager, is bounded by the size of the data; past the bound items load empty with one error.
#include <gtest/gtest.h>

#include <cstdint>

#include "QD/qd_group.hpp"
#include "QD/qd_load_budget.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_sprite.hpp"
#include "tests/framework/media/test_engine.hpp"

namespace {

// A manager child of the given kind and index with its base keys.
QD_NODE& AddMng(QD_NODE& root, std::int32_t kind, std::int32_t index) {
    // Kind 2 with index 3 gives the key MNG_02_0003 and the GUID 20003. GUIDs stay unique as long
    // as a kind has fewer than 10000 managers.
    QD_NODE* child = root.CreateChild(QD_KeyName("MNG_%02d_%04d", kind, index));
    child->WriteInt("MNGID", kind);
    child->WriteInt("GUID", kind * 10000 + index);
    return *child;
}

// count managers of the kind, each written by fill.
template <class Fill>
void AddMngs(QD_NODE& root, std::int32_t kind, std::int32_t count, Fill fill) {
    root.WriteInt(QD_KeyName("MNGNUM_%02d", kind), count);
    for (std::int32_t i = 0; i < count; ++i) {
        fill(AddMng(root, kind, i));
    }
}

// Collects the managers of one type in list order. The tests rely on that order: front() was
// loaded while the budget was still full, back() when it was used up.
template <class T>
std::vector<const T*> Managers(const QD_PROJECT& project) {
    std::vector<const T*> found;
    for (const QD_MNG* mng : project.managers) {
        if (const T* kind = QD_MngCast<T>(mng)) {
            found.push_back(kind);
        }
    }
    return found;
}

std::uint64_t ImageBytes(const QD_NODE& root) { return static_cast<std::uint64_t>(root.GetSize()); }

// The image of root (no children) followed by `children` empty child nodes of 16 bytes each:
// many managers from few bytes, without building them in memory first.
std::vector<std::uint32_t> WithEmptyChildren(const QD_NODE& root, std::int32_t children) {
    const auto size = static_cast<std::size_t>(root.GetSize());
    // Words instead of bytes keep the buffer aligned for the node header, and one empty child
    // takes four of them. The image size must be a multiple of 4. With 20000 children this adds
    // 320000 bytes.
    std::vector<std::uint32_t> words(size / 4 + static_cast<std::size_t>(children) * 4, 0);
    root.Serialize(reinterpret_cast<std::uint8_t*>(words.data()));
    auto* header = reinterpret_cast<QD_NODE_HEADER*>(words.data());
    // Serialize wrote a header for a node without children, so the total size and the child count
    // have to be corrected afterwards, or the added nodes would not belong to the root.
    header->total = static_cast<std::int32_t>(words.size() * 4);
    header->children = children;
    for (std::size_t at = size / 4; at < words.size(); at += 4) {
        words[at + 1] = sizeof(QD_NODE_HEADER); // id 0, total 16, no children, no data
    }
    return words;
}

class QD_PROJECT_Budget : public testing::Test {
protected:
    QD_PROJECT& Load(const QD_NODE& root) {
        m_project.runtimeMode = true;
        m_project.Load(root);
        return m_project;
    }
    std::size_t Errors() { return m_log.lines(hvn::LogKind::Error).size(); }

    // Declared before the project, so it is constructed first and destroyed last, and is there for
    // the project's whole life.
    hvn::test::LogLines m_log;
    QD_PROJECT m_project;
};

} // namespace

TEST(QD_LOAD_BUDGET, ChargesUpToItsLimitAndRefusesWhatWouldPassIt) {
    hvn::test::LogLines log;
    QD_LOAD_BUDGET budget(1000);
    // 10 * 60 = 600 and 4 * 100 = 400 fill the budget of 1000 exactly. Reaching the limit is
    // allowed; the next single byte is not.
    EXPECT_TRUE(budget.Charge(10, 60, "first"));
    EXPECT_TRUE(budget.Charge(4, 100, "exactly the rest"));
    EXPECT_EQ(budget.Spent(), 1000u);
    EXPECT_FALSE(budget.Charge(1, 1, "one byte more"));
    // A count of 0 costs nothing, so it passes even with the budget used up and a refusal already
    // recorded.
    EXPECT_TRUE(budget.Charge(0, 1000, "nothing"));
    EXPECT_TRUE(budget.Refused());

    // A product that would overflow 64 bits is refused, not wrapped.
    QD_LOAD_BUDGET wide(1000);
    EXPECT_FALSE(wide.Charge(UINT64_MAX / 2, 4, "overflowing"));
    // A refused charge leaves the amount spent as it was, so a smaller request after it could
    // still fit.
    EXPECT_EQ(wide.Spent(), 0u);
    EXPECT_EQ(log.lines(hvn::LogKind::Error).size(), 2u) << "one line per budget";

    EXPECT_EQ(QD_LOAD_BUDGET::ForImage(1000).Limit(), 1000 * QD_LOAD_BUDGET::kPerImageByte + QD_LOAD_BUDGET::kAllowance);
    // The limit is a product plus an allowance and must stop at the largest value. If it wrapped,
    // a huge image would get a tiny budget.
    EXPECT_EQ(QD_LOAD_BUDGET::ForImage(UINT64_MAX).Limit(), UINT64_MAX);
    EXPECT_EQ(QD_LOAD_BUDGET().Limit(), UINT64_MAX) << "unlimited outside a project load";
}

TEST_F(QD_PROJECT_Budget, ManyLargeScrollMapsStopAtTheBudget) {
    // Each map asks for the largest tip buffer it may have (64 MiB) and stores no tips.
    QD_NODE root;
    // 64 MiB over 4096 x 4096 tips is 4 bytes a tip, so the three maps together ask for 192 MiB
    // from a handful of keys.
    AddMngs(root, QD_KIND_SCROLL, 3, [](QD_NODE& node) {
        node.WriteInt("ALLSIZEX", 4096);
        node.WriteInt("ALLSIZEY", 4096);
        node.WriteInt("TIPSIZEX", 32);
        node.WriteInt("TIPSIZEY", 32);
    });
    const std::uint64_t limit = QD_LOAD_BUDGET::ForImage(ImageBytes(root)).Limit();
    Load(root);
    const auto maps = Managers<QD_SCROLL>(m_project);
    ASSERT_EQ(maps.size(), 3u) << "every manager is still made";
    std::uint64_t bytes = 0;
    for (const QD_SCROLL* map : maps) {
        bytes += map->tips.size() * sizeof(QD_SCROLL_TIP);
        // A map that was refused its buffer must also have its sizes set to 0, or code that trusts
        // them would index tips that do not exist.
        if (map->tips.empty()) {
            EXPECT_EQ((std::array{map->ALLSIZEX, map->ALLSIZEY, map->SIZEX, map->SIZEY}), (std::array{0, 0, 0, 0}));
        }
    }
    EXPECT_LE(bytes, limit);
    // Later maps are the ones to lose out, since the charges are made in load order.
    EXPECT_TRUE(maps.back()->tips.empty());
    EXPECT_EQ(Errors(), 1u);
}

TEST_F(QD_PROJECT_Budget, ManyFullGroupsStopAtTheBudget) {
    QD_NODE root;
    // Only the count is written, with no member children, so each group asks for the most members
    // it may have at the cost of one key.
    AddMngs(root, QD_KIND_GROUP, 40, [](QD_NODE& node) { node.WriteInt("FORMNUM", QD_GROUP::kMaxMembers); });
    const std::uint64_t limit = QD_LOAD_BUDGET::ForImage(ImageBytes(root)).Limit();
    Load(root);
    const auto groups = Managers<QD_GROUP>(m_project);
    ASSERT_EQ(groups.size(), 40u);
    // The first group must load whole: the budget cuts off the excess and does not shrink every
    // list.
    EXPECT_EQ(groups.front()->members.size(), static_cast<std::size_t>(QD_GROUP::kMaxMembers));
    std::uint64_t members = 0;
    for (const QD_GROUP* group : groups) {
        members += group->members.size();
    }
    EXPECT_LE(members * sizeof(QD_GROUP_FORM), limit);
    EXPECT_TRUE(groups.back()->members.empty());
    EXPECT_EQ(Errors(), 1u);
}

TEST_F(QD_PROJECT_Budget, OldScriptsWithoutSheetsBuildNoCells) {
    // Version 2 with the largest old grid, but no SHEET children: nothing to convert.
    QD_NODE root;
    AddMngs(root, QD_KIND_SCRIPT, 4, [](QD_NODE& node) {
        node.WriteInt("VER", 2);
        node.WriteInt("SIZEX", 128);
        node.WriteInt("SIZEY", 128);
    });
    Load(root);
    // The grid size alone must not cause any allocation. Without this rule four small scripts
    // would use up budget for cells that have no content.
    for (const QD_SCRIPT* script : Managers<QD_SCRIPT>(m_project)) {
        for (const QD_SHEET& sheet : script->sheets) {
            EXPECT_TRUE(sheet.cells.empty());
            EXPECT_FALSE(sheet.HasGate());
        }
    }
    // The project goes back to the unlimited budget after Load, so that later changes are not
    // charged against the size of an old image.
    EXPECT_EQ(m_project.loadBudget.Limit(), UINT64_MAX) << "the budget ends with the load";
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(QD_PROJECT_Budget, OldScriptsWithEmptySheetsStopAtTheBudget) {
    // Each sheet child exists but holds nothing: 128 x 128 cells to build and convert per sheet.
    QD_NODE root;
    AddMngs(root, QD_KIND_SCRIPT, 8, [](QD_NODE& node) {
        node.WriteInt("VER", 2);
        node.WriteInt("SIZEX", 128);
        node.WriteInt("SIZEY", 128);
        // The children are created empty because their presence alone makes the loader build and
        // convert a grid. 128 x 128 is 16384 cells for each sheet.
        for (std::int32_t n = 0; n < QD_SCRIPT::kSheets; ++n) {
            node.CreateIndexedChild("SHEET", n);
        }
    });
    const std::uint64_t limit = QD_LOAD_BUDGET::ForImage(ImageBytes(root)).Limit();
    Load(root);
    const auto scripts = Managers<QD_SCRIPT>(m_project);
    ASSERT_EQ(scripts.size(), 8u);
    // The converted sheet counts one column and one row fewer than the stored grid: 127 * 127 =
    // 16129.
    EXPECT_EQ(scripts.front()->sheets[0].Count(), 127 * 127);
    std::uint64_t cells = 0;
    for (const QD_SCRIPT* script : scripts) {
        for (const QD_SHEET& sheet : script->sheets) {
            cells += sheet.cells.size();
        }
    }
    EXPECT_LE(cells * sizeof(QD_LOGIC), limit);
    // The last sheet checked of the last script comes late enough in the load to find the budget
    // used up.
    EXPECT_TRUE(scripts.back()->sheets[15].cells.empty());
    EXPECT_EQ(Errors(), 1u);
}

TEST_F(QD_PROJECT_Budget, ManagersOfEmptyChildrenStopAtTheBudget) {
    constexpr std::int32_t kCount = 20000;
    QD_NODE keys;
    // Only the count is a real key; the 20000 children are appended as raw bytes by the helper.
    keys.WriteInt("MNGNUM_01", kCount);
    const std::vector<std::uint32_t> image = WithEmptyChildren(keys, kCount);
    QD_NODE root(QD_NODE::NoBuffer{});
    root.Parse(image.data(), image.size() * 4);
    ASSERT_EQ(root.Children().Count(), kCount);
    const std::uint64_t limit = QD_LOAD_BUDGET::ForImage(image.size() * 4).Limit();
    Load(root);
    EXPECT_GT(m_project.managers.Count(), 0);
    // Here the managers themselves are what is charged, not the lists inside them. The number made
    // can therefore not exceed the limit divided by the cost of one manager.
    EXPECT_LE(static_cast<std::uint64_t>(m_project.managers.Count()), limit / QD_LOAD_BUDGET::kManagerBytes);
    EXPECT_EQ(Errors(), 1u);
}

TEST_F(QD_PROJECT_Budget, FullShotAndJointListsOfAbsentChildrenStopAtTheBudget) {
    // Each list asks for 65536 records whose children the data leaves out: a few bytes each.
    struct Case {
        const char* what;
        std::int32_t kind;
        // Chosen large enough for the lists together to pass the budget, although each list alone
        // fits into it.
        std::int32_t managers;
        void (*fill)(QD_NODE&);
        std::size_t (*records)(const QD_PROJECT&); // records loaded over every manager
        // For shots this includes a pointer, because the weapon's vector holds a unique_ptr to
        // each one. Joints lie directly in their vector.
        std::uint64_t recordBytes;
        std::size_t (*lastRecords)(const QD_PROJECT&);
    };
    const Case cases[] = {
        {"weapon shots", QD_KIND_PLAYER, 4,
         [](QD_NODE& node) {
             // 50 weapons of 65536 shots on each of 4 ships come to 13107200 shots, from a few
             // keys per weapon.
             node.WriteInt("WEAPONNUM", 50);
             for (std::int32_t i = 0; i < 50; ++i) {
                 node.CreateIndexedChild("WEAPON", i)->WriteInt("BULLETNUM", 65536);
             }
         },
         [](const QD_PROJECT& project) {
             std::size_t n = 0;
             for (const QD_PLAYER* player : Managers<QD_PLAYER>(project)) {
                 for (const auto& weapon : player->weapons) n += weapon->shots.size();
             }
             return n;
         },
         sizeof(QD_PLAYER_SHOT) + sizeof(void*),
         [](const QD_PROJECT& project) { return Managers<QD_PLAYER>(project).back()->weapons.back()->shots.size(); }},
        {"character joints", QD_KIND_OBJECT, 1000,
         [](QD_NODE& node) { node.CreateChild("BORN")->WriteInt("JOINTNUM", 65536); },
         [](const QD_PROJECT& project) {
             std::size_t n = 0;
             for (const QD_OBJECT* object : Managers<QD_OBJECT>(project)) n += object->BORN.joints.size();
             return n;
         },
         sizeof(QD_OBJECT_JOINT),
         [](const QD_PROJECT& project) { return Managers<QD_OBJECT>(project).back()->BORN.joints.size(); }},
    };
    for (const Case& c : cases) {
        // A log for each case keeps the count at one error; the fixture's own log would add up
        // both cases.
        hvn::test::LogLines log;
        QD_NODE root;
        AddMngs(root, c.kind, c.managers, c.fill);
        const std::uint64_t limit = QD_LOAD_BUDGET::ForImage(ImageBytes(root)).Limit();
        // The same project is loaded twice, so the second case also depends on Load replacing the
        // managers of the first.
        Load(root);
        const std::size_t records = c.records(m_project);
        // At least one full list must get through, or a loader that refuses everything would pass
        // the upper limit below.
        EXPECT_GE(records, 65536u) << c.what << ": lists within the budget load whole";
        EXPECT_LE(records * c.recordBytes, limit) << c.what;
        EXPECT_EQ(c.lastRecords(m_project), 0u) << c.what;
        EXPECT_EQ(log.lines(hvn::LogKind::Error).size(), 1u) << c.what;
    }
}

TEST_F(QD_PROJECT_Budget, DividedCollisionCellsOfManySheetsStopAtTheBudget) {
    // Each sheet has one pattern of 16 boxes of the largest side, 257 x 257 cells each: about
    // 17 MB of cells per sheet from a few hundred bytes, within each sheet's own cap.
    constexpr std::int32_t kBoxes = 16;
    // 16 * 257 * 257 is 1056784 cells. The static_assert below makes sure that a sheet's own cap
    // does not stop them first, which would leave the project's budget untested.
    constexpr std::int64_t kCellsPerSheet = std::int64_t{kBoxes} * 257 * 257;
    static_assert(kCellsPerSheet <= QD_SPRITE::kMaxCells);
    for (const char* side : {"ATT", "DEF"}) {
        hvn::test::LogLines log;
        QD_NODE root;
        AddMngs(root, QD_KIND_SPRITE, 8, [side](QD_NODE& node) {
            node.WriteInt("PTN_NUM", 1);
            QD_NODE& pattern = *node.CreateIndexedChild("PTN", 0);
            // The side is part of the key, so ATT gives ATTNUM, ATTW000 and ATTH000. One test body
            // covers both sets of boxes this way.
            pattern.WriteInt(QD_KeyName("%sNUM", side), kBoxes);
            for (std::int32_t j = 0; j < kBoxes; ++j) {
                pattern.WriteFloat(QD_KeyName("%sW%03d", side, j), kMaxBoxSide);
                pattern.WriteFloat(QD_KeyName("%sH%03d", side, j), kMaxBoxSide);
            }
        });
        const std::uint64_t limit = QD_LOAD_BUDGET::ForImage(ImageBytes(root)).Limit();
        // A precondition of the test: if eight sheets fitted into the budget, nothing would be
        // refused and the checks below would mean nothing.
        ASSERT_GT(8 * kCellsPerSheet * sizeof(QD_SPRITE_BOX), limit) << "the sheets together pass the budget";
        QD_PROJECT project;
        project.runtimeMode = true;
        project.Load(root);
        const auto sheets = Managers<QD_SPRITE>(project);
        ASSERT_EQ(sheets.size(), 8u) << side;
        std::uint64_t cells = 0;
        for (const QD_SPRITE* sheet : sheets) {
            const QD_SPRITE_PATTERN& pattern = sheet->patterns.at(0);
            // Only the side under test has boxes, so the sum is that side's count and the same
            // line serves both rounds.
            cells += pattern.attDivided.size() + pattern.defDivided.size();
        }
        const QD_SPRITE_PATTERN& first = sheets.front()->patterns.at(0);
        EXPECT_TRUE(first.useDivided) << side;
        EXPECT_EQ(static_cast<std::int64_t>(first.attDivided.size() + first.defDivided.size()), kCellsPerSheet) << side;
        EXPECT_LE(cells * sizeof(QD_SPRITE_BOX), limit) << side;
        const QD_SPRITE_PATTERN& last = sheets.back()->patterns.at(0);
        EXPECT_FALSE(last.useDivided) << side << ": a refused pattern collides with its stored boxes";
        // All 16 stored boxes are still returned after the refusal. Collision falls back to the
        // undivided boxes, so the sprite does not become impossible to hit.
        EXPECT_EQ(last.HitBoxes().size() + last.DefenceBoxes().size(), static_cast<std::size_t>(kBoxes)) << side;
        EXPECT_EQ(log.lines(hvn::LogKind::Error).size(), 1u) << side;
    }
}
