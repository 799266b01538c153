// Task scripts: the cell record, sheets of both formats with their repairs, the link pass, the
// gate table and inheritance.
#include "QD/qd_script.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "QD/qd_button.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "mng_round_trip.hpp"

namespace {

// Copies the bytes instead of casting the pointer, so the offset need not be aligned. The word is
// read in the host's byte order, and the caller must keep offset + 4 within the buffer.
std::int32_t ScriptWordAt(const std::uint8_t* bytes, std::size_t offset) {
    std::int32_t word;
    std::memcpy(&word, bytes + offset, 4);
    return word;
}

// Overwrites four bytes in place and never grows the vector, so it must already hold offset + 4
// bytes.
void ScriptSetWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t word) {
    std::memcpy(bytes.data() + offset, &word, 4);
}

// Sets just the category and command; the other fields keep the defaults of QD_LOGIC, and tests
// fill in what they need afterwards.
QD_LOGIC ScriptCell(std::int8_t group, std::int8_t index) {
    QD_LOGIC cell;
    cell.GROUP = group;
    cell.INDEX = index;
    return cell;
}

// A current-format sheet node holding the cells as a LOGICARRAY.
QD_NODE* AddSheet(QD_NODE& script, std::int32_t n, std::int32_t width, std::int32_t height,
                  const std::vector<QD_LOGIC>& cells) {
    QD_NODE* sheet = script.CreateIndexedChild("SHEET", n);
    // The count comes from the cells, not from width times height, so a caller can build a sheet
    // whose count and grid disagree. No gate or AUTOSTART is written; tests add those through the
    // returned node.
    sheet->WriteInt("LOGICNUM", static_cast<std::int32_t>(cells.size()));
    sheet->WriteInt("SIZEX", width);
    sheet->WriteInt("SIZEY", height);
    sheet->WriteInt("NOTHING", 0);
    std::vector<std::uint8_t> bytes(cells.size() * QD_LOGIC::kRecordSize);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].Encode(bytes.data() + i * QD_LOGIC::kRecordSize);
    }
    // The array length is in bytes, not cells: five cells of 96 bytes give 480.
    sheet->WriteArray("LOGICARRAY", bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return sheet;
}

// The node of a script of the current format.
struct CurrentScript : QD_NODE {
    // Without a VER record a node counts as version 0 and would be loaded by the older-format
    // conversion.
    CurrentScript() { WriteInt("VER", 3); }
};

} // namespace

TEST(QD_LOGIC, RecordLayoutFieldByField) {
    QD_LOGIC cell;
    cell.GROUP = -3;
    cell.INDEX = 17;
    cell.OUTDIR = QD_LOGIC_OUT_STOP;
    cell.WAIT = 2;
    cell.sheet = 9;     // not stored
    cell.reserved = 7;  // not stored
    cell.COMMENT = -2;
    cell.FRAME = 0x12345678;
    cell.WORK = -5;
    // Distinct values, such as -3001 for i = 3, make a swapped or shifted parameter show up in the
    // checks below.
    for (std::int32_t i = 0; i < 16; ++i) {
        cell.PARAM[i] = -1000 * i - 1;
    }
    // Serves only as a non-null pointer and is not followed here; Decode must return null
    // references whatever the cell held.
    cell.refA = reinterpret_cast<QD_MNG*>(&cell);

    std::uint8_t record[96];
    // Filling the record with a pattern first shows up bytes that Encode leaves unwritten: the
    // reserved word at 28 must come out as 0, not 0xABABABAB.
    std::memset(record, 0xAB, sizeof record);
    cell.Encode(record);
    EXPECT_EQ(ScriptWordAt(record, 0), -3);
    EXPECT_EQ(ScriptWordAt(record, 4), 17);
    EXPECT_EQ(ScriptWordAt(record, 8), -1); // stop
    EXPECT_EQ(ScriptWordAt(record, 12), 2);
    EXPECT_EQ(ScriptWordAt(record, 16), 0x12345678);
    EXPECT_EQ(ScriptWordAt(record, 20), -2);
    EXPECT_EQ(ScriptWordAt(record, 24), -5);
    EXPECT_EQ(ScriptWordAt(record, 28), 0);
    for (std::int32_t i = 0; i < 16; ++i) {
        // Parameters start at byte 32, after eight header words; the last one, at 32 + 4 * 15 =
        // 92, ends the 96-byte record.
        EXPECT_EQ(ScriptWordAt(record, 32 + 4 * static_cast<std::size_t>(i)), -1000 * i - 1) << i;
    }
    // -3 is 0xFFFFFFFD, so the lowest byte, 0xFD, comes first and the sign fills the rest.
    EXPECT_EQ(record[0], 0xFD); // little-endian
    EXPECT_EQ(record[3], 0xFF);

    const QD_LOGIC back = QD_LOGIC::Decode(record);
    EXPECT_EQ(back.GROUP, -3);
    EXPECT_EQ(back.INDEX, 17);
    // The stop exit is stored as the word -1, and keeping its low byte gives 255 again.
    EXPECT_EQ(back.OUTDIR, 255);
    EXPECT_EQ(back.WAIT, 2);
    EXPECT_EQ(back.COMMENT, -2);
    EXPECT_EQ(back.FRAME, 0x12345678);
    EXPECT_EQ(back.WORK, -5);
    EXPECT_EQ(std::memcmp(back.PARAM, cell.PARAM, sizeof cell.PARAM), 0);
    EXPECT_EQ(back.sheet, 0);
    EXPECT_EQ(back.reserved, 0);
    EXPECT_EQ(back.refA, nullptr);
    EXPECT_EQ(back.refB, nullptr);
}

