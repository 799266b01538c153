/*
 * Loads and saves a barrage pattern through two tables that pair each stored name with a pointer
 * to its member, so reading and writing share the same names. The base part goes first, then the
 * integers, the lock flag and the ranged children.
 */
#include "QD/qd_danmak.hpp"

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

// Save writes in this order. An integer field without a row here is neither loaded nor saved.
const std::array<QD_DANMAK::IntKey, 7> QD_DANMAK::kIntKeys = {{
    {"ADDPOSX", &QD_DANMAK::ADDPOSX},
    {"ADDPOSY", &QD_DANMAK::ADDPOSY},
    {"ADDANGLE", &QD_DANMAK::ADDANGLE},
    {"ADDSPEED", &QD_DANMAK::ADDSPEED},
    {"TARGETMODE", &QD_DANMAK::TARGETMODE},
    {"TARGETANGLE", &QD_DANMAK::TARGETANGLE},
    {"LIFEFRAME", &QD_DANMAK::LIFEFRAME},
}};

// These names are child nodes, not values of the pattern's own node; each range reads and writes
// its own child.
const std::array<QD_DANMAK::RangeKey, 6> QD_DANMAK::kRangeKeys = {{
    {"OFFSETX", &QD_DANMAK::OFFSETX},
    {"OFFSETY", &QD_DANMAK::OFFSETY},
    {"SPEED", &QD_DANMAK::SPEED},
    {"ANGLE", &QD_DANMAK::ANGLE},
    {"INTERVAL", &QD_DANMAK::INTERVAL},
    {"SHOOTNUM", &QD_DANMAK::SHOOTNUM},
}};

void QD_DANMAK::Load(const QD_NODE& node) {
    QD_MNG::Load(node);
    for (const IntKey& key : kIntKeys) {
        this->*key.field = QD_ReadInt(node, key.name, 0);
    }
    LOCK = QD_ReadBool(node, "LOCK", false);
    // Found by name, so the children's order does not matter.
    for (const RangeKey& key : kRangeKeys) {
        (this->*key.field).Load(*node.FindChild(key.name));
    }
}

void QD_DANMAK::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    for (const IntKey& key : kIntKeys) {
        node.WriteInt(key.name, this->*key.field);
    }
    node.WriteBool("LOCK", LOCK);
    for (const RangeKey& key : kRangeKeys) {
        (this->*key.field).Save(*node.CreateChild(key.name));
    }
}
