/*
 * Ties a snapshot's fallback write to the engine's stuck-end handler: the constructor installs the
 * handler, which stores its outcome in the object, and Finish takes it out before that outcome is
 * read.
 */
#include "shell/game_start/zt_stuck_end_save.hpp"

#include <string>

#include "framework/core/api/system.hpp"
#include "shell/zt_save_file.hpp"

namespace {

// True: the process ends; false leaves the rest of the shutdown its grace.
bool SaveAtStuckEnd(ZT_SAVE_SNAPSHOT& snapshot, ZT_SAVE_SNAPSHOT::FALLBACK& result) {
    result = snapshot.WriteFallback();
    if (result == ZT_SAVE_SNAPSHOT::FALLBACK::Skipped) {
        return false;
    }
    ZT_LogLine(hvn::LogKind::Error,
               std::string("Main: the game did not reach its shutdown after the request to end: its last rankings and "
                           "settings ") +
                   (result == ZT_SAVE_SNAPSHOT::FALLBACK::Written ? "are saved" : "could not be saved"));
    return true;
}

} // namespace

ZT_STUCK_END_SAVE::ZT_STUCK_END_SAVE(ZT_SAVE_SNAPSHOT& snapshot) {
    // The handler holds this object and the snapshot by reference, so the snapshot must outlive
    // the handler's removal in Finish.
    hvn::System::SetStuckEndHandler([this, &snapshot] { return SaveAtStuckEnd(snapshot, m_result); });
}

ZT_SAVE_SNAPSHOT::FALLBACK ZT_STUCK_END_SAVE::Finish() {
    hvn::System::SetStuckEndHandler({});
    return m_result;
}

bool ZT_LastResortSaved(bool saved, ZT_STUCK_END_SAVE* save, bool failedBeforeEnd) {
    // Finish runs only when saved is false and save is given; otherwise the handler stays
    // installed.
    return !saved && save != nullptr && save->Finish() == ZT_SAVE_SNAPSHOT::FALLBACK::Written && !failedBeforeEnd;
}
