#pragma once
// QD_SCRIPT: a task script (asset kind 9): 16 logic sheets, one per task of the object that runs
// it, the gate table the interpreter starts tasks from, and the texts its cells name.
//
// The assets named by cell parameters are stored as QD_MNG pointers of whatever kind the GUID
// named; users take them through QD_MngCast.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "QD/qd_mng.hpp"
#include "QD/qd_sheet.hpp"

// One entry of the gate table: where a sheet's task starts, or no gate (cell null, 0, 0).
struct QD_SCRIPT_GATE {
    const QD_LOGIC* cell = nullptr; // the start cell; only tested for presence by readers
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class QD_SCRIPT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_SCRIPT;
    static constexpr std::int32_t kSheets = 16;
    static constexpr std::int32_t kVersion = 3;
    static constexpr std::int32_t kMaxTexts = 65536; // most strings or comments a load makes

    // 16 sheets of 4 x 4 empty cells; sheet 0 starts by itself.
    QD_SCRIPT();

    // Sets the inheritance GUID to 0 and empties the comment and string lists; sheets stay.
    void Clear();
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;
    // Resolves the inheritance GUID and the GUIDs in cell parameters, numbers sheets and cells,
    // and rebuilds the gate table. Linking again gives the same result.
    void Link() override;
    // Rebuilds the gate table and each sheet's label index.
    void RebuildGates();

    // The text a "String" drawing cell names by its 1-based index; null for 0 or past the end.
    const std::string* Text(std::int32_t index) const noexcept;

    std::int32_t INHERITANCE = 0; // GUID of the script that fills sheets without a gate
    QD_SCRIPT* inherited = nullptr; // resolved by Link; a GUID of another kind gives none
    std::array<QD_SHEET, kSheets> sheets;
    // Points into the sheets' cells: rebuilt by Load and Link, and due again after a sheet changes.
    std::array<QD_SCRIPT_GATE, kSheets> gates;
    std::vector<std::string> comments; // editor memos; not read in runtime mode
    std::vector<std::string> strings;

private:
    void LinkCell(QD_LOGIC& cell) const;
    void RepairCommentIndexes();
};
