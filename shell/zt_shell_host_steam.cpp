// The runtime's Steam calls, handed to the wrapper by list index.
#include "shell/zt_shell_host.hpp"
#include "shell/zt_steam.hpp"

// The instance is tested first, so the wrapper's mode is asked only when there is one.
std::int32_t ZT_SHELL_HOST::SteamMode() const { return STEAM::Instance() ? STEAM::Mode() : -1; }

bool ZT_SHELL_HOST::SteamAchievement(std::int32_t index, ZT_ACHIEVEMENT& out) const {
    const STEAM* steam = STEAM::Instance();
    // Without Steam, or with an index outside the list, out stays untouched; the caller must look
    // at the result before reading it.
    if (!steam || index < 0 || static_cast<std::size_t>(index) >= steam->Achievements().size()) return false;
    const STEAM_ACHIEVEMENT& a = steam->Achievements()[static_cast<std::size_t>(index)];
    out.achieved = a.achieved;
    out.statMin = a.progressMin;
    out.statMax = a.progressMax;
    out.statValue = a.statValue;
    return true;
}

// These go to static functions of the wrapper, so no instance is looked up here.
void ZT_SHELL_HOST::SteamUnlock(std::int32_t index) { STEAM::SetAchievement(index); }
void ZT_SHELL_HOST::SteamSetStat(std::int32_t index, std::int32_t value) { STEAM::SetStat(index, value); }
void ZT_SHELL_HOST::SteamUploadScore(std::int32_t board, std::int32_t score) { STEAM::SetLeaderBoardScore(board, score); }
