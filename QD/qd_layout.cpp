/*
 * Keeps a layout's parts and passes asset operations on to the assets those parts refer to. Parts
 * come from InitNew or Load, and the layout owns them until ClearParts deletes them. Link must run
 * before Acquire, CollectPictures, Finish or IsReady can reach anything, since these walk the list
 * of referenced assets, which loading empties.
 */
#include "QD/qd_layout.hpp"

#include <algorithm>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"

namespace {

// What a layout part is charged to the load budget: above what the largest kind holds when new.
constexpr std::uint64_t kPartBytes = 4096;

} // namespace

QD_LAYOUT::~QD_LAYOUT() { ClearParts(); }

void QD_LAYOUT::InitNew(const QD_PROJECT& project) {
    auto screen = std::make_unique<QD_LAYOUT_SCREEN>();
    screen->RECTW = 640;
    screen->RECTH = 480;
    AddPart(std::move(screen));
    auto main = std::make_unique<QD_LAYOUT_MAIN>();
    main->RECTX = project.playX;
    main->RECTY = project.playY;
    main->RECTW = project.PLAYW;
    main->RECTH = project.PLAYH;
    AddPart(std::move(main));
}

// The unique_ptr lets go only after the list has the pointer, so a part is not leaked if Add
// throws.
void QD_LAYOUT::AddPart(std::unique_ptr<QD_LAYOUT_PARTS> part) {
    m_parts.Add(part.get());
    part.release();
}

void QD_LAYOUT::ClearParts() noexcept {
    for (QD_LAYOUT_PARTS* part : m_parts) {
        delete part;
    }
    m_parts.Clear();
}

void QD_LAYOUT::Load(const QD_NODE& node) {
    ClearParts();
    m_referenced.Clear();
    PORTRAIT = false;
    QD_MNG::Load(node);
    PORTRAIT = QD_ReadBool(node, "PORTRAIT", false);
    // The clamp bounds the stored count before anything is created: -5 gives 0 and anything above
    // kMaxParts gives kMaxParts.
    const std::int32_t count =
        ChargedRecords(std::clamp(QD_ReadInt(node, "PARTSNUM", 0), 0, kMaxParts), kPartBytes, "layout parts");
    for (std::int32_t i = 0; i < count; ++i) {
        const QD_NODE* child = node.FindIndexedChild("PARTS", i);
        // A missing child or INDEX reads as 0, a SCREEN part; so does a type with no kind.
        std::unique_ptr<QD_LAYOUT_PARTS> part = QD_CreateLayoutPart(QD_ReadInt(*child, "INDEX", QD_PART_SCREEN));
        if (part == nullptr) {
            part = QD_CreateLayoutPart(QD_PART_SCREEN);
        }
        // The part joins the list only once loaded; if its Load throws, the unique_ptr frees it.
        part->Load(*child);
        AddPart(std::move(part));
    }
}

void QD_LAYOUT::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteBool("PORTRAIT", PORTRAIT);
    node.WriteInt("PARTSNUM", m_parts.Count());
    for (std::int32_t i = 0; i < m_parts.Count(); ++i) {
        m_parts[i]->Save(*node.CreateIndexedChild("PARTS", i));
    }
}

QD_MNG* QD_LAYOUT::Resolve(QD_MNG_REF& ref) const noexcept {
    // Without an owner the reference becomes null, overwriting any pointer left by an earlier
    // lookup.
    ref.mng = owner != nullptr ? owner->FindMng(ref.GUID) : nullptr;
    return ref.mng;
}

void QD_LAYOUT::Link() {
    // Every game start links again: appending to the old list would forward to each asset once
    // more per game.
    m_referenced.Clear();
    for (QD_LAYOUT_PARTS* part : m_parts) {
        part->Link(*this);
    }
}

template <class Operation>
void QD_LAYOUT::Forward(Operation operation) {
    // Layouts may refer to each other: if A forwards to B and B back to A, the second call on A
    // returns here, which ends the cycle.
    if (m_forwarding) {
        return;
    }
    m_forwarding = true;
    // Clears the flag on every way out, including the early return below and an exception.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_forwarding};
    for (QD_MNG* mng : m_referenced) {
        if (mng != nullptr && !operation(*mng)) {
            return;
        }
    }
}

void QD_LAYOUT::Acquire() {
    Forward([](QD_MNG& mng) {
        mng.Acquire();
        return true;
    });
}

void QD_LAYOUT::Release() {
    Forward([](QD_MNG& mng) {
        mng.Release();
        return true;
    });
}

void QD_LAYOUT::CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) {
    Forward([&pictures](QD_MNG& mng) {
        mng.CollectPictures(pictures);
        return true;
    });
}

void QD_LAYOUT::Finish() {
    Forward([](QD_MNG& mng) {
        mng.Finish();
        return true;
    });
}

bool QD_LAYOUT::IsReady() {
    // Stays true when nothing is referenced or when Forward returns at once in a cycle, so a
    // layout never waits on itself. The first asset not ready ends the walk with false.
    bool ready = true;
    Forward([&ready](QD_MNG& mng) {
        ready = mng.IsReady();
        return ready;
    });
    return ready;
}
