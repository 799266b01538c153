#include "QD/qd_collect.hpp"

#include <algorithm>
#include <unordered_set>

#include "QD/qd_font.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_image_store.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "framework/core/base/freed_memory.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_stage.hpp"

namespace {

// ATTACK commands whose cells name characters.
constexpr std::int8_t kShot = 0;
constexpr std::int8_t kBarrage = 1;
constexpr std::int8_t kChild = 3;
constexpr std::int8_t kFlash = 4;
constexpr std::int8_t kFormation = 5;
// The DRAW command that names a font.
constexpr std::int8_t kString = 9;

// What one walk carries down the chain.
struct Walk {
    QD_REF_LIST& list;
    QD_COLLECT_TEXT_FONTS fonts;
};

void Expand(const Walk& walk, const QD_GUIDREF& ref, std::int32_t depth);

// A reference as the collection and the media walks over its lists take it. Stages and ships
// acquire lists of their own, so one met among the assets a stage or ship brings into play could
// end up acquiring itself without end: such a reference counts as none.
QD_MNG* Collectable(QD_MNG* mng) noexcept {
    if (QD_MngCast<QD_STAGE>(mng) != nullptr || QD_MngCast<QD_PLAYER>(mng) != nullptr) {
        return nullptr;
    }
    return mng;
}

void AddAndExpand(const Walk& walk, const QD_GUIDREF& ref, std::int32_t depth) {
    walk.list.Add(ref);
    Expand(walk, ref, depth);
}

// The entry made of the GUID in parameter word `guidParam` and the reference the script's link
// pass stored for it; taken only when that reference is set.
void TakeSet(const Walk& walk, const QD_LOGIC& cell, std::int32_t guidParam, QD_MNG* mng, std::int32_t depth) {
    mng = Collectable(mng);
    if (mng != nullptr) {
        AddAndExpand(walk, {cell.PARAM[guidParam], mng}, depth);
    }
}

void CollectCell(const Walk& walk, const QD_LOGIC& cell, std::int32_t depth) {
    if (cell.GROUP == QD_LOGIC_DRAW && cell.INDEX == kString) {
        if (walk.fonts == QD_COLLECT_TEXT_FONTS::Yes) {
            // Also when none; a font is not expanded.
            walk.list.Add({cell.PARAM[4], Collectable(cell.ParamRef(6))});
        }
        return;
    }
    if (cell.GROUP != QD_LOGIC_ATTACK) {
        return;
    }
    switch (cell.INDEX) {
    case kShot:
        if (cell.PARAM[15] == 0) {
            TakeSet(walk, cell, 8, cell.refA, depth);
        } else if (cell.PARAM[15] == 1) {
            TakeSet(walk, cell, 2, cell.refA, depth);
        }
        break;
    case kBarrage:
        TakeSet(walk, cell, 2, cell.ParamRef(12), depth);
        break;
    case kChild:
        TakeSet(walk, cell, 1, cell.ParamRef(14), depth);
        break;
    case kFlash:
        TakeSet(walk, cell, 0, cell.ParamRef(4), depth);
        break;
    case kFormation:
        TakeSet(walk, cell, 7, cell.ParamRef(12), depth);
        // Every member of the formation, resolved or not; a GUID naming another kind is no group.
        if (const QD_GROUP* group = QD_MngCast<QD_GROUP>(cell.ParamRef(10))) {
            for (const QD_GROUP_FORM& form : group->members) {
                AddAndExpand(walk, {form.OBJECTGUID, form.object}, depth);
            }
        }
        break;
    default:
        break;
    }
}

void Expand(const Walk& walk, const QD_GUIDREF& ref, std::int32_t depth) {
    QD_OBJECT* character = ref.Get<QD_OBJECT>();
    // The mark ends cycles between characters: a character already expanded with this budget or
    // more has nothing new to add.
    if (character == nullptr || depth <= 0 || character->visitMark >= depth) {
        return;
    }
    character->visitMark = depth;
    const std::int32_t below = depth - 1;
    for (const QD_GUIDREF& scriptRef : character->scripts) {
        const QD_SCRIPT* script = scriptRef.Get<QD_SCRIPT>();
        if (script == nullptr) {
            continue;
        }
        for (std::int32_t n = 0; n < QD_SCRIPT::kSheets; ++n) {
            if (script->gates[static_cast<std::size_t>(n)].cell == nullptr) {
                continue;
            }
            for (const QD_LOGIC& cell : script->sheets[static_cast<std::size_t>(n)].cells) {
                CollectCell(walk, cell, below);
            }
        }
    }
    if (character->font != nullptr) {
        walk.list.Add({character->FONTGUID, character->font});
    }
    for (const QD_OBJECT_JOINT& joint : character->BORN.joints) {
        if (joint.object != nullptr) {
            AddAndExpand(walk, {joint.OBJECTGUID, joint.object}, below);
        }
    }
}

} // namespace

void QD_CollectObjectRefs(QD_REF_LIST& list, const QD_GUIDREF& ref, std::int32_t depth, QD_COLLECT_TEXT_FONTS fonts) {
    Expand(Walk{list, fonts}, ref, depth);
}

void QD_CollectAndExpand(QD_REF_LIST& list, const QD_GUIDREF& ref, QD_COLLECT_TEXT_FONTS fonts) {
    AddAndExpand(Walk{list, fonts}, ref, QD_kCollectDepth);
}

void QD_ClearVisitMarks(QD_PROJECT& project) {
    for (QD_MNG* mng : project.managers) {
        if (QD_OBJECT* character = QD_MngCast<QD_OBJECT>(mng)) {
            character->visitMark = 0;
        }
    }
}

QD_ASSET_LIST QD_DistinctAssets(const QD_REF_LIST& list) {
    QD_ASSET_LIST assets;
    std::unordered_set<const QD_MNG*> seen;
    for (const QD_GUIDREF& ref : list) {
        QD_MNG* mng = Collectable(ref.mng);
        if (mng != nullptr && seen.insert(mng).second) {
            assets.push_back(mng);
        }
    }
    return assets;
}

void QD_AcquireAll(const QD_ASSET_LIST& assets) {
    for (QD_MNG* mng : assets) {
        mng->Acquire();
    }
}

void QD_ReleaseAll(const QD_ASSET_LIST& assets) {
    for (QD_MNG* mng : assets) {
        mng->Release();
    }
}

void QD_FinishAll(const QD_ASSET_LIST& assets, QD_MNG* first) {
    // A stage's start reads the limits the kernel holds the process to again.
    hvn::MemoryLedger::Process().checkLimit(true);
    QD_PICTURE_LIST pictures;
    if (first != nullptr) {
        first->CollectPictures(pictures);
    }
    for (QD_MNG* mng : assets) {
        mng->CollectPictures(pictures);
    }
    {
        const QD_IMAGE_STORE::AHEAD ahead(pictures);
        if (first != nullptr) {
            first->Finish();
        }
        for (QD_MNG* mng : assets) {
            mng->Finish();
        }
    }
    // The decodes' buffers are gone: what the allocator kept of them goes back.
    hvn::GiveBackFreedMemory();
}

bool QD_AllReady(const QD_ASSET_LIST& assets) {
    return std::all_of(assets.begin(), assets.end(), [](QD_MNG* mng) { return mng->IsReady(); });
}

QD_MNG* QD_Resolve(const QD_MNG& asset, std::int32_t guid) noexcept {
    return asset.owner != nullptr ? asset.owner->FindMng(guid) : nullptr;
}
