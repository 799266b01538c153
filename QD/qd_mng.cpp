/*
 * Reads and writes the keys shared by all assets and passes load charges on to the owner's budget.
 * Load fills the identity keys in either mode, but the editor's keys only without an owner or
 * outside runtime mode, whereas Save writes the members as they stand. ChargeLoad and
 * ChargedRecords both reach the budget through LoadBudget, which is null without an owner.
 */
#include "QD/qd_mng.hpp"

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"

void QD_MNG::Load(const QD_NODE& node) {
    kind = QD_ReadInt(node, "MNGID", 0);
    GUID = QD_ReadInt(node, "GUID", 0);
    TITLE = QD_ReadString(node, "TITLE", "");
    // The player runs in runtime mode and keeps the constructor's values of the editor's keys.
    if (owner == nullptr || !owner->runtimeMode) {
        MEMO = QD_ReadString(node, "MEMO", "");
        B_MEMO = QD_ReadBool(node, "B_MEMO", false);
        CATEGORY2 = QD_ReadInt(node, "CATEGORY2", 0);
        DISPLAY = QD_ReadBool(node, "DISPLAY", false);
        ENABLED = QD_ReadBool(node, "ENABLED", false);
        DOCK = QD_ReadBool(node, "DOCK", false);
        EDIT = QD_ReadBool(node, "EDIT", false);
        WINDOWX = QD_ReadInt(node, "WINDOWX", 0);
        WINDOWY = QD_ReadInt(node, "WINDOWY", 0);
        WINDOWW = QD_ReadInt(node, "WINDOWW", 0);
        WINDOWH = QD_ReadInt(node, "WINDOWH", 0);
    }
    // An absent key reads as 0 as well, so outside runtime mode a missing category also ends as 1.
    if (CATEGORY2 == 0) {
        CATEGORY2 = 1;
    }
}

void QD_MNG::Save(QD_NODE& node) const {
    node.WriteInt("MNGID", kind);
    node.WriteString("TITLE", TITLE);
    node.WriteString("MEMO", MEMO);
    node.WriteInt("GUID", GUID);
    node.WriteInt("CATEGORY2", CATEGORY2);
    node.WriteInt("WINDOWX", WINDOWX);
    node.WriteInt("WINDOWY", WINDOWY);
    node.WriteInt("WINDOWW", WINDOWW);
    node.WriteInt("WINDOWH", WINDOWH);
    node.WriteBool("DISPLAY", DISPLAY);
    node.WriteBool("ENABLED", ENABLED);
    node.WriteBool("DOCK", DOCK);
    node.WriteBool("EDIT", EDIT);
}

bool QD_MNG::ChargeLoad(std::uint64_t count, std::uint64_t recordBytes, const char* what) const {
    QD_LOAD_BUDGET* budget = LoadBudget();
    // Without a budget the answer is true and nothing is counted.
    return budget == nullptr || budget->Charge(count, recordBytes, what);
}

std::int32_t QD_MNG::ChargedRecords(std::int32_t count, std::uint64_t recordBytes, const char* what) const {
    return QD_ChargedRecords(LoadBudget(), count, recordBytes, what);
}

QD_LOAD_BUDGET* QD_MNG::LoadBudget() const { return owner != nullptr ? &owner->loadBudget : nullptr; }