// Each word carries extra high bits that must be dropped: 0x7F03 gives 3, 0x101 gives 1 and
// 0x50007 gives 7.
TEST(QD_LOGIC, DecodeKeepsOnlyTheLowBitsOfEachField) {
    std::vector<std::uint8_t> record(96, 0);
    ScriptSetWord(record, 0, 0x7F03);     // category: low byte
    ScriptSetWord(record, 8, 0x101);      // exit: low byte
    ScriptSetWord(record, 20, 0x50007);   // comment: low 16 bits
    ScriptSetWord(record, 28, 0x7777);    // reserved: ignored
    const QD_LOGIC cell = QD_LOGIC::Decode(record.data());
    EXPECT_EQ(cell.GROUP, 3);
    EXPECT_EQ(cell.OUTDIR, 1);
    EXPECT_EQ(cell.COMMENT, 7);
    EXPECT_EQ(cell.reserved, 0);
}

TEST(QD_LOGIC, ParameterPairsHoldReferences) {
    QD_LOGIC cell;
    cell.PARAM[3] = 42;
    QD_SOUND sound;
    // A reference takes two neighbouring parameter words, here 14 and 15, so 14 is the last index
    // where a pair fits. Clearing it must zero both words.
    cell.SetParamRef(14, &sound);
    EXPECT_EQ(cell.ParamRef(14), &sound);
    EXPECT_EQ(cell.PARAM[3], 42);
    cell.SetParamRef(14, nullptr);
    EXPECT_EQ(cell.PARAM[14], 0);
    EXPECT_EQ(cell.PARAM[15], 0);
}

TEST(QD_LOGIC, ButtonRenumbering) {
    // The two blocks trade places: 11 to 18 move up by 6, and 19 to 24 move down by 8. Lower
    // numbers stay, and numbers outside 0 to 24 become 0. The mapping does not undo itself: 12
    // becomes 18, and 18 becomes 24.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0},   {10, 10}, {11, 17}, {12, 18}, {18, 24},
                                                           {19, 11}, {20, 12}, {24, 16}, {25, 0},  {-1, 0}};
    for (auto [old, now] : cases) {
        EXPECT_EQ(QD_RenumberButton(old), now) << old;
    }
}

TEST(QD_SCRIPT, NewScriptHasSixteenEmptyFourByFourSheets) {
    QD_SCRIPT script;
    for (std::int32_t n = 0; n < QD_SCRIPT::kSheets; ++n) {
        EXPECT_EQ(script.sheets[n].Count(), 16);
        // A gate column of -1 means that the sheet has no gate.
        EXPECT_EQ(script.sheets[n].GATEX, -1);
        EXPECT_EQ(script.sheets[n].AUTOSTART, n == 0);
    }
}

