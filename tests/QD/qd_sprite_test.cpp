// QD_SPRITE: defaults, stored form, collision-box division, texture coordinates, and a sheet's
// road from a mounted archive to its images.
#include "QD/qd_sprite.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "QD/qd_collect.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "archive_fixture.hpp"
#include "asset_test_support.hpp"
#include "wait_until.hpp"

namespace {

using qd_test::Bytes;
using Boxes = QD_SPRITE_BOXES;

// Wraps a single box in the list that QD_DivideBoxes expects, so that the tests can compare the
// cells of one box directly.
Boxes Divided(const QD_SPRITE_BOX& box) {
    Boxes cells;
    QD_DivideBoxes({box}, cells);
    return cells;
}

// The key is a parameter because the two sources of empty banks differ: factory-made ones have
// opaque black, those loaded from an empty node have 0.
void ExpectEmptyBanks(const QD_SPRITE& sheet, std::uint32_t colorKey) {
    for (std::int32_t b = 0; b < QD_SPRITE::kBankCount; ++b) {
        // A failed ASSERT leaves this helper only, not the calling test; it is here to keep the
        // lines below from using a null bank.
        ASSERT_NE(sheet.banks[static_cast<std::size_t>(b)], nullptr);
        EXPECT_EQ(sheet.Bank(b).IMAGENAME, "");
        EXPECT_EQ(sheet.Bank(b).COLORKEY, colorKey) << b;
        EXPECT_FALSE(sheet.Bank(b).BUILDIN);
    }
}

// A pattern node as the editor writes it, with one hit box and one defence box.
void WritePatternNode(QD_NODE& node, std::int32_t bank, QD_SPRITE_BOX hit, QD_SPRITE_BOX defence) {
    node.WriteBool("SELECT", true);
    // The bank is written unchecked, which lets tests store numbers outside the valid range and
    // watch Load correct them.
    node.WriteInt("BANK", bank);
    node.WriteFloat("RX", 16.0f);
    node.WriteFloat("RY", 8.0f);
    node.WriteFloat("RW", 32.0f);
    node.WriteFloat("RH", 16.0f);
    node.WriteFloat("CX", 16.0f);
    node.WriteFloat("CY", 8.0f);
    node.WriteInt("ATTNUM", 1);
    node.WriteInt("DEFNUM", 1);
    node.WriteFloat("ATTX000", hit.x);
    node.WriteFloat("ATTY000", hit.y);
    node.WriteFloat("ATTW000", hit.w);
    node.WriteFloat("ATTH000", hit.h);
    node.WriteFloat("DEFX000", defence.x);
    node.WriteFloat("DEFY000", defence.y);
    node.WriteFloat("DEFW000", defence.w);
    node.WriteFloat("DEFH000", defence.h);
}

// A sheet with two patterns, two animations, a built-in bank 0 and an external bank 1.
void FillSheet(QD_SPRITE& sheet, const Bytes& bank0) {
    sheet.GUID = 7;
    sheet.TITLE = "ships";
    sheet.BUILDIN = true;
    // Off is the opposite of the default, so the round trip shows that the flag is really stored
    // and not just defaulted.
    sheet.AutoDivide = false;
    QD_SPRITE_PATTERN first;
    first.RX = 16.0f, first.RY = 8.0f, first.RW = 32.0f, first.RH = 16.0f, first.CX = 16.0f, first.CY = 8.0f;
    // Fractions such as -4.5 are exact in binary floating point, which lets the tests compare
    // reloaded boxes for equality.
    first.att = {{0, 0, 20, 12}, {-4.5f, 2, 3, 3}};
    first.def = {{1, 1, 1030.5f, 8}};
    first.SELECT = true;
    QD_SPRITE_PATTERN second;
    second.BANK = 1;
    second.RW = 128.0f;
    sheet.patterns = {first, second};
    QD_SPRITE_ANIM walk;
    // Each frame starts with a pattern number. The -1 has to survive saving and loading rather
    // than be clamped to a valid pattern.
    walk.frames = {{0, 4}, {1, 6}, {-1, 2}};
    QD_SPRITE_ANIM idle;
    // 0 differs from the 1 that a new animation starts with, and the animation has no frames,
    // which covers an empty frame list.
    idle.LOOP = 0;
    sheet.animations = {walk, idle};
    sheet.Bank(0).IMAGENAME = "built.png";
    // The bank gets its built-in state from Embed; nothing here sets the flag on the bank itself.
    sheet.Bank(0).Embed(bank0);
    sheet.Bank(1).IMAGENAME = "img/ship.bmp";
    sheet.Bank(1).SIZEX = 128.0f;
    sheet.Bank(1).SIZEY = 64.0f;
}

Bytes Saved(const QD_SPRITE& sheet) {
    return qd_test::SavedBytes([&](QD_NODE& root) { sheet.Save(root); });
}

} // namespace

