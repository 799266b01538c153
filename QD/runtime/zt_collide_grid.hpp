#pragma once
// ZT_COLLIDE_GRID: the broad phase of a step's collision pass. The defenders that can be hit are
// put in the cells of a uniform grid that their boxes' enclosing box covers, once per bit of
// their defence group, so that an attacker looks only at the defenders near it in a group its
// attack mask names. It hands out the list indexes of the defenders whose enclosing box touches
// the attacker's, ascending; the pass makes the exact tests. The grid's cell is the defenders'
// mean size, grown until the grid has at most about two cells a defender.
#include <array>
#include <cstdint>
#include <vector>

#include "QD/qd_array.hpp"
#include "QD/qd_sprite_pattern.hpp"

struct ZT_OBJECT;

class ZT_COLLIDE_GRID {
public:
    // A box that covers more cells than this is met by a look at each defender (an attacker) or
    // by every attacker whose mask names its group (a defender), not through the cells.
    static constexpr std::int64_t kMaxBoxCells = 16;

    // Indexes the defenders with "Can defence", a group and defence boxes at finite places.
    void Build(const QD_ARRAY<ZT_OBJECT*>& defenders);
    // Appends the indexes of the indexed defenders whose enclosing box touches the attacker's and
    // whose group its mask names, ascending; counts every defender looked at in `tests`. When the
    // look would take `tests` past `limit` it is not made: false, nothing appended or counted.
    bool Candidates(const ZT_OBJECT& attacker, std::vector<std::int32_t>& out, std::int64_t& tests,
                    std::int64_t limit);

private:
    // What the queries read of a defender, kept together rather than read from the object.
    struct Item {
        QD_SPRITE_BOX bounds;   // of its defence boxes
        std::uint32_t group = 0;
        std::int32_t index = 0; // in the defenders list
        std::int32_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        bool large = false;
    };
    std::int32_t CellX(double x) const noexcept;
    std::int32_t CellY(double y) const noexcept;
    // Looks at one defender for the attacker: once a query, by group and enclosing box.
    void Consider(const ZT_OBJECT& attacker, std::int32_t item, std::vector<std::int32_t>& out);

    std::vector<Item> m_items;
    std::array<std::int32_t, 32> m_slot{}; // compact index of each group bit in use, -1 none
    std::int32_t m_slots = 0;
    std::uint32_t m_groups = 0; // every group bit in use
    double m_originX = 0, m_originY = 0, m_width = 0, m_height = 0, m_cell = 1;
    std::int32_t m_cols = 0, m_rows = 0;
    std::vector<std::int32_t> m_offsets; // per slot and cell, into m_entries
    std::vector<std::int32_t> m_entries; // item numbers
    std::vector<std::int32_t> m_fill;    // where the next entry of each slot and cell goes
    std::array<std::vector<std::int32_t>, 32> m_large; // per slot, items too large for the cells
    std::vector<std::uint32_t> m_seen; // per item, the query that last looked at it
    std::uint32_t m_query = 0;
};