TEST(QD_SCRIPT, SaveLoadSaveGivesTheSameBytes) {
    QD_SCRIPT script;
    script.GUID = 7;
    script.TITLE = "enemy";
    script.INHERITANCE = 12;
    script.strings = {"HELLO", "", "WORLD"};
    script.comments = {"memo"};
    QD_SHEET& sheet = script.sheets[2];
    // Resized before the cell is taken below, since the reference points into the sheet's own
    // storage and a later resize could leave it dangling.
    sheet.Reset(3, 2);
    sheet.GATEX = 1;
    sheet.GATEY = 1;
    sheet.CAPTION = "move";
    QD_LOGIC& cell = *sheet.Cell(1, 1);
    cell = ScriptCell(QD_LOGIC_MOVE, 1);
    cell.OUTDIR = QD_LOGIC_OUT_STOP;
    cell.COMMENT = 1;
    cell.PARAM[15] = -9;

    const auto loaded = ExpectStableRoundTrip(script);
    EXPECT_EQ(loaded->INHERITANCE, 12);
    EXPECT_EQ(loaded->strings, script.strings);
    EXPECT_EQ(loaded->comments, script.comments);
    EXPECT_EQ(loaded->sheets[2].CAPTION, "move");
    EXPECT_EQ(loaded->sheets[2].Cell(1, 1)->OUTDIR, 255);
    EXPECT_EQ(loaded->sheets[2].Cell(1, 1)->PARAM[15], -9);
    // The gate table is not set by this test; loading fills it from the gate position of each
    // sheet, so sheet 3, without a gate, gets a null cell.
    EXPECT_EQ(loaded->gates[2].x, 1);
    EXPECT_NE(loaded->gates[2].cell, nullptr);
    EXPECT_EQ(loaded->gates[3].cell, nullptr);
}

TEST(QD_SCRIPT, EmptySheetIsSavedAsNothing) {
    QD_SCRIPT script;
    QD_NODE node;
    script.Save(node);
    const QD_NODE& sheet = *node.FindIndexedChild("SHEET", 5);
    // The fallback of -1 tells a missing NOTHING record from a stored 0 or 1.
    EXPECT_EQ(QD_ReadInt(sheet, "NOTHING", -1), 1);
    EXPECT_EQ(sheet.Find("LOGICARRAY"), nullptr);

    QD_PROJECT project;
    // The same node loads in two ways: under a project in runtime mode the empty sheet gets no
    // cells, while a script without an owner gets the 4 x 4 grid back.
    project.runtimeMode = true;
    QD_SCRIPT runtime;
    runtime.owner = &project;
    runtime.Load(node);
    EXPECT_EQ(runtime.sheets[5].Count(), 0);
    EXPECT_EQ(runtime.gates[5].cell, nullptr);

    QD_SCRIPT editor;
    editor.Load(node);
    EXPECT_EQ(editor.sheets[5].Count(), 16);
}

TEST(QD_SCRIPT, SheetZeroAlwaysStartsByItself) {
    CurrentScript node;
    // Sheets 0 and 1 both store false, so the difference after loading comes from the sheet number
    // alone.
    AddSheet(node, 0, 1, 1, {ScriptCell(QD_LOGIC_CTRL, 0)})->WriteBool("AUTOSTART", false);
    AddSheet(node, 1, 1, 1, {ScriptCell(QD_LOGIC_CTRL, 0)})->WriteBool("AUTOSTART", false);
    AddSheet(node, 2, 1, 1, {ScriptCell(QD_LOGIC_CTRL, 0)})->WriteBool("AUTOSTART", true);
    QD_SCRIPT script;
    script.Load(node);
    EXPECT_TRUE(script.sheets[0].AUTOSTART);
    EXPECT_FALSE(script.sheets[1].AUTOSTART);
    EXPECT_TRUE(script.sheets[2].AUTOSTART);
}