TEST(QD_SPRITE_Division, CellsOfOneBox) {
    // 20 splits into 8, 8 and 4, and 12 into 8 and 4, giving 3 x 2 cells listed row by row.
    EXPECT_EQ(Divided({0, 0, 20, 12}),
              (Boxes{{0, 0, 8, 8}, {8, 0, 8, 8}, {16, 0, 4, 8}, {0, 8, 8, 4}, {8, 8, 8, 4}, {16, 8, 4, 4}}));
    EXPECT_EQ(Divided({3, 5, 8, 8}), (Boxes{{3, 5, 8, 8}}));
    // The half pixel left over is too small for a cell of its own, so the last cell grows to 8.5.
    // A side shorter than one pixel gives no cells, as the next line shows.
    EXPECT_EQ(Divided({0, 0, 8.5f, 8}), (Boxes{{0, 0, 8.5f, 8}}));
    EXPECT_EQ(Divided({0, 0, 0.5f, 30}), Boxes{});
    EXPECT_EQ(Divided({0, 0, 30, 0}), Boxes{});
    EXPECT_EQ(Divided({0, 0, 1, 1}), (Boxes{{0, 0, 1, 1}}));

    // A long side uses wider cells between two of 8: 8 + 63 * 16 + 8 = 1024, hence 65 cells. The
    // final one starts at 8 + 63 * 16 = 1016.
    const Boxes wide = Divided({0, 0, 1024, 4});
    ASSERT_EQ(wide.size(), 65u);
    EXPECT_EQ(wide[0], (QD_SPRITE_BOX{0, 0, 8, 4}));
    for (std::size_t c = 1; c <= 62; ++c) EXPECT_EQ(wide[c].w, 16.0f) << c;
    EXPECT_EQ(wide[63], (QD_SPRITE_BOX{1000, 0, 16, 4}));
    EXPECT_EQ(wide[64], (QD_SPRITE_BOX{1016, 0, 8, 4}));

    // 8 + 63 * 16 = 1016 leaves 14.5. The last cell keeps its full 8, so the one before it takes
    // 6.5, which makes 66 cells.
    const Boxes tall = Divided({2, 0, 4, 1030.5f});
    ASSERT_EQ(tall.size(), 66u);
    EXPECT_EQ(tall[64], (QD_SPRITE_BOX{2, 1016, 4, 6.5f})) << "the last but one row takes the rest";
    EXPECT_EQ(tall[65], (QD_SPRITE_BOX{2, 1022.5f, 4, 8}));
}

