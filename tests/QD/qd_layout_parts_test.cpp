// The HUD layout part kinds: their keys, Load defaults, versions and what they show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QD/qd_layout.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_shop.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"

namespace {

// Tags of a node's records in buffer order.
std::vector<std::uint32_t> Tags(const QD_NODE& node) {
    std::vector<std::uint32_t> tags;
    // The step is each record's own Footprint(), so the walk relies on records lying back to back
    // from offset 0 and ends once the offset reaches Used(). An empty node gives an empty list.
    for (std::int32_t offset = 0; offset < node.Used();) {
        const auto* record = reinterpret_cast<const QD_NODE_RECORD*>(node.Data() + offset);
        tags.push_back(record->tag);
        offset += static_cast<std::int32_t>(record->Footprint());
    }
    return tags;
}

// Finds a key's tag by writing the key into a scratch node and reading the record back through
// Tags, so the tests need no second copy of the tag calculation. The record is an integer one; a
// string record's tag has its lowest bit set as well, which the caller must add.
std::uint32_t Tag(std::string_view key) {
    QD_NODE node;
    node.WriteInt(key, 0);
    return Tags(node)[0];
}

} // namespace

TEST(QD_LAYOUT_TEXT, LoadDefaultsDifferFromANewPart) {
    // A new text part is visible and reads "TEXT", and a new sprite has ZOOM 100. Loading an empty
    // node must overwrite these with false, "" and 0, so an absent key means zero or empty and
    // does not keep the constructed value.
    QD_LAYOUT_TEXT text;
    text.Load(QD_NODE::Empty());
    EXPECT_EQ(text.STRING, "");
    EXPECT_FALSE(text.VISIBLE);

    QD_LAYOUT_SPRITE sprite;
    sprite.Load(QD_NODE::Empty());
    EXPECT_EQ(sprite.ZOOM, 0);

    QD_LAYOUT_SHOPITEM shop;
    shop.Load(QD_NODE::Empty());
    EXPECT_EQ(std::vector<std::int32_t>({shop.NUMX, shop.NUMY, shop.WIDTH, shop.HEIGHT}),
              std::vector<std::int32_t>({0, 0, 0, 0}));
}

TEST(QD_LAYOUT_WORK, SourceIsBoundedAndTheFormatChecked) {
    struct Case {
        std::int32_t work, option;
        QD_WORK_SOURCE::Kind kind;
        std::int32_t index;
    };
    // With 32 object work slots, WORK 0 to 15 is the slot itself, 16 and 17 pick a global table
    // indexed by OPTION, and 18 upwards maps to WORK - 2. So 33 gives slot 31, while 34 would give
    // 32, one past the end, and yields None.
    const std::int32_t objectWorkCount = 32;
    const Case cases[] = {
        {0, 0, QD_WORK_SOURCE::ObjectWork, 0},
        {15, 0, QD_WORK_SOURCE::ObjectWork, 15},
        {16, 255, QD_WORK_SOURCE::GlobalTable0, 255},
        {17, 3, QD_WORK_SOURCE::GlobalTable1, 3},
        {16, 300, QD_WORK_SOURCE::None, 0},
        {17, -1, QD_WORK_SOURCE::None, 0},
        {18, 0, QD_WORK_SOURCE::ObjectWork, 16},
        {33, 0, QD_WORK_SOURCE::ObjectWork, 31},
        {34, 0, QD_WORK_SOURCE::None, 0},
        {-1, 0, QD_WORK_SOURCE::None, 0},
        {0x7FFFFFFF, 0, QD_WORK_SOURCE::None, 0},
        {static_cast<std::int32_t>(0x80000000), 0, QD_WORK_SOURCE::None, 0},
    };
    QD_LAYOUT_WORK work;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "WORK " << c.work << " OPTION " << c.option);
        work.WORK = c.work;
        work.OPTION = c.option;
        const QD_WORK_SOURCE source = work.Source(objectWorkCount);
        EXPECT_EQ(source.kind, c.kind);
        EXPECT_EQ(source.index, c.index);
    }

    work.STRING = "%02d";
    EXPECT_EQ(work.Text(0), "00");
    // Passed to printf as it stands, this format would read string and pointer arguments that were
    // not supplied. Text drops it and prints the plain number instead.
    work.STRING = "%s%s%n";
    EXPECT_EQ(work.Text(12), "12");
}

TEST(QD_LAYOUT_WORK, SaveKeepsTheFormatByteForByte) {
    QD_LAYOUT_WORK work;
    // Covers what a text conversion could damage: blanks at both ends, doubled percent signs and a
    // byte pair whose second byte is a backslash.
    work.STRING = "  %% \x83\x5C %-3d%% ";
    QD_NODE node;
    work.Save(node);
    // The order matters as well as the set: seven base keys, the font, then the part's own keys.
    // STRING takes the extra low bit because Tag builds an integer record.
    EXPECT_EQ(Tags(node), (std::vector<std::uint32_t>{Tag("VISIBLE"), Tag("INDEX"), Tag("COLOR"), Tag("RECTX"),
                                                      Tag("RECTY"), Tag("RECTW"), Tag("RECTH"), Tag("FONTGUID"),
                                                      Tag("WORK"), Tag("OPTION"), Tag("STRING") | 1u}));
    QD_LAYOUT_WORK loaded;
    loaded.Load(node);
    EXPECT_EQ(loaded.STRING, work.STRING);
}

