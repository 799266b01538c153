/*
 * Narrows each attacker's search for defenders it may hit to those whose bounding boxes lie near
 * its own. Build sorts the defenders' boxes into a uniform grid, with a separate set of cells for
 * each group bit in use, and Candidates walks the cells under an attacker's box and passes what it
 * finds to Consider for the exact test. Build has to run again whenever the defenders or their
 * boxes change, since Candidates works on the boxes copied then and reports positions in the array
 * Build was given.
 */
#include "QD/runtime/zt_collide_grid.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "QD/runtime/zt_hitset.hpp"
#include "QD/runtime/zt_object.hpp"

namespace {

// Float rounding in the exact box test is far below this share of the coordinates' size; the
// cells a query looks at are widened by it so that no pair the exact test accepts is missed.
constexpr double kRoundingMargin = 1e-6;

// A NaN would pass through the clamp in CellX and CellY and make their integer cast undefined, so
// Build and Candidates both turn such boxes away first.
bool Finite(const QD_SPRITE_BOX& b) noexcept {
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.w) && std::isfinite(b.h);
}

// The box's extent on each axis; a negative width or height (a negative zoom) turns it round.
struct Extent {
    double x0, y0, x1, y1;
};

// For example, x = 10 with w = -4 gives the extent 6 to 10.
Extent ExtentOf(const QD_SPRITE_BOX& b) noexcept {
    const double x = b.x;
    const double y = b.y;
    const double xw = x + b.w;
    const double yh = y + b.h;
    return {std::min(x, xw), std::min(y, yh), std::max(x, xw), std::max(y, yh)};
}

} // namespace

// Coordinates outside the grid land in its border cells: with origin 0, cell size 10 and 4
// columns, -5 gives column 0 and 47 gives column 3. The clamp comes before the cast, so that a far
// coordinate cannot overflow the integer. Needs at least one column.
std::int32_t ZT_COLLIDE_GRID::CellX(double x) const noexcept {
    const double c = std::floor((x - m_originX) / m_cell);
    return static_cast<std::int32_t>(std::clamp(c, 0.0, static_cast<double>(m_cols - 1)));
}

std::int32_t ZT_COLLIDE_GRID::CellY(double y) const noexcept {
    const double c = std::floor((y - m_originY) / m_cell);
    return static_cast<std::int32_t>(std::clamp(c, 0.0, static_cast<double>(m_rows - 1)));
}

