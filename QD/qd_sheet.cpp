/*
 * Reads, converts, writes and copies the command grids of task scripts. Load and LoadLegacy take
 * the same path: clear, read sizes and gate, settle the NOTHING case, check the sides, charge the
 * budget, size the grid, fill it and check the gate against it. A refusal leaves the sheet without
 * cells, which Cell answers with null and HasGate with false. The label index is derived from the
 * cells and not stored, so RebuildLabels has to run after a load before FindLabel can find a
 * label.
 */
#include "QD/qd_sheet.hpp"

#include <algorithm>
#include <cstdio>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_button.hpp"
#include "QD/qd_load_budget.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

namespace {

constexpr std::int32_t kNewSide = 4;

void Warn(const char* format, std::int32_t a, std::int32_t b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    QD_LogArchive(hvn::LogKind::Warning, text);
}

bool SideFits(std::int32_t side) noexcept { return side >= 1 && side <= QD_SHEET::kMaxSide; }

// The low 16 bits of a word, when read as a signed value, must be 0 or 1; else they become 0.
void RepairLowFlag(std::int32_t& word) noexcept {
    const auto low = static_cast<std::int16_t>(word);
    if (low != 0 && low != 1) {
        // Keeps the high half: 0x00050007 becomes 0x00050000. A low half of 0xFFFF reads as -1 and
        // is cleared as well.
        word = static_cast<std::int32_t>(static_cast<std::uint32_t>(word) & 0xFFFF0000u);
    }
}

// Fixes of values that older editors stored in the current format.
void RepairCell(QD_LOGIC& cell) noexcept {
    if (cell.GROUP == QD_LOGIC_CTRL && cell.INDEX == 16 && cell.PARAM[3] < 2) { // "Button"
        // Raised together with the renumbering, so a cell that has been repaired does not match
        // again and its button is not renumbered twice.
        cell.PARAM[3] = 2;
        cell.PARAM[2] = QD_RenumberButton(cell.PARAM[2]);
    } else if (cell.GROUP == QD_LOGIC_MOVE && cell.INDEX == 3) { // "Scaling"
        RepairLowFlag(cell.PARAM[4]);
    } else if (cell.GROUP == QD_LOGIC_MOVE && cell.INDEX == 4) { // "Rotate"
        RepairLowFlag(cell.PARAM[7]);
    }
}

} // namespace

void QD_SHEET::Clear() {
    cells.clear();
    cells.shrink_to_fit();
    labels.clear();
    CAPTION.clear();
}

// The sides must be checked beforehand, as a negative one would turn into a huge unsigned count.
// Labels go because they hold indices into the old grid; the gate stays, so callers run CheckGate
// afterwards.
void QD_SHEET::Reset(std::int32_t width, std::int32_t height) {
    SIZEX = width;
    SIZEY = height;
    cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), QD_LOGIC{});
    labels.clear();
}

QD_LOGIC* QD_SHEET::Cell(std::int32_t x, std::int32_t y) noexcept {
    // Casting const away is allowed here because this overload is called on a non-const sheet.
    return const_cast<QD_LOGIC*>(static_cast<const QD_SHEET&>(*this).Cell(x, y));
}

const QD_LOGIC* QD_SHEET::Cell(std::int32_t x, std::int32_t y) const noexcept {
    // Each coordinate is tested by itself, because in a grid 4 wide x = 4, y = 0 would otherwise
    // give the index of (0, 1).
    if (x < 0 || y < 0 || x >= SIZEX || y >= SIZEY) {
        return nullptr;
    }
    const std::size_t index = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(SIZEX);
    // A sheet without cells can still carry its sizes, so the index is checked against the vector
    // as well.
    return index < cells.size() ? &cells[index] : nullptr;
}

