/*
 * Loads, saves and links a task script. Load reads the sheets and texts, and Link then resolves
 * stored GUIDs to asset pointers through the owner, using a table that says which parameter words
 * of which cell hold them. Both finish their work on the sheets by rebuilding the gates, which
 * point into the sheets' cells.
 */
#include "QD/qd_script.hpp"

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_record_count.hpp"

namespace {

// Where the link pass finds a cell's GUIDs and where it stores what they name. A target of -1 is
// reference slot A, -2 slot B; otherwise the parameter word pair the reference overlays.
constexpr std::int32_t kSlotA = -1;
// The slots are negative because 0 and up are parameter word numbers.
constexpr std::int32_t kSlotB = -2;

// The GUID in word from[i] is stored at to[i] for i below count; array places past count are not
// read.
struct LinkRule {
    std::int8_t group;
    std::int8_t index;
    std::int32_t shotMode; // PARAM015 a "Shot" cell must hold; -1 for any other cell
    std::int32_t count;
    std::int32_t from[3];
    std::int32_t to[3];
};

// In the "Menu" row, the GUID in word 2 gives the reference laid over words 10 and 11. No row's
// target pair covers one of its own source words, so the GUIDs survive and linking can be
// repeated. Keep that true when adding a row.
constexpr LinkRule kLinkRules[] = {
    {QD_LOGIC_CTRL, 11, -1, 3, {2, 4, 6}, {10, 12, 14}},    // "Menu": cursor, decide, cancel sounds
    {QD_LOGIC_CTRL, 15, -1, 1, {0}, {2}},                   // "Item": the contents
    {QD_LOGIC_CTRL, 17, -1, 1, {0}, {4}},                   // "Next": the next stage
    {QD_LOGIC_MOVE, 6, -1, 1, {0}, {4}},                    // "Path"
    {QD_LOGIC_ATTACK, 0, 0, 2, {8, 10}, {kSlotA, kSlotB}},  // "Shot": bullet, fire sound
    {QD_LOGIC_ATTACK, 0, 1, 2, {2, 4}, {kSlotA, kSlotB}},   // "Shot", second form
    {QD_LOGIC_ATTACK, 1, -1, 3, {0, 2, 4}, {10, 12, 14}},   // "Barrage": pattern, bullet, sound
    {QD_LOGIC_ATTACK, 3, -1, 1, {1}, {14}},                 // "Child"
    {QD_LOGIC_ATTACK, 4, -1, 1, {0}, {4}},                  // "Flash": the converted character
    {QD_LOGIC_ATTACK, 5, -1, 2, {0, 7}, {10, 12}},          // "Formation": group, bonus item
    {QD_LOGIC_DRAW, 9, -1, 1, {4}, {6}},                    // "String": the font
    {QD_LOGIC_SOUND, 0, -1, 1, {0}, {8}},                   // "SE"
    {QD_LOGIC_SOUND, 1, -1, 1, {0}, {8}},                   // "BGM"
};

// "Shot" has two rows, told apart by PARAM[15]; a "Shot" cell holding anything but 0 or 1 there
// matches none and gets no references.
const LinkRule* FindRule(const QD_LOGIC& cell) noexcept {
    for (const LinkRule& rule : kLinkRules) {
        if (rule.group == cell.GROUP && rule.index == cell.INDEX &&
            (rule.shotMode < 0 || rule.shotMode == cell.PARAM[15])) {
            return &rule;
        }
    }
    return nullptr;
}

void ReadTexts(const QD_MNG& mng, const QD_NODE& node, const char* countKey, const char* itemFormat,
               std::vector<std::string>& texts) {
    // The count is cut to kMaxTexts and passed through ChargedRecords before the reserve, so a
    // damaged count does not size the allocation directly.
    const std::int32_t count =
        mng.ChargedRecords(QD_ReadRecordCount(node, countKey, QD_SCRIPT::kMaxTexts), sizeof(std::string), countKey);
    texts.clear();
    texts.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // A missing text still takes its place as an empty string, which keeps later texts at the
        // index cells name them by.
        texts.push_back(QD_ReadString(node, QD_KeyName(itemFormat, i), ""));
    }
}

void WriteTexts(QD_NODE& node, const char* countKey, const char* itemFormat, const std::vector<std::string>& texts) {
    node.WriteInt(countKey, static_cast<std::int32_t>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        node.WriteString(QD_KeyName(itemFormat, static_cast<int>(i)), texts[i]);
    }
}

} // namespace

QD_SCRIPT::QD_SCRIPT() {
    kind = KIND;
    for (QD_SHEET& sheet : sheets) {
        sheet.Reset(4, 4);
    }
    sheets[0].AUTOSTART = true;
}

void QD_SCRIPT::Clear() {
    INHERITANCE = 0;
    comments.clear();
    strings.clear();
}