// Works in two passes over the kept defenders: the first counts the entries of each cell, the
// second writes them, so all cells share one flat array. With no defender kept, the grid has no
// columns or rows and Candidates returns before using it.
void ZT_COLLIDE_GRID::Build(const QD_ARRAY<ZT_OBJECT*>& defenders) {
    m_items.clear();
    m_slot.fill(-1);
    m_slots = 0;
    m_groups = 0;
    for (auto& large : m_large) {
        large.clear();
    }
    Extent all{0, 0, 0, 0};
    double sizes = 0;
    for (std::int32_t j = 0; j < defenders.Count(); ++j) {
        const ZT_OBJECT& d = *defenders[j];
        if ((d.Attrib & ZT_ATTR_DEFENCE) == 0 || d.DefenceGroup == 0 || d.DefenceSet.Boxes.Count() == 0 ||
            !Finite(d.DefenceSet.Bounds)) {
            continue; // no pair with it can hit this step
        }
        const Extent e = ExtentOf(d.DefenceSet.Bounds);
        // The first box replaces the zero extent; merging with it would stretch the grid to the
        // coordinate origin.
        if (m_items.empty()) {
            all = e;
        } else {
            all = {std::min(all.x0, e.x0), std::min(all.y0, e.y0), std::max(all.x1, e.x1), std::max(all.y1, e.y1)};
        }
        sizes += std::max(e.x1 - e.x0, e.y1 - e.y0);
        m_groups |= d.DefenceGroup;
        m_items.push_back({d.DefenceSet.Bounds, d.DefenceGroup, j});
    }
    const auto count = static_cast<std::int64_t>(m_items.size());
    m_seen.assign(m_items.size(), 0);
    m_query = 0;
    if (count == 0) {
        m_cols = m_rows = 0;
        return;
    }
    // Group bits in use get consecutive slots, lowest bit first, so unused bits take no cells:
    // groups 1010 in binary give bit 1 slot 0 and bit 3 slot 1.
    for (std::uint32_t bits = m_groups; bits != 0; bits &= bits - 1) {
        m_slot[static_cast<std::size_t>(std::countr_zero(bits))] = m_slots++;
    }
    m_originX = all.x0;
    m_originY = all.y0;
    m_width = all.x1 - all.x0;
    m_height = all.y1 - all.y0;
    // The cell starts at the average longer side of the boxes and doubles until the cell count
    // fits the bound. Ten boxes averaging 20 across a 2000 by 1000 area start at 5151 cells and
    // stop at size 320 with 7 by 4 = 28, under the bound of 64.
    m_cell = std::max(1.0, sizes / static_cast<double>(count));
    const double maxCells = static_cast<double>(std::max<std::int64_t>(64, 2 * count));
    while ((std::floor(m_width / m_cell) + 1) * (std::floor(m_height / m_cell) + 1) > maxCells) {
        m_cell *= 2;
    }
    m_cols = static_cast<std::int32_t>(std::floor(m_width / m_cell)) + 1;
    m_rows = static_cast<std::int32_t>(std::floor(m_height / m_cell)) + 1;
    const std::int64_t cells = static_cast<std::int64_t>(m_cols) * m_rows;

    // Counting sort of (group bit, cell) entries.
    m_offsets.assign(static_cast<std::size_t>(cells * m_slots + 1), 0);
    for (std::size_t n = 0; n < m_items.size(); ++n) {
        Item& item = m_items[n];
        const Extent e = ExtentOf(item.bounds);
        item.cx0 = CellX(e.x0);
        item.cx1 = CellX(e.x1);
        item.cy0 = CellY(e.y0);
        item.cy1 = CellY(e.y1);
        // A box over too many cells goes once into its group's large list, which each query of
        // that group reads, instead of into every cell it covers.
        item.large = static_cast<std::int64_t>(item.cx1 - item.cx0 + 1) * (item.cy1 - item.cy0 + 1) > kMaxBoxCells;
        for (std::uint32_t bits = item.group; bits != 0; bits &= bits - 1) {
            const std::int32_t slot = m_slot[static_cast<std::size_t>(std::countr_zero(bits))];
            if (item.large) {
                m_large[static_cast<std::size_t>(slot)].push_back(static_cast<std::int32_t>(n));
                continue;
            }
            for (std::int32_t cy = item.cy0; cy <= item.cy1; ++cy) {
                for (std::int32_t cx = item.cx0; cx <= item.cx1; ++cx) {
                    // Counting one place further on makes the running sum below give each cell's
                    // start: counts 2, 0, 3 become offsets 0, 2, 2, 5, and cell k holds the
                    // entries from offset k up to offset k + 1.
                    ++m_offsets[static_cast<std::size_t>(slot * cells + cy * m_cols + cx + 1)];
                }
            }
        }
    }
    for (std::size_t k = 1; k < m_offsets.size(); ++k) {
        m_offsets[k] += m_offsets[k - 1];
    }
    m_entries.resize(static_cast<std::size_t>(m_offsets.back()));
    // The write positions are a copy, because Candidates still needs the starts in m_offsets.
    m_fill.assign(m_offsets.begin(), m_offsets.end() - 1);
    for (std::size_t n = 0; n < m_items.size(); ++n) {
        const Item& item = m_items[n];
        if (item.large) {
            continue;
        }
        for (std::uint32_t bits = item.group; bits != 0; bits &= bits - 1) {
            const std::int32_t slot = m_slot[static_cast<std::size_t>(std::countr_zero(bits))];
            for (std::int32_t cy = item.cy0; cy <= item.cy1; ++cy) {
                for (std::int32_t cx = item.cx0; cx <= item.cx1; ++cx) {
                    m_entries[static_cast<std::size_t>(m_fill[static_cast<std::size_t>(slot * cells + cy * m_cols + cx)]++)] =
                        static_cast<std::int32_t>(n);
                }
            }
        }
    }
}