TEST(QD_SPRITE_Division, CellsTileTheBoxRowsFirst) {
    // The widths lie on both sides of the points where the division changes: one pixel, one cell
    // of 8, and 1024, where wider cells come in.
    for (const float w : {1.0f, 7.9f, 9.0f, 63.25f, 1023.9f, 1024.0f, 1040.0f, 2049.5f, 4096.0f}) {
        for (const float h : {1.0f, 16.0f, 1100.0f}) {
            const QD_SPRITE_BOX box{10.0f, -20.0f, w, h};
            const Boxes cells = Divided(box);
            // QD_CountCells must agree exactly with what QD_DivideBoxes produces, or a limit based
            // on the count would not match the cells made.
            ASSERT_EQ(static_cast<std::int64_t>(cells.size()), QD_CountCells(box)) << w << "x" << h;
            double area = 0.0;
            float x = box.x, y = box.y;
            for (const QD_SPRITE_BOX& cell : cells) {
                // A change of y closes the previous row, so its cells must have reached the right
                // edge by now. The last row has no successor and is checked after the loop.
                if (cell.y != y) { // a new row starts at the box's left edge, below the last
                    EXPECT_EQ(x, box.x + box.w) << w << "x" << h;
                    x = box.x;
                    y = cell.y;
                }
                EXPECT_EQ(cell.x, x);
                EXPECT_GT(cell.w, 0.0f);
                EXPECT_GT(cell.h, 0.0f);
                x += cell.w;
                area += double{cell.w} * cell.h;
            }
            EXPECT_EQ(x, box.x + box.w);
            // The row checks cover x alone; comparing areas is what exposes a gap or an overlap
            // between rows. The tolerance grows with the box because rounding does.
            EXPECT_NEAR(area, double{w} * h, 1e-3 * w * h) << w << "x" << h;
        }
    }
}

TEST(QD_SPRITE_Defaults, FactoryMadeAndEmptyNode) {
    QD_PROJECT project;
    auto* sheet = QD_MngCast<QD_SPRITE>(project.CreateMng(QD_KIND_SPRITE));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind, 1);
    EXPECT_EQ(sheet->TITLE, "New Title");
    EXPECT_FALSE(sheet->BUILDIN);
    EXPECT_TRUE(sheet->AutoDivide);
    EXPECT_TRUE(sheet->patterns.empty());
    EXPECT_TRUE(sheet->animations.empty());
    // The factory and an empty node give different keys. Code that relies on opaque black as the
    // default must not expect it from a sheet whose node lacks the key.
    ExpectEmptyBanks(*sheet, 0xFF000000u);
    EXPECT_EQ(QD_SPRITE_ANIM().LOOP, 1) << "a new animation holds its last frame";

    sheet->Load(QD_NODE::Empty());
    // The kind is read from the node as well, so an empty one resets even the value the factory
    // had set.
    EXPECT_EQ(sheet->kind, 0);
    EXPECT_FALSE(sheet->BUILDIN);
    EXPECT_TRUE(sheet->AutoDivide) << "absent AutoDivide reads as on";
    EXPECT_TRUE(sheet->patterns.empty());
    ExpectEmptyBanks(*sheet, 0u);
    EXPECT_TRUE(sheet->IsReady());
}

TEST(QD_SPRITE_Stored, SaveLoadSaveGivesTheSameBytes) {
    QD_PROJECT project;
    auto* sheet = QD_MngCast<QD_SPRITE>(project.CreateMng(QD_KIND_SPRITE));
    // These bytes are no picture. Saving and loading only carry them; decoding has to wait until
    // Finish.
    FillSheet(*sheet, Bytes{'x', 'y', 'z'});
    const Bytes first = Saved(*sheet);

    QD_SPRITE loaded;
    const qd_test::ParsedTree tree(first);
    loaded.Load(tree.root);
    EXPECT_EQ(Saved(loaded), first);

    ASSERT_EQ(loaded.patterns.size(), 2u);
    const QD_SPRITE_PATTERN& p = loaded.patterns[0];
    EXPECT_TRUE(p.SELECT);
    EXPECT_EQ(p.RW, 32.0f);
    EXPECT_EQ(p.att, (Boxes{{0, 0, 20, 12}, {-4.5f, 2, 3, 3}})) << "stored boxes are saved, not cells";
    // Six cells come from the 20 x 12 box and one from the 3 x 3 box.
    EXPECT_EQ(p.attDivided.size(), 7u) << "divided whatever AutoDivide says";
    // Comparing addresses shows that HitBoxes returns the chosen list itself and not a copy with
    // equal contents.
    EXPECT_EQ(&p.HitBoxes(), &p.att) << "AutoDivide off: the stored lists are active";
    EXPECT_EQ(&p.DefenceBoxes(), &p.def);
    EXPECT_EQ(loaded.patterns[1].BANK, 1);
    ASSERT_EQ(loaded.animations.size(), 2u);
    EXPECT_EQ(loaded.animations[0].frames, (std::vector<QD_SPRITE_FRAME>{{0, 4}, {1, 6}, {-1, 2}}));
    EXPECT_EQ(loaded.animations[0].LOOP, 1);
    EXPECT_EQ(loaded.animations[1].LOOP, 0);
    EXPECT_TRUE(loaded.Bank(0).BUILDIN);
    EXPECT_EQ(loaded.Bank(1).IMAGENAME, "img/ship.bmp");

    const QD_NODE* ptn = tree.root.FindIndexedChild("PTN", 0);
    // Each fallback differs from the expected value, so a key that is missing or spelled
    // differently fails. Box keys carry three digits, frame keys eight.
    EXPECT_EQ(QD_ReadInt(*ptn, "ATTNUM", -1), 2);
    EXPECT_EQ(QD_ReadFloat(*ptn, "ATTX001", 0.0f), -4.5f);
    EXPECT_EQ(QD_ReadInt(*tree.root.FindIndexedChild("ANIM", 0), "PTNNO00000002", 0), -1);

    QD_FILE_LIST files;
    loaded.CollectFiles(files);
    // Bank 0 also has a name, but its bytes travel inside the sheet, so there is no file to
    // collect for it.
    EXPECT_EQ(files, QD_FILE_LIST{"img/ship.bmp"});
}

