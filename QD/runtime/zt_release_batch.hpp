#pragma once
// ZT_RELEASE_BATCH: what freeing many objects in one go needs, so that it costs in proportion to
// the objects rather than their square: the children of each parent serial, found with one look
// at the live list when first asked, and the objects taken out of the lists while the batch is
// open, which leave them together when it closes. Batches nest; only the outermost one counts.
//
// While a batch is open objects are only freed: none is made, none is listed and no parent
// changes, so what the one look found stays true but for the objects freed since.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct ZT_OBJECT;
class ZT_OBJECT_LIST;

class ZT_RELEASE_BATCH {
public:
    void Open() noexcept { ++m_depth; }
    // Closes one level; true when that was the outermost, and the caller then takes Unlisted()
    // out of its lists and calls Reset.
    bool Close() noexcept { return --m_depth == 0; }
    bool IsOpen() const noexcept { return m_depth > 0; }

    // The listed objects other than `parent` that name its serial as their parent, in list order
    // (as they were when the batch first asked; some may have been freed since).
    const std::vector<ZT_OBJECT*>& ChildrenOf(const ZT_OBJECT& parent, const ZT_OBJECT_LIST& objects);
    // An object to take out of the lists when the batch closes; from now on it counts as out.
    void Unlist(ZT_OBJECT* object) {
        if (m_out.insert(object).second) {
            m_unlisted.push_back(object);
        }
    }
    bool IsUnlisted(const ZT_OBJECT* object) const { return m_out.count(object) != 0; }
    // The objects to take out, sorted.
    const std::vector<ZT_OBJECT*>& Unlisted();
    void Reset();

private:
    std::int32_t m_depth = 0;
    bool m_indexed = false;
    std::unordered_map<std::int32_t, std::vector<ZT_OBJECT*>> m_children;
    std::vector<ZT_OBJECT*> m_unlisted;
    std::unordered_set<const ZT_OBJECT*> m_out;
};
