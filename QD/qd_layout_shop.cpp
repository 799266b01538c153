/*
 * Moves the shop grid and its items between memory and a node that numbers the item keys but
 * stores no count. Load fills the list until a number is missing, and Save numbers the items from
 * 0 without gaps. Link stores a pointer for each GUID and reports it to the layout.
 */
#include "QD/qd_layout_shop.hpp"

#include "QD/qd_layout.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

void QD_LAYOUT_SHOPITEM::Link(QD_LAYOUT& layout) {
    // Taken by reference so that the resolved pointer lands in the list and not in a copy.
    for (QD_LAYOUT_SHOPITEM_ITEM& entry : items) {
        layout.Reference(layout.Resolve(entry.item));
    }
}

void QD_LAYOUT_SHOPITEM::Reset() { items.Clear(); }

void QD_LAYOUT_SHOPITEM::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    NUMX = QD_ReadInt(node, "NUMX", 0);
    NUMY = QD_ReadInt(node, "NUMY", 0);
    WIDTH = QD_ReadInt(node, "WIDTH", 0);
    HEIGHT = QD_ReadInt(node, "HEIGHT", 0);
    items.Clear();
    for (std::int32_t n = 0; n < kMaxItems; ++n) {
        const QD_NODE_RECORD* guid = node.Find(QD_KeyName("ITEM%02d", n));
        // The first gap ends the list: with ITEM00, ITEM01 and ITEM03 stored, two items are
        // loaded. A key holding GUID 0 is still present and keeps its place.
        if (guid == nullptr) {
            break;
        }
        QD_LAYOUT_SHOPITEM_ITEM entry;
        entry.item.GUID = guid->Int();
        entry.COST = QD_ReadInt(node, QD_KeyName("COST%02d", n), 0);
        entry.BASE = QD_ReadInt(node, QD_KeyName("BASE%02d", n), 0);
        entry.WORK = QD_ReadInt(node, QD_KeyName("WORK%02d", n), 0);
        items.Add(entry);
    }
}

void QD_LAYOUT_SHOPITEM::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    node.WriteInt("NUMX", NUMX);
    node.WriteInt("NUMY", NUMY);
    node.WriteInt("WIDTH", WIDTH);
    node.WriteInt("HEIGHT", HEIGHT);
    for (std::int32_t n = 0; n < items.Count(); ++n) {
        node.WriteInt(QD_KeyName("ITEM%02d", n), items[n].item.GUID);
        node.WriteInt(QD_KeyName("COST%02d", n), items[n].COST);
        node.WriteInt(QD_KeyName("BASE%02d", n), items[n].BASE);
        node.WriteInt(QD_KeyName("WORK%02d", n), items[n].WORK);
    }
}

void QD_LAYOUT_SHOPITEM::CopyOwn(const QD_LAYOUT_PARTS& other) {
    const auto& from = static_cast<const QD_LAYOUT_SHOPITEM&>(other);
    NUMX = from.NUMX;
    NUMY = from.NUMY;
    WIDTH = from.WIDTH;
    HEIGHT = from.HEIGHT;
    // Counted first: copying a part into itself appends each item once.
    const std::int32_t count = from.items.Count();
    // A part with 2 items that copies one with 3 ends up with 5, unless Reset has emptied it
    // first.
    for (std::int32_t n = 0; n < count; ++n) {
        items.Add(from.items[n]);
    }
}