void QD_SHEET::RebuildLabels() {
    labels.clear();
    if (SIZEX <= 0 || SIZEY <= 0) {
        return;
    }
    // Row order is index order: x + y * width.
    const std::size_t end = std::min(cells.size(), static_cast<std::size_t>(SIZEX) * static_cast<std::size_t>(SIZEY));
    for (std::size_t i = 0; i < end; ++i) {
        const QD_LOGIC& c = cells[i];
        if (c.GROUP == QD_LOGIC_LABEL && c.INDEX == 1) {
            labels.emplace_back(c.PARAM[kLabelNumberParam], static_cast<std::int32_t>(i));
        }
    }
    // The stable sort keeps equal numbers in index order. Label 5 in cells 2 and 9 and label 3 in
    // cell 6 give (3, 6), (5, 2), (5, 9).
    std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::int32_t QD_SHEET::FindLabel(std::int32_t label) const noexcept {
    // The binary search relies on the order made by RebuildLabels and lands on the first of equal
    // numbers. With the entries (3, 6), (5, 2), (5, 9), label 5 gives cell 2; label 4 also stops
    // at (5, 2), but the number differs, so the result is -1.
    const auto it = std::lower_bound(labels.begin(), labels.end(), label,
                                     [](const auto& entry, std::int32_t key) { return entry.first < key; });
    return it != labels.end() && it->first == label ? it->second : -1;
}

void QD_SHEET::Reject(const char* why) {
    QD_LogArchive(hvn::LogKind::Warning, why);
    cells.clear();
    GATEX = kNoGate;
}

bool QD_SHEET::CanBuild(const QD_NODE& node, std::int64_t cellCount, QD_LOAD_BUDGET* budget) {
    // Compared by address: the shared empty node stands for a sheet the data does not hold. This
    // comes before the charge, so such a sheet costs nothing.
    if (&node == &QD_NODE::Empty()) {
        return false;
    }
    if (budget != nullptr && !budget->Charge(static_cast<std::uint64_t>(cellCount), sizeof(QD_LOGIC), "script cells")) {
        cells.clear();
        GATEX = kNoGate;
        return false;
    }
    return true;
}

void QD_SHEET::CheckGate() {
    // A sheet without cells has no grid to test against and keeps its stored gate position.
    // Clearing GATEX is enough to drop a gate, since HasGate does not look at GATEY.
    if (GATEX != kNoGate && !cells.empty() && Cell(GATEX, GATEY) == nullptr) {
        Warn("Script sheet: gate (%d, %d) lies outside the sheet and is dropped", GATEX, GATEY);
        GATEX = kNoGate;
    }
}

bool QD_SHEET::ReadCells(const QD_NODE& node, std::int32_t count) {
    // Limits a stored count to the grid already sized by the caller, so a LOGICNUM that is too
    // large cannot write past the cells.
    count = std::clamp(count, 0, Count());
    if (const QD_NODE_RECORD* array = node.Find("LOGICARRAY")) {
        // The division counts whole records; a partial one at the end is ignored.
        const std::uint32_t stored = array->Size() / QD_LOGIC::kRecordSize;
        if (stored < static_cast<std::uint32_t>(count)) {
            Warn("Script sheet: LOGICARRAY holds %d of %d cells; the rest are empty", static_cast<std::int32_t>(stored),
                 count);
            count = static_cast<std::int32_t>(stored);
        }
        const std::uint8_t* payload = array->Payload();
        for (std::int32_t i = 0; i < count; ++i) {
            cells[static_cast<std::size_t>(i)] = QD_LOGIC::Decode(payload + static_cast<std::size_t>(i) * QD_LOGIC::kRecordSize);
        }
        return true;
    }
    // Without children every cell stays empty: no key names to make for a grid of nothing.
    if (node.Children().Count() == 0) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        cells[static_cast<std::size_t>(i)].Load(*node.FindIndexedChild("LOGIC", i));
    }
    return false;
}

void QD_SHEET::Load(const QD_NODE& node, bool runtimeMode, QD_LOAD_BUDGET* budget) {
    Clear();
    const std::int32_t count = QD_ReadInt(node, "LOGICNUM", 0);
    SIZEX = QD_ReadInt(node, "SIZEX", kNewSide);
    SIZEY = QD_ReadInt(node, "SIZEY", kNewSide);
    GATEX = QD_ReadInt(node, "GATEX", kNoGate);
    GATEY = QD_ReadInt(node, "GATEY", 0);
    CAPTION = QD_ReadString(node, "CAPTION", "");
    AUTOSTART = QD_ReadBool(node, "AUTOSTART", false);

    // Settled before the size check, so an empty sheet is not rejected for its stored size.
    // Outside runtime mode it becomes a blank 4 x 4 grid whatever size was stored.
    if (QD_ReadInt(node, "NOTHING", 0) != 0) {
        if (!runtimeMode) {
            Reset(kNewSide, kNewSide);
            CheckGate();
        }
        return;
    }
    if (!SideFits(SIZEX) || !SideFits(SIZEY)) {
        Reject("Script sheet: size outside 1..127 cells; the sheet is dropped");
        return;
    }
    const std::int32_t width = SIZEX, height = SIZEY;
    if (!CanBuild(node, std::int64_t{width} * height, budget)) {
        return;
    }
    Reset(width, height);
    // Count() is the grid size after Reset. A mismatch is only reported; ReadCells limits the
    // number itself.
    if (count != Count()) {
        Warn("Script sheet: LOGICNUM %d does not match its grid of %d cells", count, Count());
    }
    // Only cells from the array form are repaired; those read from LOGIC children are left as
    // loaded.
    if (ReadCells(node, count)) {
        for (QD_LOGIC& cell : cells) {
            RepairCell(cell);
        }
    }
    CheckGate();
}

