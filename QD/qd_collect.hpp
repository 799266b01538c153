#pragma once
// The assets a stage or a player ship brings into play, gathered before play so that all their
// media load up front, and the media protocol run over such a list.
#include <cstdint>
#include <vector>

#include "QD/qd_array.hpp"
#include "QD/qd_guidref.hpp"
#include "QD/qd_mng.hpp"

class QD_PROJECT;

// References in the order met; one asset can stand several times (each entry is acquired and
// released once).
using QD_REF_LIST = QD_ARRAY<QD_GUIDREF>;

// How deep a chain of characters spawning characters is followed.
inline constexpr std::int32_t QD_kCollectDepth = 100;

// Whether the fonts of the task scripts' text commands are collected (stages do, ships do not).
enum class QD_COLLECT_TEXT_FONTS : bool { No = false, Yes = true };

// Expands a character reference with budget `depth`: appends what the character can spawn or
// show, expanding each character appended with depth - 1. Stops at once when the reference names
// no character, the depth is 0, or the character's visit mark already holds this depth or more;
// otherwise the mark becomes the depth. In order: the references of the cells of every resolved
// script's sheets that have a gate (ATTACK Shot, Barrage, Child, Flash and Formation with the
// group's members; with text fonts also DRAW String's font, set or not, not expanded), then the
// character's font (not expanded), then its joints' characters. A cell naming a stage or a ship
// counts as naming none: such an asset would acquire its own list, and so possibly itself.
void QD_CollectObjectRefs(QD_REF_LIST& list, const QD_GUIDREF& ref, std::int32_t depth, QD_COLLECT_TEXT_FONTS fonts);

// Appends ref to the list and expands it with the full depth QD_kCollectDepth.
void QD_CollectAndExpand(QD_REF_LIST& list, const QD_GUIDREF& ref, QD_COLLECT_TEXT_FONTS fonts);

// Sets the visit mark of every character of the project to 0 (the start of a stage's collection).
void QD_ClearVisitMarks(QD_PROJECT& project);

// The assets a list brings into play, each once, in the order of its first entry: a list names an
// asset once per reference to it, and holds one load of each however often it names it. Entries
// without an asset and entries naming a stage or a ship (never part of what another stage or
// ship brings into play) are left out. Made once when a list is complete (one walk, one set), so
// that the media protocol below walks the assets alone.
using QD_ASSET_LIST = std::vector<QD_MNG*>;
QD_ASSET_LIST QD_DistinctAssets(const QD_REF_LIST& list);

// The media protocol over the assets in order. QD_FinishAll first decodes side by side the
// pictures its Finish calls would decode, those of `first` (finished before the assets, when
// given) and the assets' (QD_IMAGE_STORE::AHEAD).
void QD_AcquireAll(const QD_ASSET_LIST& assets);
void QD_ReleaseAll(const QD_ASSET_LIST& assets);
void QD_FinishAll(const QD_ASSET_LIST& assets, QD_MNG* first = nullptr);
// True when every asset is ready; stops at the first that is not.
bool QD_AllReady(const QD_ASSET_LIST& assets);

// The manager a GUID names in the owner's project, or null without a project.
QD_MNG* QD_Resolve(const QD_MNG& asset, std::int32_t guid) noexcept;
inline void QD_Link(const QD_MNG& asset, QD_GUIDREF& ref) noexcept {
    ref.mng = QD_Resolve(asset, ref.GUID);
}
