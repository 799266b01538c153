#include "shell/zt_steam.hpp"

#include "shell/zt_leaderboard.hpp"

// No client is wired in yet: the wrapper is never made, so every call takes its no-wrapper path.
struct STEAM::Impl {
    std::vector<STEAM_ACHIEVEMENT> achievements;
    std::vector<STEAM_LEADERBOARD> leaderboards;
    std::vector<STEAM_LEADERBOARD_ROW> rows;
};

STEAM::STEAM(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
STEAM::~STEAM() = default;

bool STEAM::Start(std::int32_t, std::uint32_t, const QD_PROJECT&, const std::string&) { return true; }
void STEAM::LoadAchievements(const QD_PROJECT&) {}
void STEAM::LoadLeaderboards(const QD_PROJECT&) {}
void STEAM::FindNextLeaderboard() {}
void STEAM::Update() {}
void STEAM::SetLeaderBoardScore(std::int32_t, std::int32_t) {}
void STEAM::SetAchievement(std::int32_t) {}
void STEAM::SetStat(std::int32_t, std::int32_t) {}
bool STEAM::DownloadLeaderboard(std::int32_t, std::chrono::milliseconds) { return false; }
void STEAM::AddTimeline(const std::string&, const char*) {}
bool STEAM::Busy() { return false; }
bool STEAM::Finish(std::int32_t, std::chrono::milliseconds) { return true; }
void STEAM::Shutdown() {}
STEAM* STEAM::Instance() { return nullptr; }
std::int32_t STEAM::Mode() { return kModeOff; }
bool STEAM::Handheld() { return false; }
ZT_LEADERBOARD* STEAM::Leaderboard() { return nullptr; }

const std::vector<STEAM_ACHIEVEMENT>& STEAM::Achievements() const { return m_impl->achievements; }
const std::vector<STEAM_LEADERBOARD>& STEAM::Leaderboards() const { return m_impl->leaderboards; }
const std::vector<STEAM_LEADERBOARD_ROW>& STEAM::DownloadedRows() const { return m_impl->rows; }