void QD_SCRIPT::Load(const QD_NODE& node) {
    Clear();
    QD_MNG::Load(node);
    // A script without an owner loads as in the editor, comments included.
    const bool runtimeMode = owner != nullptr && owner->runtimeMode;
    const std::int32_t version = QD_ReadInt(node, "VER", 0);
    const std::int32_t width = QD_ReadInt(node, "SIZEX", 0);
    const std::int32_t height = QD_ReadInt(node, "SIZEY", 0);
    INHERITANCE = QD_ReadInt(node, "INHERITANCE", 0);
    inherited = nullptr;

    for (std::int32_t n = 0; n < kSheets; ++n) {
        const QD_NODE& child = *node.FindIndexedChild("SHEET", n);
        QD_LOAD_BUDGET* budget = LoadBudget();
        // Before version 3 one SIZEX by SIZEY applied to the whole script, so each sheet is handed
        // the same size.
        if (version >= kVersion) {
            sheets[n].Load(child, runtimeMode, budget);
        } else {
            sheets[n].LoadLegacy(child, width, height, runtimeMode, budget);
        }
    }
    // Set again after loading, so that stored sheet data cannot switch off the start of sheet 0.
    sheets[0].AUTOSTART = true;
    // Loading may have replaced the cells the gates point to, and runtime mode returns early
    // below, so the rebuild comes first.
    RebuildGates();

    ReadTexts(*this, node, "STRINGNUM", "STRING%04d", strings);
    if (runtimeMode) {
        return;
    }
    ReadTexts(*this, node, "COMMENTNUM", "COMMENT%04d", comments);
    // The repair compares indexes with the size of the comment list, so it must follow the reading
    // of the comments.
    if (version < 2) {
        RepairCommentIndexes();
    }
}

// Indexes are 1-based, with 0 for no memo. The first cell in sheet and cell order keeps a shared
// index and later ones lose it: with three comments, cells holding 2, 2 and 5 end as 2, 0 and 0.
void QD_SCRIPT::RepairCommentIndexes() {
    // Older editors could leave a memo index past the list or shared by two cells.
    std::vector<bool> claimed(comments.size() + 1, false);
    for (QD_SHEET& sheet : sheets) {
        for (QD_LOGIC& cell : sheet.cells) {
            const std::int32_t c = cell.COMMENT;
            if (c == 0) {
                continue;
            }
            if (c > 0 && static_cast<std::size_t>(c) <= comments.size() && !claimed[static_cast<std::size_t>(c)]) {
                claimed[static_cast<std::size_t>(c)] = true;
            } else {
                cell.COMMENT = 0;
            }
        }
    }
}

void QD_SCRIPT::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    // Writes the current version whatever version was loaded, so the next Load takes the new sheet
    // path and skips the comment repair.
    node.WriteInt("VER", kVersion);
    node.WriteInt("INHERITANCE", INHERITANCE);
    for (std::int32_t n = 0; n < kSheets; ++n) {
        sheets[n].Save(*node.CreateIndexedChild("SHEET", n));
    }
    WriteTexts(node, "COMMENTNUM", "COMMENT%04d", comments);
    WriteTexts(node, "STRINGNUM", "STRING%04d", strings);
}

void QD_SCRIPT::LinkCell(QD_LOGIC& cell) const {
    // Cleared before the rule lookup, so a cell that no longer matches a rule does not keep
    // references from an earlier Link.
    cell.refA = cell.refB = nullptr;
    const LinkRule* rule = FindRule(cell);
    if (rule == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < rule->count; ++i) {
        // Without an owner the reference is null, and it is stored all the same, replacing what a
        // previous Link left there.
        QD_MNG* ref = owner != nullptr ? owner->FindMng(cell.PARAM[rule->from[i]]) : nullptr;
        switch (rule->to[i]) {
        case kSlotA:
            cell.refA = ref;
            break;
        case kSlotB:
            cell.refB = ref;
            break;
        default:
            cell.SetParamRef(rule->to[i], ref);
            break;
        }
    }
}

void QD_SCRIPT::Link() {
    inherited = owner != nullptr ? owner->FindMngAs<QD_SCRIPT>(INHERITANCE) : nullptr;
    for (std::int32_t n = 0; n < kSheets; ++n) {
        sheets[n].number = n;
        for (QD_LOGIC& cell : sheets[n].cells) {
            cell.sheet = static_cast<std::uint8_t>(n);
            LinkCell(cell);
        }
    }
    RebuildGates();
}

void QD_SCRIPT::RebuildGates() {
    for (std::int32_t n = 0; n < kSheets; ++n) {
        const QD_SHEET& sheet = sheets[n];
        // A sheet without a gate, or whose gate position yields no cell, gets an empty entry; its
        // labels are rebuilt either way.
        const QD_LOGIC* cell = sheet.HasGate() ? sheet.Cell(sheet.GATEX, sheet.GATEY) : nullptr;
        gates[n] = cell != nullptr ? QD_SCRIPT_GATE{cell, sheet.GATEX, sheet.GATEY} : QD_SCRIPT_GATE{};
        sheets[n].RebuildLabels();
    }
}

const std::string* QD_SCRIPT::Text(std::int32_t index) const noexcept {
    // Testing for values below 1 first keeps a negative index from becoming a huge size_t. With
    // three strings, 1 gives strings[0], 3 gives strings[2], and 0 or 4 gives null.
    if (index < 1 || static_cast<std::size_t>(index) > strings.size()) {
        return nullptr;
    }
    return &strings[static_cast<std::size_t>(index - 1)];
}
