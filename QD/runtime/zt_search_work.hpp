#pragma once
// What the script commands' and the object update's searches visit beyond the cell or object at
// hand: label cells, bullets, ancestors, candidate targets, managers, stages. Each search
// is bounded per cell or per object; the count only grows, and a test or the fuzzer reads how
// much a stretch of play added to it. Written by the searches themselves (the commands, the
// object update and the weapon tables), which keep the lists they share here, and by the step,
// which counts the steps.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class QD_MNG;
class QD_MUSIC;
class QD_PROJECT;
class QD_SOUND;
class ZT_GAME;
struct ZT_OBJECT;

// The objects a homing move or a joint chain may pick among for one enemy kind, in list order.
struct ZT_TARGET_SNAPSHOT {
    std::int64_t step = -1; // the step it was taken in
    std::uint64_t removals = 0; // the live list's removal count then (ZT_OBJECT_LIST::Removals)
    std::int32_t live = -1;     // the listed objects it has looked at, from the list's head
    std::vector<ZT_OBJECT*> objects;
};

struct ZT_SEARCH_WORK {
    std::int64_t visits = 0;
    bool marchWarned = false; // a smooth path follower's march used up the step's cells (said once a game)
    // Counts the game's steps; snapshots and per-step results are valid within one.
    std::int64_t step = 0;
    // Moves on with each step and whenever a parent chain may change other than by a new object
    // (a link ended, an object taken out, serials starting again): the chain tops the objects
    // hold are valid while it stays.
    std::int64_t chainStamp = 1;
    bool depthWarned = false; // a walk up a parent chain stopped at its depth (said once a game)
    // By mask: 1 aerial, 2 ground, 3 either.
    std::array<ZT_TARGET_SNAPSHOT, 4> targets;
    // The project's sounds and music in list order, for cells that take one by its number: made
    // at the first such cell, and again when the project or its manager count differs.
    const QD_PROJECT* numberedProject = nullptr;
    std::int32_t numberedManagers = -1;
    std::vector<const QD_SOUND*> sounds;
    std::vector<const QD_MUSIC*> musics;
    // The places of the project's stage list by stage, for cells that name a stage: made at the
    // first such cell, and again when the project, the list's length or its storage differ or a
    // place found no longer holds its stage.
    const QD_PROJECT* placesProject = nullptr;
    std::int32_t placesCount = -1;
    const void* placesItems = nullptr;
    std::vector<std::pair<const QD_MNG*, std::int32_t>> stagePlaces; // sorted, one per stage: its last place
};

// Whether the object may be a target: it can be hit, is not exempt from homing, its defence is on,
// and it is neither god nor invincible.
bool ZT_IsTargetable(const ZT_OBJECT& o) noexcept;
// And whether it is of the mask's kind (1 aerial, 2 ground, 3 either).
bool ZT_IsTargetCandidate(const ZT_OBJECT& o, std::uint32_t mask) noexcept;

// The candidates of the mask, in list order. One scan of the live list a step serves every search
// of that step: each use drops the entries that stopped qualifying since and looks at the objects
// made since, which the list holds at its end; only a removal from the list makes it scan the
// whole list again. A listed object that starts to qualify during a step joins the step's lists
// when it does (ZT_NoteCandidacy), so a use finds what a scan of the list as it is finds.
const std::vector<ZT_OBJECT*>& ZT_TargetCandidates(ZT_GAME& game, std::uint32_t mask);

// The kinds (bit 0 aerial, bit 1 ground) the object is a candidate of now.
std::uint32_t ZT_CandidateKinds(const ZT_OBJECT& o) noexcept;
// After a change to what makes the object a candidate (its attributes, defence state, invincibility
// or defence groups), given ZT_CandidateKinds from before it: the step's lists of each kind it has
// begun to qualify for take it in at its place in the list.
void ZT_NoteCandidacy(ZT_GAME& game, ZT_OBJECT& o, std::uint32_t kindsBefore);

// The last place of `stage` in the project's stage list, as a walk of the list finds it; -1 when
// the list does not hold it (or `stage` is null). The stage list does not change while a game
// plays: an edit that keeps the list's length and storage is seen for the stages whose recorded
// place it changed.
std::int32_t ZT_StagePlace(ZT_GAME& game, const QD_MNG* stage);

// The topmost ancestor reached from `from` by parent serials: the last object of the chain, as a
// walk of at most the live objects' count finds it (serials that loop end where the count runs
// out). A walk stops at an object whose top is known and records the top on every object it
// passed, so a step's chains cost their length once, however deep.
ZT_OBJECT* ZT_ChainTop(ZT_GAME& game, ZT_OBJECT& from);