TEST(QD_LAYOUT_COMBO, SuppressionHidesCountsBelowTwo) {
    QD_LAYOUT_COMBO combo;
    EXPECT_EQ(combo.Text(0), "000");
    // Without suppression a count is padded to three digits, even 0. With it, 0 and 1 give an
    // empty text and 2 is the first count shown.
    combo.SUPPRESS2 = true;
    EXPECT_EQ(combo.Text(0), "");
    EXPECT_EQ(combo.Text(1), "");
    EXPECT_EQ(combo.Text(2), "002");
}

TEST(QD_LAYOUT_WEAPON, SlotKeysLoadAndSaveAllForty) {
    QD_NODE node;
    // The key holds the row, then the slot in two digits. One stored slot is enough to show a
    // swapped or shifted index, since the other 39 must load as 0.
    node.WriteInt("INDEX4_07", 33);
    QD_LAYOUT_WEAPON weapon;
    weapon.Load(node);
    for (std::int32_t row = 0; row < QD_LAYOUT_WEAPON::kRows; ++row) {
        for (std::int32_t slot = 0; slot < QD_LAYOUT_WEAPON::kSlots; ++slot) {
            EXPECT_EQ(weapon.SLOTS[row][slot], row == 4 && slot == 7 ? 33 : 0);
        }
    }
    EXPECT_EQ(weapon.COLORS[2], 0u);

    QD_NODE saved;
    weapon.Save(saved);
    // 7 base, 3 colours, 2 GUIDs, WEAPONKIND, POSENABLED, 40 slots.
    EXPECT_EQ(Tags(saved).size(), 54u);
    // This slot holds 0, yet its key must still be written.
    ASSERT_NE(saved.Find("INDEX2_05"), nullptr);
    EXPECT_EQ(saved.Find("INDEX4_07")->Int(), 33);
}

// Loads one node under rising versions. Each step lets Load trust more of the stored keys, and
// what it does not trust yet takes the Reset value, so the stored 7 and "%x" show exactly which
// keys were read.
TEST(QD_LAYOUT_RANKING, VersionStepsOnLoad) {
    // A stored part with every own key and column set away from the defaults.
    QD_NODE node;
    node.WriteInt("RECTX", 5);
    node.WriteInt("DISPNUM", 3);
    node.WriteInt("FONTGUID", 8);
    node.WriteBool("NODEFAULT", true);
    for (const char* name : QD_LAYOUT_RANKING::kColumnNames) {
        QD_NODE* column = node.CreateChild(name);
        column->WriteBool("ENABLE", true);
        column->WriteInt("POSX", 7);
        column->WriteString("FORMAT", "%x");
        column->WriteInt("COLOR", 0x11);
    }
    // Returns a copy of the column, so it has to be called again after each Load.
    const auto replayA = [](const QD_LAYOUT_RANKING& r) { return r.columns[QD_LAYOUT_RANKING::REPLAYA]; };

    QD_LAYOUT_RANKING ranking;
    ranking.Load(node); // no VERSION: the Reset values; the base keys survive
    EXPECT_EQ(ranking.RECTX, 5);
    EXPECT_EQ(ranking.DISPNUM, 10);
    EXPECT_EQ(ranking.font.GUID, 0);
    EXPECT_TRUE(ranking.NODEFAULT);
    EXPECT_EQ(ranking.columns[QD_LAYOUT_RANKING::SCORE].FORMAT, "%08d");
    EXPECT_EQ(replayA(ranking).POSX, 600);

    // Version 2 reads the part's own keys and the SCORE column, so DISPNUM goes from 10 to 3.
    // REPLAYA and REPLAYC still keep their Reset positions 600 and 640 instead of the stored 7.
    node.WriteInt("VERSION", 2);
    ranking.Load(node);
    EXPECT_EQ(ranking.DISPNUM, 3);
    EXPECT_EQ(ranking.columns[QD_LAYOUT_RANKING::SCORE].FORMAT, "%x");
    EXPECT_FALSE(replayA(ranking).ENABLE);
    EXPECT_EQ(replayA(ranking).POSX, 600);
    EXPECT_EQ(ranking.columns[QD_LAYOUT_RANKING::REPLAYC].POSX, 640);
    EXPECT_EQ(replayA(ranking).FORMAT, "%d");

    // Version 3 also reads the REPLAYA column, except for its FORMAT, which stays "%d" until
    // version 4.
    node.WriteInt("VERSION", 3);
    ranking.Load(node);
    EXPECT_TRUE(replayA(ranking).ENABLE);
    EXPECT_EQ(replayA(ranking).POSX, 7);
    EXPECT_EQ(replayA(ranking).COLOR, 0x11u);
    EXPECT_EQ(replayA(ranking).FORMAT, "%d");

    node.WriteInt("VERSION", 4);
    ranking.Load(node);
    EXPECT_EQ(replayA(ranking).FORMAT, "%x");
    EXPECT_EQ(ranking.CSRCOLOR0, 0x40FFFF00u) << "absent CSRCOLOR0";
    EXPECT_EQ(ranking.ALLNUM, 0) << "absent ALLNUM loads 0, not the Reset's 100";

    QD_NODE saved;
    ranking.Save(saved);
    EXPECT_EQ(saved.Find("VERSION")->Int(), 4);
}