TEST(QD_SPRITE_Stored, LoadClampsAndFillsGaps) {
    QD_NODE root;
    root.WriteInt("PTN_NUM", 4); // one pattern node missing
    root.WriteInt("ANIM_NUM", 1);
    // Load pulls each value into range: bank -3 becomes 0, the width -5 becomes 0, and 5000 and
    // 4096.5 both become 4096. Bank 12 in the next node becomes 7, the last one.
    WritePatternNode(*root.CreateIndexedChild("PTN", 0), -3, {1, 2, -5, 9}, {0, 0, 5000, 4096.5f});
    WritePatternNode(*root.CreateIndexedChild("PTN", 1), 12, {0, 0, 20, 12}, {0, 0, 0.5f, 8});
    root.CreateIndexedChild("PTN", 2)->WriteFloat("RX", 3.0f);
    QD_NODE* anim = root.CreateIndexedChild("ANIM", 0);
    // Two frames are announced but just the first pattern number is written; the absent values
    // read as 0, so the second frame is {0, 0}.
    anim->WriteInt("FRAMENUM", 2);
    anim->WriteInt("PTNNO00000000", 5);

    QD_SPRITE sheet;
    sheet.Load(root);
    ASSERT_EQ(sheet.patterns.size(), 4u);
    EXPECT_EQ(sheet.patterns[0].BANK, 0);
    EXPECT_EQ(sheet.patterns[1].BANK, 7);
    EXPECT_EQ(sheet.patterns[0].att, (Boxes{{1, 2, 0, 9}}));
    EXPECT_EQ(sheet.patterns[0].def, (Boxes{{0, 0, 4096, 4096}}));
    EXPECT_TRUE(sheet.patterns[0].attDivided.empty());
    // A side of 4096 is 8 + 255 * 16 + 8, which is 257 cells, so this one box makes 66049 of them.
    EXPECT_EQ(sheet.patterns[0].defDivided.size(), 257u * 257u);
    // AutoDivide absent: on, so collisions use the cells.
    EXPECT_EQ(sheet.patterns[1].HitBoxes().size(), 6u);
    EXPECT_TRUE(sheet.patterns[1].DefenceBoxes().empty()) << "a box under a pixel wide has no cells";
    EXPECT_EQ(sheet.patterns[1].def.size(), 1u);
    EXPECT_EQ(sheet.patterns[2].RX, 3.0f);
    EXPECT_TRUE(sheet.patterns[3].att.empty()) << "a missing node reads as an empty pattern";
    ASSERT_EQ(sheet.animations.size(), 1u);
    EXPECT_EQ(sheet.animations[0].LOOP, 0) << "absent LOOP repeats";
    EXPECT_EQ(sheet.animations[0].frames, (std::vector<QD_SPRITE_FRAME>{{5, 0}, {0, 0}}));

    QD_NODE saved;
    sheet.Save(saved);
    // The pattern without a node is kept and counted, because frames refer to patterns by position
    // and dropping it would shift those that follow.
    EXPECT_EQ(QD_ReadInt(saved, "PTN_NUM", -1), 4);
}