// An item can turn up several times, through several cells or group bits; the query number stamped
// on it lets only the first through. The group is tested here too, as the walk over every item
// does not go by group.
void ZT_COLLIDE_GRID::Consider(const ZT_OBJECT& attacker, std::int32_t item, std::vector<std::int32_t>& out) {
    auto& seen = m_seen[static_cast<std::size_t>(item)];
    if (seen == m_query) {
        return;
    }
    seen = m_query;
    const Item& d = m_items[static_cast<std::size_t>(item)];
    if ((d.group & attacker.AttackMask) != 0 && ZT_HITSET::Touch(attacker.AttackSet.Bounds, d.bounds)) {
        out.push_back(d.index);
    }
}

// Appends to `out` and adds the look's cost to `tests`. False means the cost would pass `limit`,
// with both left as they were; true with nothing appended means no defender can be hit.
bool ZT_COLLIDE_GRID::Candidates(const ZT_OBJECT& a, std::vector<std::int32_t>& out, std::int64_t& tests,
                                 std::int64_t limit) {
    // Bits no defender has are dropped, as their slot is -1 and must not be used as an index.
    const std::uint32_t mask = a.AttackMask & m_groups;
    if (m_items.empty() || mask == 0 || (a.Attrib & ZT_ATTR_ATTACK) == 0 || a.AttackSet.Boxes.Count() == 0 ||
        !Finite(a.AttackSet.Bounds)) {
        return true;
    }
    const Extent e = ExtentOf(a.AttackSet.Bounds);
    const double margin = kRoundingMargin * (std::abs(e.x0) + std::abs(e.x1) + std::abs(e.y0) + std::abs(e.y1) +
                                             std::abs(m_originX) + std::abs(m_originY) + m_width + m_height);
    if (e.x1 + margin < m_originX || e.x0 - margin > m_originX + m_width || e.y1 + margin < m_originY ||
        e.y0 - margin > m_originY + m_height) {
        return true;
    }
    const std::int32_t cx0 = CellX(e.x0 - margin);
    const std::int32_t cx1 = CellX(e.x1 + margin);
    const std::int32_t cy0 = CellY(e.y0 - margin);
    const std::int32_t cy1 = CellY(e.y1 + margin);
    // A box over many cells is checked against the item list directly, which meets each item once.
    const bool everyItem = static_cast<std::int64_t>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxBoxCells;
    const std::int64_t cells = static_cast<std::int64_t>(m_cols) * m_rows;
    const auto cell = [&](std::int32_t slot, std::int32_t cx, std::int32_t cy) {
        return static_cast<std::size_t>(slot * cells + cy * m_cols + cx);
    };
    // The look is priced before it is made: at most kMaxBoxCells cells a group bit.
    std::int64_t look = everyItem ? static_cast<std::int64_t>(m_items.size()) : 0;
    for (std::uint32_t bits = everyItem ? 0 : mask; bits != 0; bits &= bits - 1) {
        const std::int32_t slot = m_slot[static_cast<std::size_t>(std::countr_zero(bits))];
        look += static_cast<std::int64_t>(m_large[static_cast<std::size_t>(slot)].size());
        for (std::int32_t cy = cy0; cy <= cy1; ++cy) {
            for (std::int32_t cx = cx0; cx <= cx1; ++cx) {
                const std::size_t k = cell(slot, cx, cy);
                look += m_offsets[k + 1] - m_offsets[k];
            }
        }
    }
    if (tests + look > limit) {
        return false;
    }
    tests += look;
    // Stamp 0 means not yet seen, so when the counter wraps the old stamps are cleared and
    // numbering restarts at 1.
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0u);
        m_query = 1;
    }
    const std::size_t first = out.size();
    if (everyItem) {
        for (std::size_t n = 0; n < m_items.size(); ++n) {
            Consider(a, static_cast<std::int32_t>(n), out);
        }
    } else {
        for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1) {
            const std::int32_t slot = m_slot[static_cast<std::size_t>(std::countr_zero(bits))];
            for (const std::int32_t n : m_large[static_cast<std::size_t>(slot)]) {
                Consider(a, n, out);
            }
            for (std::int32_t cy = cy0; cy <= cy1; ++cy) {
                for (std::int32_t cx = cx0; cx <= cx1; ++cx) {
                    const std::size_t k = cell(slot, cx, cy);
                    for (std::int32_t at = m_offsets[k]; at < m_offsets[k + 1]; ++at) {
                        Consider(a, m_entries[static_cast<std::size_t>(at)], out);
                    }
                }
            }
        }
    }
    // Only this call's additions are sorted, giving the defenders' array order whatever way the
    // cells were walked.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    return true;
}