TEST(QD_LAYOUT_RANKING, MissingColumnLoadsOff) {
    QD_NODE node;
    node.WriteInt("VERSION", 4);
    QD_LAYOUT_RANKING ranking;
    // At version 4 a missing child is read as an empty one, so SCORE loses its Reset format "%08d"
    // and is switched off.
    ranking.Load(node);
    const QD_LAYOUT_RANKING_COLUMN& score = ranking.columns[QD_LAYOUT_RANKING::SCORE];
    EXPECT_FALSE(score.ENABLE);
    EXPECT_EQ(score.POSX, 0);
    EXPECT_EQ(score.FORMAT, "");
    EXPECT_EQ(score.COLOR, 0u);
}

TEST(QD_LAYOUT_RANKING, ColumnValuesAndNames) {
    // A FORMAT without a percent sign is a number added to the value to give one character code:
    // "65" with 1 is 66, "B". Codes outside 1 to 255 and numbers too large to read give an empty
    // text. A FORMAT with a percent sign is used for printing the integer.
    QD_LAYOUT_RANKING_COLUMN column;
    const struct {
        const char* format;
        std::int32_t value;
        std::string expected;
    } cases[] = {
        {"65", 1, "B"},
        {"65", 0, "A"},
        {"%d", 1, "1"},
        {"%02d", 3, "03"},
        {"%s", 3, "3"},   // hostile: plain
        {"%n%d", 3, "3"}, // hostile: plain
        {"65", -65, ""},  // code 0
        {"255", 1, ""},   // past one byte
        {"99999999999999999999", 5, ""},
        {"", 66, "B"},    // no number reads as 0
        {"x", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        column.FORMAT = c.format;
        EXPECT_EQ(column.FormatValue(c.value), c.expected);
    }
    // The name takes a single string conversion: "%8s" pads "AAA" with five blanks. Two
    // conversions would need a second argument, so that format falls back to the bare name.
    column.FORMAT = "%8s";
    EXPECT_EQ(column.FormatName("AAA"), "     AAA");
    column.FORMAT = "%s%s";
    EXPECT_EQ(column.FormatName("AAA"), "AAA");
}

TEST(QD_LAYOUT_SHOPITEM, ItemsLoadSaveAndCopy) {
    QD_LAYOUT_SHOPITEM shop;
    for (std::int32_t n = 0; n < 3; ++n) {
        shop.items.Add({{n, nullptr}, 10 * n, n + 1, n + 2});
    }
    QD_NODE node;
    shop.Save(node);
    const std::vector<std::uint32_t> tags = Tags(node);
    // Seven base keys, four grid keys and four keys for each of three items make 23. Items start
    // at index 11, so the last key of item 2 is at 11 + 2 * 4 + 3 = 22.
    ASSERT_EQ(tags.size(), 7u + 4u + 12u);
    EXPECT_EQ(tags[11], Tag("ITEM00"));
    EXPECT_EQ(tags[22], Tag("WORK02"));

    QD_LAYOUT_SHOPITEM loaded;
    loaded.Load(node);
    ASSERT_EQ(loaded.items.Count(), 3);
    EXPECT_EQ(loaded.items[2].item.GUID, 2);
    EXPECT_EQ(loaded.items[2].COST, 20);
    EXPECT_EQ(loaded.items[2].WORK, 4);

    QD_LAYOUT_SHOPITEM many;
    for (std::int32_t n = 0; n < 20; ++n) {
        many.items.Add({{n + 1, nullptr}, 0, 0, 0});
    }
    QD_LAYOUT_SHOPITEM copy;
    copy.items.Add({{99, nullptr}, 0, 0, 0});
    // CopyFrom appends to the items already there, so GUID 99 stays first and the 20 copied ones
    // follow it.
    copy.CopyFrom(many);
    ASSERT_EQ(copy.items.Count(), 21);
    EXPECT_EQ(copy.items[0].item.GUID, 99);
    for (std::int32_t n = 0; n < 20; ++n) {
        EXPECT_EQ(copy.items[n + 1].item.GUID, n + 1);
    }
    // The source list grows during this copy, so the count has to be fixed beforehand: 21 items
    // become 42 and the loop ends.
    copy.CopyFrom(copy); // into itself: each item once more
    EXPECT_EQ(copy.items.Count(), 42);

    copy.Reset();
    EXPECT_EQ(copy.items.Count(), 0);
    EXPECT_EQ(copy.NUMX, 2);
}