TEST(QD_SCRIPT, CurrentFormatRepairsButtonsAndFlags) {
    QD_LOGIC button = ScriptCell(QD_LOGIC_CTRL, 16);
    // PARAM[3] tells whether the button number is still in the old numbering. With 1, button 12
    // becomes 18 and the flag becomes 2; with 2 the number is left alone, as a second renumbering
    // would turn 18 into 24.
    button.PARAM[2] = 12;
    button.PARAM[3] = 1;
    QD_LOGIC current = ScriptCell(QD_LOGIC_CTRL, 16);
    current.PARAM[2] = 12;
    current.PARAM[3] = 2;
    QD_LOGIC scaling = ScriptCell(QD_LOGIC_MOVE, 3);
    // The repair clears a low half that is not a plain flag and keeps the high half: 0x00010005
    // becomes 0x00010000, while a value of 1 passes unchanged. The rotate cell goes through the
    // same in PARAM[7], where 0xFFFF0002 becomes 0xFFFF0000.
    scaling.PARAM[4] = 0x00010005;
    QD_LOGIC scalingOk = ScriptCell(QD_LOGIC_MOVE, 3);
    scalingOk.PARAM[4] = 1;
    QD_LOGIC rotate = ScriptCell(QD_LOGIC_MOVE, 4);
    rotate.PARAM[7] = static_cast<std::int32_t>(0xFFFF0002u);
    CurrentScript node;
    AddSheet(node, 0, 5, 1, {button, current, scaling, scalingOk, rotate});

    QD_SCRIPT script;
    script.Load(node);
    const std::vector<QD_LOGIC>& cells = script.sheets[0].cells;
    EXPECT_EQ(cells[0].PARAM[2], 18);
    EXPECT_EQ(cells[0].PARAM[3], 2);
    EXPECT_EQ(cells[1].PARAM[2], 12);
    EXPECT_EQ(cells[2].PARAM[4], 0x00010000);
    EXPECT_EQ(cells[3].PARAM[4], 1);
    EXPECT_EQ(cells[4].PARAM[7], static_cast<std::int32_t>(0xFFFF0000u));
}

TEST(QD_SCRIPT, LogicChildrenAreReadWithoutRepairs) {
    CurrentScript node;
    QD_NODE* sheet = node.CreateIndexedChild("SHEET", 0);
    // Two cells are announced but only child 0 exists, so the second cell must come out empty.
    sheet->WriteInt("LOGICNUM", 2);
    sheet->WriteInt("SIZEX", 2);
    sheet->WriteInt("SIZEY", 1);
    QD_NODE* logic = sheet->CreateIndexedChild("LOGIC", 0);
    logic->WriteInt("GROUP", QD_LOGIC_CTRL);
    logic->WriteInt("INDEX", 16);
    logic->WriteInt("OUTDIR", 255);
    logic->WriteInt("COMMENT", 0x10003);
    // The same values that the array form would repair to 18; cells read from LOGIC children keep
    // 12.
    logic->WriteInt("PARAM002", 12);
    logic->WriteInt("PARAM003", 1);
    QD_SCRIPT script;
    script.Load(node);
    const std::vector<QD_LOGIC>& cells = script.sheets[0].cells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].OUTDIR, 255);
    EXPECT_EQ(cells[0].COMMENT, 3);
    EXPECT_EQ(cells[0].PARAM[2], 12);
    EXPECT_EQ(cells[1].GROUP, 0); // missing child
}

