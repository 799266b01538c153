#pragma once
// A test's replay file: a recording written as replay `replay` of `playerType` at its name in the
// save folder (ZT_TRACE::ReplayPath), straight through the save file's writer. The player writes
// its replays only through the save folder's rule (ZT_SAVE_FOLDER::WriteReplay); a test makes the
// files a game will find there. False when `replay` is negative (no file) or not written.
#include <cstdint>

#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_trace.hpp"

namespace hvn::test {

inline bool WriteReplayFile(const ZT_TRACE& trace, const QD_PROJECT& project, std::int32_t replay,
                            std::int32_t playerType) {
    if (replay < 0) return false;
    QD_NODE root;
    trace.ReplayTree(root, playerType);
    return ZT_WriteTree(project, root, ZT_TRACE::ReplayPath(project, replay, playerType), "test replay");
}

} // namespace hvn::test
