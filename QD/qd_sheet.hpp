#pragma once
// QD_SHEET: one logic sheet of a task script, a width x height grid of command cells (row-major,
// cell (x, y) at index x + y * width) with the task's start cell, the gate.
//
// Invariant after any load: the sheet has no cells, or exactly width * height cells with width
// and height in 1..kMaxSide (the interpreter keeps positions in signed 8-bit fields); a gate, when
// present, lies inside the grid. Damaged data is repaired to that or the sheet is left empty.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QD/qd_logic.hpp"

class QD_LOAD_BUDGET;
class QD_NODE;

class QD_SHEET {
public:
    static constexpr std::int32_t kMaxSide = 127;
    static constexpr std::int32_t kNoGate = -1;
    static constexpr std::int32_t kLabelNumberParam = 0; // the word of a label cell holding its number

    // Frees the cells and empties the caption; sizes, gate and auto start stay.
    void Clear();
    // Makes a width x height grid of empty cells.
    void Reset(std::int32_t width, std::int32_t height);

    // Reads a sheet of the current format. In runtime mode an all-empty sheet gets no cells. A
    // sheet the data does not hold (the shared empty node) gets no cells either. The cells are
    // charged to the budget when one is given; a sheet it cannot pay for loads with no cells.
    void Load(const QD_NODE& node, bool runtimeMode, QD_LOAD_BUDGET* budget = nullptr);
    // Reads a sheet of format version 2 or older, whose size is the script's, and converts it:
    // the gate comes from the first row, then the first row and column are dropped. Missing
    // sheets and the budget as for Load.
    void LoadLegacy(const QD_NODE& node, std::int32_t width, std::int32_t height, bool runtimeMode,
                    QD_LOAD_BUDGET* budget = nullptr);
    void Save(QD_NODE& node) const;
    // Deep copy, cells with their resolved references included.
    void Assign(const QD_SHEET& source);

    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(cells.size()); }
    bool HasGate() const noexcept { return GATEX != kNoGate && !cells.empty(); }
    // The cell at (x, y), or null outside the grid.
    QD_LOGIC* Cell(std::int32_t x, std::int32_t y) noexcept;
    const QD_LOGIC* Cell(std::int32_t x, std::int32_t y) const noexcept;

    // Indexes the label-in cells (label group, command 1) by their number, so that a jump finds
    // its label without scanning the grid. Due again whenever the cells change (the script does
    // it with its gates).
    void RebuildLabels();
    // The index (x + y * width) of the first label-in cell of the number in row order, or -1.
    std::int32_t FindLabel(std::int32_t label) const noexcept;

    std::int32_t number = 0; // 0..15, set by the script's link pass
    std::vector<QD_LOGIC> cells;
    std::int32_t SIZEX = 4;
    std::int32_t SIZEY = 4;
    std::int32_t GATEX = kNoGate;
    std::int32_t GATEY = 0;
    std::string CAPTION;
    bool AUTOSTART = false;
    // Label number and cell index of every label-in cell, sorted by number, then by index.
    std::vector<std::pair<std::int32_t, std::int32_t>> labels;

private:
    // Reads up to `count` cells from "LOGICARRAY" or indexed "LOGIC" children into the grid
    // (already sized); cells the data lacks stay empty. Returns whether the array form was used.
    bool ReadCells(const QD_NODE& node, std::int32_t count);
    // False when the sheet has no cells to build: the data does not hold it, or the budget
    // cannot pay for cellCount cells (the grid is then dropped).
    bool CanBuild(const QD_NODE& node, std::int64_t cellCount, QD_LOAD_BUDGET* budget);
    // Drops the cells and the gate of a sheet whose data cannot be used.
    void Reject(const char* why);
    void CheckGate();
};