// Counts are limited in two ways: patterns and animations by fixed maxima, boxes and frames by the
// number of records their node holds. Without this, a count of 2147483647 would be used as an
// allocation size.
TEST(QD_SPRITE_Stored, CountsFromTheDataAreBounded) {
    QD_NODE root;
    root.WriteInt("PTN_NUM", 0x7FFFFFFF);
    root.WriteInt("ANIM_NUM", 0x7FFFFFFF);
    QD_NODE* ptn = root.CreateIndexedChild("PTN", 0);
    ptn->WriteInt("ATTNUM", 0x7FFFFFFF);
    ptn->WriteInt("DEFNUM", 1000000);
    QD_NODE* anim = root.CreateIndexedChild("ANIM", 0);
    anim->WriteInt("FRAMENUM", 0x7FFFFFFF);

    QD_SPRITE sheet;
    sheet.Load(root);
    EXPECT_EQ(sheet.patterns.size(), static_cast<std::size_t>(QD_SPRITE::kMaxPatterns));
    EXPECT_EQ(sheet.animations.size(), static_cast<std::size_t>(QD_SPRITE::kMaxAnimations));
    // A node of two records has room for no more than two boxes or frames.
    EXPECT_LE(sheet.patterns[0].att.size(), 2u);
    EXPECT_LE(sheet.patterns[0].def.size(), 2u);
    // This node holds a single record, so its bound is one frame.
    EXPECT_LE(sheet.animations[0].frames.size(), 1u);
}

TEST(QD_SPRITE_Stored, CellBudgetKeepsStoredBoxesActive) {
    // 64 boxes of 4096 x 4096 are 64 x 257 x 257 cells, more than a sheet divides.
    QD_NODE root;
    root.WriteInt("PTN_NUM", 2);
    QD_NODE* huge = root.CreateIndexedChild("PTN", 0);
    huge->WriteInt("ATTNUM", 64);
    for (int j = 0; j < 64; ++j) {
        // Only the sizes are written; the absent positions read as 0, so all 64 boxes lie on top
        // of each other.
        huge->WriteFloat(QD_KeyName("ATTW%03d", j), 4096.0f);
        huge->WriteFloat(QD_KeyName("ATTH%03d", j), 4096.0f);
    }
    WritePatternNode(*root.CreateIndexedChild("PTN", 1), 0, {0, 0, 20, 12}, {0, 0, 8, 8});

    // The log has to be captured before Load runs, since that is when the warning is issued.
    hvn::test::LogLines log;
    QD_SPRITE sheet;
    sheet.Load(root);
    // The limit works on a whole pattern: it gets all its cells or none, never a partial set that
    // would leave holes in its collision area. A refused pattern uses up nothing, so the next one
    // is still divided.
    EXPECT_TRUE(sheet.patterns[0].attDivided.empty());
    EXPECT_EQ(sheet.patterns[0].HitBoxes().size(), 64u) << "collides with its stored boxes";
    EXPECT_EQ(sheet.patterns[1].HitBoxes().size(), 6u) << "the next pattern still fits";
    EXPECT_EQ(log.lines(hvn::LogKind::Warning).size(), 1u);
}

