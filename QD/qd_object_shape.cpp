#include "QD/qd_object_shape.hpp"

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

void QD_OBJECT_SHAPE::Load(const QD_NODE& node) {
    // A shape without records (its child absent: the shared empty node) is the default one; a
    // list of 65,536 of them formats none of its 21 key names.
    if (node.Used() == 0) {
        *this = {};
        return;
    }
    TYPE = QD_ReadInt(node, "TYPE", 0);
    X = QD_ReadInt(node, "X", 0);
    Y = QD_ReadInt(node, "Y", 0);
    ANGLE = QD_ReadInt(node, "ANGLE", 0);
    NUM = QD_ReadInt(node, "NUM", 0);
    for (std::int32_t k = 0; k < kMaxVertices; ++k) {
        SX[k] = QD_ReadInt(node, QD_KeyName("SX%d", k), 0);
        SY[k] = QD_ReadInt(node, QD_KeyName("SY%d", k), 0);
    }
}

void QD_OBJECT_SHAPE::Save(QD_NODE& node) const {
    node.WriteInt("TYPE", TYPE);
    node.WriteInt("X", X);
    node.WriteInt("Y", Y);
    node.WriteInt("ANGLE", ANGLE);
    node.WriteInt("NUM", NUM);
    for (std::int32_t k = 0; k < kMaxVertices; ++k) {
        node.WriteInt(QD_KeyName("SX%d", k), SX[k]);
        node.WriteInt(QD_KeyName("SY%d", k), SY[k]);
    }
}
