#pragma once
// QD_LAYOUT_SHOPITEM: a grid of shop cells and the items offered, each naming an asset and three
// numbers. The runtime keeps it as a plain part and does not draw it.
//
// Application thread only.
#include <cstdint>

#include "QD/qd_array.hpp"
#include "QD/qd_layout_parts.hpp"
#include "QD/qd_mng.hpp"

// One item: the keys of item n are "ITEM%02d", "COST%02d", "BASE%02d" and "WORK%02d" of n.
struct QD_LAYOUT_SHOPITEM_ITEM {
    QD_MNG_REF item;       // the asset offered; GUID 0 none
    std::int32_t COST = 0; // stored with the item
    std::int32_t BASE = 0;
    std::int32_t WORK = 0;
};

class QD_LAYOUT_SHOPITEM : public QD_LAYOUT_PARTS {
public:
    // Most items Load reads; a node holding more is damaged.
    static constexpr std::int32_t kMaxItems = 4096;

    QD_LAYOUT_SHOPITEM() : QD_LAYOUT_PARTS(QD_PART_SHOPITEM) {}
    // Resolves every item and references each, null included, in order.
    void Link(QD_LAYOUT& layout) override;
    // Deletes every item; the grid stays.
    void Reset() override;
    // Reads the grid, then items 0, 1, 2 ... for as long as their "ITEM%02d" key is present (the
    // stored form holds no item count; Save writes the keys of items 0 to n - 1 and no others).
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    QD_ARRAY<QD_LAYOUT_SHOPITEM_ITEM> items;
    std::int32_t NUMX = 2;     // cells across
    std::int32_t NUMY = 4;     // cells down
    std::int32_t WIDTH = 128;  // cell width, pixels
    std::int32_t HEIGHT = 32;  // cell height, pixels

protected:
    // Copies the grid and appends copies of the other part's items after this part's own.
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};
