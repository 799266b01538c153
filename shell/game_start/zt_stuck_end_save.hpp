#pragma once
// ZT_STUCK_END_SAVE: while it lives, an end signal that finds the game stuck (a step, or the
// shutdown's save, still running when the end watch's bound comes: System::SetStuckEndHandler)
// has the score's last snapshot written in place of the shutdown's save, unless that save is
// written; the log says which. The player and the runner each hold one from the game's start.
#include "shell/save_folder/zt_save_snapshot.hpp"

class ZT_STUCK_END_SAVE {
public:
    explicit ZT_STUCK_END_SAVE(ZT_SAVE_SNAPSHOT& snapshot);
    ~ZT_STUCK_END_SAVE() { Finish(); }
    ZT_STUCK_END_SAVE(const ZT_STUCK_END_SAVE&) = delete;
    ZT_STUCK_END_SAVE& operator=(const ZT_STUCK_END_SAVE&) = delete;

    // No more calls, once a call under way has ended (the handler's removal waits for it): what
    // the last-resort save did, Skipped when it did not run.
    ZT_SAVE_SNAPSHOT::FALLBACK Finish();

private:
    ZT_SAVE_SNAPSHOT::FALLBACK m_result = ZT_SAVE_SNAPSHOT::FALLBACK::Skipped; // set under the handler's lock
};

// Whether the end of a run whose saves were not all written (`saved` false) is the last-resort
// save's, which wrote score.bin: the shutdown's save is refused once it has begun, so that refusal
// is no save that failed, unless one failed before the end (`failedBeforeEnd`). Finishes `save`.
bool ZT_LastResortSaved(bool saved, ZT_STUCK_END_SAVE* save, bool failedBeforeEnd);

// The line that then ends the log.
inline constexpr const char* ZT_LAST_RESORT_SAVED_TEXT =
    "the shutdown's save was left to the last-resort save, which is written";
