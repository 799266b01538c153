/*
 * Copies, reads and writes the fields that layout parts share, plus the player number of the
 * play-area part. CopyFrom copies the base fields and hands the rest to the virtual CopyOwn. A
 * derived Load or Save runs the base version first, then handles its own keys.
 */
#include "QD/qd_layout_parts.hpp"

#include <stdexcept>
#include <typeinfo>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

void QD_LAYOUT_PARTS::CopyFrom(const QD_LAYOUT_PARTS& other) {
    // Compared before any field changes, so a refused copy leaves the part untouched, and the
    // static_cast in a CopyOwn can rely on the class.
    if (typeid(*this) != typeid(other)) {
        throw std::invalid_argument("QD_LAYOUT_PARTS::CopyFrom(): the part is of another kind");
    }
    VISIBLE = other.VISIBLE;
    RECTX = other.RECTX;
    RECTY = other.RECTY;
    RECTW = other.RECTW;
    RECTH = other.RECTH;
    COLOR = other.COLOR;
    type = other.type;
    CopyOwn(other);
}

void QD_LAYOUT_PARTS::Load(const QD_NODE& node) {
    VISIBLE = QD_ReadBool(node, "VISIBLE", false);
    type = QD_ReadInt(node, "INDEX", 0);
    COLOR = static_cast<std::uint32_t>(QD_ReadInt(node, "COLOR", 0));
    RECTX = QD_ReadInt(node, "RECTX", 0);
    RECTY = QD_ReadInt(node, "RECTY", 0);
    RECTW = QD_ReadInt(node, "RECTW", 0);
    RECTH = QD_ReadInt(node, "RECTH", 0);
}

void QD_LAYOUT_PARTS::Save(QD_NODE& node) const {
    node.WriteBool("VISIBLE", VISIBLE);
    node.WriteInt("INDEX", type);
    // Stored as a signed number: 0xFFFFFFFF is written as -1, and the cast in Load turns it back.
    node.WriteInt("COLOR", static_cast<std::int32_t>(COLOR));
    node.WriteInt("RECTX", RECTX);
    node.WriteInt("RECTY", RECTY);
    node.WriteInt("RECTW", RECTW);
    node.WriteInt("RECTH", RECTH);
}

void QD_LAYOUT_MAIN::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    PLAYER = QD_ReadInt(node, "PLAYER", 0);
}

void QD_LAYOUT_MAIN::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    node.WriteInt("PLAYER", PLAYER);
}

void QD_LAYOUT_MAIN::CopyOwn(const QD_LAYOUT_PARTS& other) {
    PLAYER = static_cast<const QD_LAYOUT_MAIN&>(other).PLAYER;
}