TEST(QD_SCRIPT, OlderFormatDropsFirstRowAndColumnAndFindsTheGate) {
    // Version 2: a 5 x 4 grid for every sheet, the gate cell in the first row.
    std::vector<QD_LOGIC> cells(20);
    // Cells are stored row by row, at x + y * 5. Index 3 is column 3 of the first row, and with
    // the first column gone the gate ends up at x = 2.
    cells[3] = ScriptCell(QD_LOGIC_GATE, 0);
    cells[1 + 1 * 5] = ScriptCell(QD_LOGIC_MOVE, 2);
    cells[1 + 1 * 5].PARAM[0] = 77;
    // Position (4, 3) is the last old cell; losing a row and a column moves it to (3, 2), the last
    // cell of the 4 x 3 result.
    cells[4 + 3 * 5] = ScriptCell(QD_LOGIC_DRAW, 1);
    cells[4 + 3 * 5].PARAM[3] = 1; // not a repaired command anyway
    QD_LOGIC button = ScriptCell(QD_LOGIC_CTRL, 16);
    button.PARAM[2] = 12;
    cells[2 + 2 * 5] = button;

    // Both ways of storing the cells must convert to the same sheet, so one set of checks runs
    // over each.
    for (bool asArray : {true, false}) {
        QD_NODE node;
        node.WriteInt("VER", 2);
        node.WriteInt("SIZEX", 5);
        node.WriteInt("SIZEY", 4);
        QD_NODE* sheet = node.CreateIndexedChild("SHEET", 1);
        // The gate row is taken as stored: 1 stays 1, although the gate column is lowered by one.
        sheet->WriteInt("GATEY", 1);
        if (asArray) {
            std::vector<std::uint8_t> bytes(cells.size() * 96);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                cells[i].Encode(bytes.data() + 96 * i);
            }
            sheet->WriteArray("LOGICARRAY", bytes.data(), static_cast<std::int32_t>(bytes.size()));
        } else {
            for (std::int32_t i = 0; i < 20; ++i) {
                if (!cells[static_cast<std::size_t>(i)].IsEmpty()) {
                    // Children are numbered by position in the old grid, gaps included. Numbering
                    // only the filled cells would move them to other places.
                    QD_NODE* logic = sheet->CreateIndexedChild("LOGIC", i);
                    logic->WriteInt("GROUP", cells[static_cast<std::size_t>(i)].GROUP);
                    logic->WriteInt("INDEX", cells[static_cast<std::size_t>(i)].INDEX);
                    logic->WriteInt("PARAM000", cells[static_cast<std::size_t>(i)].PARAM[0]);
                    logic->WriteInt("PARAM002", cells[static_cast<std::size_t>(i)].PARAM[2]);
                }
            }
        }
        QD_SCRIPT script;
        script.Load(node);
        const QD_SHEET& converted = script.sheets[1];
        SCOPED_TRACE(asArray ? "LOGICARRAY" : "LOGIC children");
        EXPECT_EQ(converted.SIZEX, 4);
        EXPECT_EQ(converted.SIZEY, 3);
        EXPECT_EQ(converted.Count(), 12);
        EXPECT_EQ(converted.GATEX, 2);
        EXPECT_EQ(converted.GATEY, 1);
        EXPECT_EQ(converted.cells[0].GROUP, QD_LOGIC_MOVE);
        EXPECT_EQ(converted.cells[0].PARAM[0], 77);
        EXPECT_EQ(converted.Cell(3, 2)->GROUP, QD_LOGIC_DRAW);
        EXPECT_EQ(converted.Cell(1, 1)->PARAM[2], 12); // no button repair in old data
        EXPECT_EQ(script.gates[1].x, 2);
        EXPECT_NE(script.gates[1].cell, nullptr);
        // Sheets the old data does not hold convert from an empty node: no gate.
        EXPECT_EQ(script.gates[2].cell, nullptr);
    }
}

TEST(QD_SCRIPT, OlderFormatRepairsCommentIndexes) {
    QD_NODE node; // no VER: version 0
    node.WriteInt("SIZEX", 3);
    node.WriteInt("SIZEY", 3);
    node.WriteInt("COMMENTNUM", 2);
    node.WriteString("COMMENT0000", "a");
    node.WriteString("COMMENT0001", "b");
    std::vector<QD_LOGIC> cells(9);
    // Comment numbers count from 1, so 2 is the last valid one for two comments. The first cell
    // claims 2, the second loses its duplicate, 5 is past the list, and 1 stays.
    const std::int16_t comments[] = {2, 2, 5, 1};
    const std::size_t at[] = {4, 5, 7, 8}; // inside the kept 2 x 2 grid
    for (std::size_t i = 0; i < 4; ++i) {
        cells[at[i]] = ScriptCell(QD_LOGIC_CTRL, 0);
        cells[at[i]].COMMENT = comments[i];
    }
    std::vector<std::uint8_t> bytes(9 * 96);
    for (std::size_t i = 0; i < 9; ++i) {
        cells[i].Encode(bytes.data() + 96 * i);
    }
    node.CreateIndexedChild("SHEET", 0)->WriteArray("LOGICARRAY", bytes.data(), static_cast<std::int32_t>(bytes.size()));

    QD_SCRIPT script;
    script.Load(node);
    const std::vector<QD_LOGIC>& kept = script.sheets[0].cells;
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].COMMENT, 2);
    EXPECT_EQ(kept[1].COMMENT, 0); // claimed before
    EXPECT_EQ(kept[2].COMMENT, 0); // past the list
    EXPECT_EQ(kept[3].COMMENT, 1);
}