// A sheet a ship's collected list names once per reference is finished once per entry: the
// coordinates are computed once, and again only when a bank's size or the patterns change.
TEST(QD_SPRITE, FinishComputesTheCoordinatesOnceUntilSomethingChanges) {
    QD_SPRITE sheet;
    sheet.GUID = 7;
    QD_SPRITE_PATTERN pattern;
    pattern.RX = 16.0f, pattern.RY = 8.0f, pattern.RW = 32.0f, pattern.RH = 16.0f;
    pattern.BANK = 2;
    sheet.patterns = {pattern};
    sheet.Bank(2).invSizeX = 1.0f / 64.0f; // stored sizes, no image
    sheet.Bank(2).invSizeY = 1.0f / 32.0f;
    QD_OBJECT ship;
    ship.sprites.Add({sheet.GUID, &sheet});
    QD_REF_LIST list;
    // The sheet is reachable six times, three times directly and three times through the ship, yet
    // it must be finished as one asset.
    for (int entry = 0; entry < 3; ++entry) {
        list.Add({1, &ship});
        list.Add({sheet.GUID, &sheet});
    }
    const auto expectCoordinates = [&](float u, float v, float uw, float vh) {
        // The pattern is looked up on every call because the list is replaced further down; a
        // reference taken once would dangle.
        const QD_SPRITE_PATTERN& p = sheet.patterns[0];
        EXPECT_EQ(p.u, u);
        EXPECT_EQ(p.v, v);
        EXPECT_EQ(p.uw, uw);
        EXPECT_EQ(p.vh, vh);
    };

    QD_FinishAll(QD_DistinctAssets(list));
    EXPECT_EQ(sheet.CoordinatePasses(), 1);
    // With inverse sizes for 64 x 32, the rectangle (16, 8, 32, 16) gives 16 / 64, 8 / 32, 32 / 64
    // and 16 / 32.
    expectCoordinates(0.25f, 0.25f, 0.5f, 0.5f);

    sheet.Bank(2).invSizeX = 1.0f / 128.0f; // an image wider than stored
    QD_FinishAll(QD_DistinctAssets(list));
    EXPECT_EQ(sheet.CoordinatePasses(), 2);
    // Doubling the width to 128 halves u and uw, while v and vh stay as they were.
    expectCoordinates(0.125f, 0.25f, 0.25f, 0.5f);

    // The bank sizes are unchanged from the last pass, so comparing them alone would miss the new
    // pattern. Clear has to make the next Finish compute again: 64 / 128 = 0.5.
    sheet.Clear(); // as a new load does; the inverse sizes stay
    pattern.RW = 64.0f;
    sheet.patterns = {pattern};
    QD_FinishAll(QD_DistinctAssets(list));
    EXPECT_EQ(sheet.CoordinatePasses(), 3);
    expectCoordinates(0.125f, 0.25f, 0.5f, 0.5f);
}

// The engine is a member, so it is built after the archive fixture, before each test body, and
// destroyed before the fixture's own members.
class QD_SPRITE_Media : public ArchiveFixture {
protected:
    hvn::test::TestEngine m_engine;
};

TEST_F(QD_SPRITE_Media, FinishComputesTextureCoordinates) {
    QD_SPRITE sheet;
    // Unlike the stored-form tests, this one needs a real picture, as Finish decodes bank 0.
    FillSheet(sheet, qd_test::Encoded(qd_test::KeyedPicture(64, 32), hvn::ImageFormat::PNG));
    sheet.Bank(1).invSizeX = 1.0f / 128.0f; // as a load of the stored sizes leaves them
    sheet.Bank(1).invSizeY = 1.0f / 64.0f;
    sheet.Acquire(); // bank 1's file is in no archive and not on disk
    ASSERT_TRUE(sheet.IsReady());
    sheet.Finish();

    ASSERT_NE(sheet.Bank(0).GetImage(), nullptr);
    const QD_SPRITE_PATTERN& p = sheet.patterns[0]; // (16, 8, 32, 16) of 64 x 32
    EXPECT_EQ(p.u, 0.25f);
    EXPECT_EQ(p.v, 0.25f);
    EXPECT_EQ(p.uw, 0.5f);
    EXPECT_EQ(p.vh, 0.5f);
    EXPECT_EQ(sheet.Bank(1).GetImage(), nullptr);
    EXPECT_EQ(sheet.patterns[1].uw, 1.0f) << "a bank without an image uses its stored size";

    sheet.Release();
    for (std::int32_t b = 0; b < QD_SPRITE::kBankCount; ++b) EXPECT_EQ(sheet.Bank(b).GetImage(), nullptr);
}

