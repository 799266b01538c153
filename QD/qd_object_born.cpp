/*
 * Reads and writes a joint chain as one block: four settings, a JOINTNUM count and one indexed
 * JOINT child per segment. Loading caps the count, charges it to the budget and only then reserves
 * and fills the list, so the joints keep the order of the data. References stay bare GUIDs here;
 * the joints' pointers are null until the owner's Link runs.
 */
#include "QD/qd_object_born.hpp"

#include "QD/qd_load_budget.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_record_count.hpp"

void QD_OBJECT_JOINT::Load(const QD_NODE& node) {
    MINANGLE = QD_ReadInt(node, "MINANGLE", 0);
    MAXANGLE = QD_ReadInt(node, "MAXANGLE", 0);
    MAXDELTA = QD_ReadInt(node, "MAXDELTA", 0);
    MINDIS = QD_ReadInt(node, "MINDIS", 0);
    MAXDIS = QD_ReadInt(node, "MAXDIS", 0);
    PTNNO = QD_ReadInt(node, "PTNNO", 0);
    TRACESPAN = QD_ReadInt(node, "TRACESPAN", 0);
    OBJECTGUID = QD_ReadInt(node, "OBJECTGUID", 0);
    // Any earlier pointer belonged to the previous OBJECTGUID, so it is dropped until Link
    // resolves the new one.
    object = nullptr;
}

void QD_OBJECT_JOINT::Save(QD_NODE& node) const {
    node.WriteInt("MINANGLE", MINANGLE);
    node.WriteInt("MAXANGLE", MAXANGLE);
    node.WriteInt("MAXDELTA", MAXDELTA);
    node.WriteInt("MINDIS", MINDIS);
    node.WriteInt("MAXDIS", MAXDIS);
    node.WriteInt("PTNNO", PTNNO);
    node.WriteInt("TRACESPAN", TRACESPAN);
    node.WriteInt("OBJECTGUID", OBJECTGUID);
}

void QD_OBJECT_BORN::Load(const QD_NODE& node, QD_LOAD_BUDGET* budget) {
    Clear();
    CONTROL = QD_ReadInt(node, "CONTROL", 0);
    DRAWTYPE = QD_ReadInt(node, "DRAWTYPE", 0);
    TARGET = QD_ReadInt(node, "TARGET", 0);
    CHILDID = QD_ReadInt(node, "CHILDID", 0);
    if (node.Find("JOINTNUM") == nullptr) {
        return;
    }
    // Joint children absent from the data still make joints, so the count alone decides the cost.
    const std::int32_t count = QD_ChargedRecords(budget, QD_ReadRecordCount(node, "JOINTNUM", kMaxJoints),
                                                 sizeof(QD_OBJECT_JOINT), "character joints");
    joints.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        QD_OBJECT_JOINT joint;
        // A joint without data reads as zeros, not as the struct's defaults: its MAXANGLE is 0,
        // not 180.
        joint.Load(*node.FindIndexedChild("JOINT", i));
        joints.push_back(joint);
    }
}

void QD_OBJECT_BORN::Save(QD_NODE& node) const {
    node.WriteInt("CONTROL", CONTROL);
    node.WriteInt("DRAWTYPE", DRAWTYPE);
    node.WriteInt("TARGET", TARGET);
    node.WriteInt("CHILDID", CHILDID);
    // The count and the JOINT indices 0 to JOINTNUM - 1 must come from the same list, as Load asks
    // for exactly that range.
    node.WriteInt("JOINTNUM", static_cast<std::int32_t>(joints.size()));
    for (std::size_t i = 0; i < joints.size(); ++i) {
        joints[i].Save(*node.CreateIndexedChild("JOINT", static_cast<std::int32_t>(i)));
    }
}