TEST(QD_SCRIPT, DamagedSheetsAreRepairedOrDroppedNeverReadPastTheirCells) {
    struct Case {
        const char* what;
        // The first six numbers describe what is stored and may contradict each other; the last
        // two are the cell count and gate column expected after loading.
        std::int32_t logicnum, width, height, gateX, gateY, storedCells;
        std::int32_t cells, finalGateX;
    };
    const Case cases[] = {
        {"array shorter than the count", 6, 3, 2, 0, 0, 2, 6, 0},
        {"count below the grid", 2, 3, 2, 0, 0, 2, 6, 0},
        {"count above the grid", 9, 3, 2, 0, 0, 9, 6, 0},
        {"negative count", -5, 3, 2, 0, 0, 0, 6, 0},
        {"gate x outside", 6, 3, 2, 3, 0, 6, 6, -1},
        {"gate y outside", 6, 3, 2, 0, 2, 6, 6, -1},
        {"negative gate", 6, 3, 2, -2, 0, 6, 6, -1},
        {"width too large", 128, 128, 1, 0, 0, 128, 0, -1},
        {"zero height", 0, 3, 0, 0, 0, 0, 0, -1},
        {"negative width", 6, -3, -2, 0, 0, 6, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QD_LOGIC> stored(static_cast<std::size_t>(c.storedCells), ScriptCell(QD_LOGIC_CTRL, 0));
        CurrentScript node;
        QD_NODE* sheet = AddSheet(node, 1, c.width, c.height, stored);
        // Replaces the count AddSheet took from the stored cells, so that count, grid and array
        // length can each be wrong separately.
        sheet->WriteInt("LOGICNUM", c.logicnum);
        sheet->WriteInt("GATEX", c.gateX);
        sheet->WriteInt("GATEY", c.gateY);
        QD_SCRIPT script;
        script.Load(node);
        const QD_SHEET& loaded = script.sheets[1];
        EXPECT_EQ(loaded.Count(), c.cells);
        EXPECT_EQ(loaded.GATEX, c.finalGateX);
        // The table entry has a cell exactly when the sheet keeps its gate. A gate outside the
        // grid is removed without losing the cells, whereas a bad size drops both.
        EXPECT_EQ(script.gates[1].cell != nullptr, c.finalGateX != -1);
        if (c.cells > 0) {
            EXPECT_EQ(loaded.Count(), loaded.SIZEX * loaded.SIZEY);
            // Cells are filled up to the smallest of count, stored cells and grid. With count 6,
            // two stored cells and a grid of 6, two are filled and the last stays empty; with 9, 9
            // and 6, all six are filled.
            const std::int32_t filled = std::min(std::max(c.logicnum, 0), std::min(c.storedCells, c.cells));
            EXPECT_EQ(loaded.cells[static_cast<std::size_t>(c.cells - 1)].GROUP, filled >= c.cells ? QD_LOGIC_CTRL : 0);
        }
    }
}

TEST(QD_SCRIPT, OlderFormatWithUnusableSizeIsDropped) {
    // The conversion removes a column, so a side of 1 leaves no width and 129 leaves 128, a width
    // the current format refuses as well.
    for (std::int32_t side : {0, 1, -4, 129}) {
        QD_NODE node;
        node.WriteInt("VER", 1);
        node.WriteInt("SIZEX", side);
        node.WriteInt("SIZEY", 3);
        node.CreateIndexedChild("SHEET", 0)->WriteInt("GATEX", 0);
        QD_SCRIPT script;
        script.Load(node);
        EXPECT_EQ(script.sheets[0].Count(), 0) << side;
        EXPECT_EQ(script.gates[0].cell, nullptr) << side;
    }
}

TEST(QD_SCRIPT, GateTableEntryWithoutGateIsEmpty) {
    CurrentScript node;
    QD_NODE* sheet = AddSheet(node, 0, 2, 2, std::vector<QD_LOGIC>(4, ScriptCell(QD_LOGIC_CTRL, 0)));
    sheet->WriteInt("GATEX", -1);
    // A gate row without a gate column does not count: the table entry must read 0, 0 instead of
    // copying -1 and 1.
    sheet->WriteInt("GATEY", 1);
    QD_SCRIPT script;
    script.Load(node);
    EXPECT_EQ(script.gates[0].cell, nullptr);
    EXPECT_EQ(script.gates[0].x, 0);
    EXPECT_EQ(script.gates[0].y, 0);
}

class QD_SCRIPT_Link : public testing::Test {
protected:
    void SetUp() override {
        explosion = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        sound = static_cast<QD_SOUND*>(project.CreateMng(QD_KIND_SOUND));
        script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
        // The default explosion carries both GUID and pointer, so Link can hand it to a cell that
        // names no explosion itself.
        project.DEFEXPLOSION = {explosion->GUID, explosion};
    }

    QD_PROJECT project;
    QD_OBJECT* explosion = nullptr;
    QD_SOUND* sound = nullptr;
    QD_SCRIPT* script = nullptr;
};

TEST_F(QD_SCRIPT_Link, ResolvesCellParametersIntoTheirPlaces) {
    std::vector<QD_LOGIC>& cells = script->sheets[3].cells;
    // The assignment yields the cell inside the sheet, so shot and the references below see what
    // Link writes. They hold only while the cell vector is not resized.
    QD_LOGIC& shot = cells[0] = ScriptCell(QD_LOGIC_ATTACK, 0);
    shot.PARAM[8] = -20;
    shot.PARAM[10] = sound->GUID;
    QD_LOGIC& shot1 = cells[1] = ScriptCell(QD_LOGIC_ATTACK, 0);
    shot1.PARAM[15] = 1;
    shot1.PARAM[2] = explosion->GUID;
    QD_LOGIC& shot2 = cells[2] = ScriptCell(QD_LOGIC_ATTACK, 0);
    // PARAM[15] decides how the explosion is found: with the same PARAM[8] as the first shot, 0
    // gives the project's default and 2 gives none. With 1, the GUID in PARAM[2] is used.
    shot2.PARAM[15] = 2;
    shot2.PARAM[8] = -20;
    QD_LOGIC& menu = cells[3] = ScriptCell(QD_LOGIC_CTRL, 11);
    // The menu's GUIDs in words 2, 4 and 6 resolve into the pairs at 10, 12 and 14; both 0 and an
    // unknown GUID must give null.
    menu.PARAM[2] = sound->GUID;
    menu.PARAM[4] = 0;
    menu.PARAM[6] = 999; // names nothing
    QD_LOGIC& se = cells[4] = ScriptCell(QD_LOGIC_SOUND, 0);
    se.PARAM[0] = sound->GUID;
    QD_LOGIC& child = cells[5] = ScriptCell(QD_LOGIC_ATTACK, 3);
    child.PARAM[1] = explosion->GUID;

    // Linking twice must give the same result. That works because the resolved pointers go into
    // other words than the GUIDs, which stay available for the next pass.
    for (int pass = 0; pass < 2; ++pass) {
        script->Link();
        EXPECT_EQ(shot.refA, explosion);
        EXPECT_EQ(shot.refB, sound);
        EXPECT_EQ(shot1.refA, explosion);
        EXPECT_EQ(shot1.refB, nullptr);
        EXPECT_EQ(shot2.refA, nullptr);
        EXPECT_EQ(shot2.refB, nullptr);
        EXPECT_EQ(menu.ParamRef(10), sound);
        EXPECT_EQ(menu.ParamRef(12), nullptr);
        EXPECT_EQ(menu.ParamRef(14), nullptr);
        EXPECT_EQ(menu.PARAM[2], sound->GUID); // GUID words stay
        EXPECT_EQ(se.ParamRef(8), sound);
        EXPECT_EQ(child.ParamRef(14), explosion);
        // The sheet number is not part of the stored record, so Link has to write it into the
        // cells.
        EXPECT_EQ(cells[5].sheet, 3);
        EXPECT_EQ(script->sheets[3].number, 3);
    }
}