TEST_F(QD_SPRITE_Media, SheetFromTheProjectInAMountedArchive) {
    const Bytes bmp = qd_test::Encoded(qd_test::KeyedPicture(128, 64), hvn::ImageFormat::BMP);
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(64, 32), hvn::ImageFormat::PNG);

    // The editor's side: a project with a sheet and a sound, its sprite list naming both.
    QD_NODE root;
    {
        // The inner scope ends the editor's project before anything is loaded, so the second
        // project can draw on the serialized bytes alone.
        QD_PROJECT editor;
        auto* sheet = QD_MngCast<QD_SPRITE>(editor.CreateMng(QD_KIND_SPRITE));
        FillSheet(*sheet, png);
        sheet->Save(*root.CreateChild("MNG_01_0000"));
        QD_MNG* sound = editor.CreateMng(QD_KIND_SOUND);
        sound->GUID = 9;
        sound->Save(*root.CreateChild("MNG_02_0000"));
        // The loader needs these counts next to the nodes: the two digits are the kind, and the
        // node names add a running index starting at 0000.
        root.WriteInt("MNGNUM_01", 1);
        root.WriteInt("MNGNUM_02", 1);
        QD_NODE* etc = root.CreateChild("ETC");
        etc->WriteInt("SPRITENUM", 2);
        etc->WriteInt("SPRITE0000", 7);
        etc->WriteInt("SPRITE0001", 9); // a sound where a sheet belongs
    }
    QD_LOADER::Start();
    MountArchive("game.dat", {{"project.qdd", qd_test::Serialized(root)}, {"img/ship.bmp", bmp}});

    QD_BUFFER data;
    // With true as the last argument the data is used right after the call, without polling for
    // it.
    ASSERT_GT(QD_ARCHIVE::Request("project.qdd", &data, true), 0);
    const std::int32_t size = QD_ARCHIVE::GetFileSize("project.qdd");
    QD_NODE tree(QD_NODE::NoBuffer{});
    // Parse returns the number of bytes it consumed; anything short of the file size means the
    // tree was not read to its end.
    ASSERT_EQ(tree.Parse(data.get(), static_cast<std::size_t>(size)), size);
    QD_PROJECT project;
    project.runtimeMode = true;
    project.Load(tree);
    // Load reads the sprite list as GUIDs, and Link then resolves them to assets, so it must come
    // after Load and before the entries are used.
    project.Link();

    // The entry naming the sound is kept with a null sheet instead of being removed, so positions
    // in the list hold, and callers must check what Get returns.
    ASSERT_EQ(project.sprites.Count(), 2);
    auto* sheet = project.sprites[0].Get<QD_SPRITE>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(project.sprites[1].Get<QD_SPRITE>(), nullptr) << "a GUID naming a sound is no sheet";
    EXPECT_EQ(sheet->TITLE, "ships");
    ASSERT_EQ(sheet->patterns.size(), 2u);

    for (int round = 0; round < 2; ++round) { // the images can be made again after the last release
        SCOPED_TRACE(round);
        sheet->Acquire();
        // Bank 1 now comes from the archive, so unlike the test above this one has to wait for the
        // read.
        ASSERT_TRUE(qd_test::WaitUntil([&] { return sheet->IsReady(); }, "loading the sprite sheet"));
        sheet->Finish();
        ASSERT_NE(sheet->Bank(0).GetImage(), nullptr);
        ASSERT_NE(sheet->Bank(1).GetImage(), nullptr);
        EXPECT_EQ(sheet->Bank(1).GetImage()->size(), hvn::Point(128, 64));
        // FillSheet sets no key on bank 1, so the default applies and the picture's black corner
        // pixel turns fully transparent.
        EXPECT_EQ((*sheet->Bank(1).GetImage())[0][0], hvn::Color(0, 0, 0, 0)) << "default key: opaque black";
        EXPECT_EQ(sheet->patterns[0].u, 0.25f);
        EXPECT_EQ(sheet->patterns[1].uw, 1.0f);
        sheet->Release();
        // Releasing drops the images of both the built-in and the external bank, which makes the
        // second round start from nothing.
        EXPECT_EQ(sheet->Bank(0).GetImage(), nullptr);
        EXPECT_EQ(sheet->Bank(1).GetImage(), nullptr);
    }
}
