#include "QD/qd_collect.hpp"

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"

void QD_CollectObjectRefs(QD_REF_LIST& /*list*/, const QD_MNG_REF& ref, std::int32_t depth,
                          QD_COLLECT_TEXT_FONTS /*fonts*/) {
    const QD_OBJECT* character = ref.Get<QD_OBJECT>();
    if (character == nullptr || depth <= 0) {
        return;
    }
    // FIXME: needs the character's own data (its visit mark, script list, font and joints) and the
    // task scripts' sheets and cells. The walk: stop when the visit mark is depth or more, else set
    // it; for every resolved script, every sheet with a gate cell, every ATTACK cell in order take
    // Shot (PARAM015 0: PARAM008 / slot A; 1: PARAM002 / slot A), Barrage (PARAM002 / PARAM012),
    // Child (PARAM001 / PARAM014), Flash (PARAM000 / PARAM004), Formation (PARAM007 / PARAM012, then
    // every form of the group at PARAM010), each only when set and expanded with depth - 1; with
    // text fonts also DRAW "String" (PARAM004 / PARAM006) always, not expanded; then the resolved
    // font (not expanded) and every joint's resolved character (expanded).
}

void QD_CollectAndExpand(QD_REF_LIST& list, const QD_MNG_REF& ref, QD_COLLECT_TEXT_FONTS fonts) {
    list.Add(ref);
    QD_CollectObjectRefs(list, ref, QD_kCollectDepth, fonts);
}

void QD_ClearVisitMarks(QD_PROJECT& /*project*/) {
    // FIXME: set the visit mark of every character (QD_OBJECT) in the manager list to 0 once
    // characters carry one.
}

void QD_AcquireAll(const QD_REF_LIST& list) {
    for (const QD_MNG_REF& ref : list) {
        if (ref.mng != nullptr) {
            ref.mng->Acquire();
        }
    }
}

void QD_ReleaseAll(const QD_REF_LIST& list) {
    for (const QD_MNG_REF& ref : list) {
        if (ref.mng != nullptr) {
            ref.mng->Release();
        }
    }
}

void QD_FinishAll(const QD_REF_LIST& list) {
    for (const QD_MNG_REF& ref : list) {
        if (ref.mng != nullptr) {
            ref.mng->Finish();
        }
    }
}

bool QD_AllReady(const QD_REF_LIST& list) {
    for (const QD_MNG_REF& ref : list) {
        if (ref.mng != nullptr && !ref.mng->IsReady()) {
            return false;
        }
    }
    return true;
}

QD_MNG* QD_Resolve(const QD_MNG& asset, std::int32_t guid) noexcept {
    return asset.owner != nullptr ? asset.owner->FindMng(guid) : nullptr;
}