void QD_SHEET::LoadLegacy(const QD_NODE& node, std::int32_t width, std::int32_t height, bool runtimeMode,
                          QD_LOAD_BUDGET* budget) {
    Clear();
    SIZEX = width;
    SIZEY = height;
    GATEX = QD_ReadInt(node, "GATEX", kNoGate);
    GATEY = QD_ReadInt(node, "GATEY", 0);

    if (QD_ReadInt(node, "NOTHING", 0) != 0) {
        if (!runtimeMode) {
            Reset(kNewSide, kNewSide);
            CheckGate();
        }
        return;
    }
    // The conversion drops a row and a column, so the old grid is one larger each way.
    if (!SideFits(width - 1) || !SideFits(height - 1)) {
        Reject("Script sheet of old data: size outside 2..128 cells; the sheet is dropped");
        return;
    }
    // The old grid and the converted one live together for a moment.
    if (!CanBuild(node, std::int64_t{width} * height + std::int64_t{width - 1} * (height - 1), budget)) {
        return;
    }
    Reset(width, height);
    ReadCells(node, Count());

    // Starts at column 1 because column 0 is dropped. A gate cell in old column 3 sets GATEX to 2;
    // without one in this row, the GATEX read from the node stays.
    for (std::int32_t i = 1; i < width; ++i) {
        const QD_LOGIC& cell = cells[static_cast<std::size_t>(i)];
        if (cell.GROUP == QD_LOGIC_GATE && cell.INDEX == 0) {
            GATEX = i - 1;
            break;
        }
    }

    // Moved out because Reset overwrites the cells. The old grid keeps its own row stride, so it
    // is indexed with the old width below: for width 5, the new cell (0, 0) comes from old index 1
    // + 1 * 5 = 6.
    std::vector<QD_LOGIC> old = std::move(cells);
    Reset(width - 1, height - 1);
    for (std::int32_t y = 0; y < SIZEY; ++y) {
        for (std::int32_t x = 0; x < SIZEX; ++x) {
            QD_LOGIC cell = old[static_cast<std::size_t>(x + 1) + static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(width)];
            cell.refA = cell.refB = nullptr;
            *Cell(x, y) = cell;
        }
    }
    // Comes last, because the gate has to fit the smaller, converted grid.
    CheckGate();
}

void QD_SHEET::Save(QD_NODE& node) const {
    node.WriteInt("LOGICNUM", Count());
    node.WriteInt("SIZEX", SIZEX);
    node.WriteInt("SIZEY", SIZEY);
    node.WriteInt("GATEX", GATEX);
    node.WriteInt("GATEY", GATEY);
    node.WriteString("CAPTION", CAPTION);
    node.WriteBool("AUTOSTART", AUTOSTART);
    // Also true for a sheet without cells, which is then written with LOGICNUM 0 and no array.
    const bool nothing = std::all_of(cells.begin(), cells.end(), [](const QD_LOGIC& cell) { return cell.IsEmpty(); });
    node.WriteInt("NOTHING", nothing ? 1 : 0);
    if (!nothing) {
        std::vector<std::uint8_t> bytes(cells.size() * QD_LOGIC::kRecordSize);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Cell i goes to byte i * kRecordSize, the position from which ReadCells decodes it.
            cells[i].Encode(bytes.data() + i * QD_LOGIC::kRecordSize);
        }
        node.WriteArray("LOGICARRAY", bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
}

void QD_SHEET::Assign(const QD_SHEET& source) {
    // Without this test, Clear would empty the source before it is copied.
    if (&source == this) {
        return;
    }
    Clear();
    number = source.number;
    SIZEX = source.SIZEX;
    SIZEY = source.SIZEY;
    GATEX = source.GATEX;
    GATEY = source.GATEY;
    CAPTION = source.CAPTION;
    AUTOSTART = source.AUTOSTART;
    cells = source.cells;
    // Labels hold cell indices, not pointers, so they stay valid for the copied cells without a
    // rebuild.
    labels = source.labels;
}
