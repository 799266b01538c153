#include "shell/game_start/zt_game_start.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "QD/qd_loader.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/save_folder/zt_save_lock.hpp"
#include "shell/zt_bgm_player.hpp"
#include "shell/zt_fixed_holdings.hpp"
#include "shell/zt_memory_limit.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_score.hpp"

namespace {

[[noreturn]] void RefuseStart(const std::string& utf8) { throw hvn::Error(hvn::Unicode::FromUTF8(utf8)); }

} // namespace

std::string ZT_AbsolutePath(const std::string& path) {
    std::error_code code;
    const std::filesystem::path absolute = std::filesystem::absolute(path, code);
    return code ? path : absolute.string();
}

// The loader's thread while this lives.
class ZT_GAME_START::LOADER {
public:
    LOADER() { QD_LOADER::Start(); }
    ~LOADER() {
        QD_LOADER::Stop();
        hvn::Logger.writeln(U"Loader stopped");
    }
    LOADER(const LOADER&) = delete;
    LOADER& operator=(const LOADER&) = delete;
};

ZT_GAME_START::ZT_GAME_START() : m_project(std::make_unique<QD_PROJECT>()) {}

ZT_GAME_START::~ZT_GAME_START() { End(); }

void ZT_GAME_START::SetMemoryLimit() {
    std::string reason;
    if (!ZT_SetMemoryLimit(&reason)) {
        RefuseStart(reason);
    }
}

void ZT_GAME_START::Mount(std::string bytes) {
    m_loader = std::make_unique<LOADER>();
    m_archive.emplace(std::move(bytes));
}

std::int32_t ZT_GAME_START::StartProject(const ZT_PROJECT_START& start) {
    return ZT_StartProject(*m_project, m_image, start);
}

void ZT_GAME_START::LockSaveFolder() {
    const std::filesystem::path folder = ZT_SaveFolder(*m_project);
    m_lock = std::make_unique<ZT_SAVE_LOCK>(folder);
    const std::string shown = ZT_AbsolutePath(folder.string());
    switch (m_lock->State()) {
    case ZT_SAVE_LOCK::STATE::Held: return;
    case ZT_SAVE_LOCK::STATE::HeldElsewhere: {
        // Refused, not played unsaved: a game played here would be lost at its end.
        const std::string text = "Another player is running with the save folder " + shown +
                                 ": close it, then start this one again";
        ZT_LogLine(hvn::LogKind::Error, text + " (" + m_lock->Error() + ")");
        RefuseStart(text);
    }
    case ZT_SAVE_LOCK::STATE::Failed:
        ZT_LogLine(hvn::LogKind::Error, "The save folder " + shown + " cannot be locked (" + m_lock->Error() +
                                            "): the game plays, and nothing is saved");
        return;
    }
}

std::int32_t ZT_GAME_START::StartSettings(ZT_PLAYER_SETTINGS& settings) { return ZT_StartSettings(settings, *m_project); }

void ZT_GAME_START::RefuseFixedHoldingsPastLimit(const std::function<void()>& holdOwn) {
    ZT_BGM_PLAYER::ReserveRoom(m_project->OGGBUFFER);
    if (holdOwn) {
        holdOwn();
    }
    if (const std::optional<std::string> past = ZT_FixedHoldingsPastLimit(*m_project)) {
        RefuseStart(*past);
    }
}

ZT_SCORE& ZT_GAME_START::MakeScore(ZT_PLAYER_SETTINGS& settings, ZT_GLOBAL_FLAGS& flags) {
    m_score = std::make_unique<ZT_SCORE>(*m_project, settings, flags);
    m_score->Folder().HoldLock(std::move(m_lock));
    return *m_score;
}

ZT_SHELL_HOST& ZT_GAME_START::MakeHost(ZT_TRACE& trace, ZT_SHELL_DEVICE* device, ZT_RENDER_SINK* sink) {
    m_host = std::make_unique<ZT_SHELL_HOST>(*m_project, trace, *m_score, device, sink);
    return *m_host;
}

bool ZT_GAME_START::StartGame(ZT_DRIVER& driver) {
    m_driver = &driver;
    return driver.Start(*m_project, *m_host);
}

void ZT_GAME_START::EndGame() {
    if (ZT_DRIVER* driver = std::exchange(m_driver, nullptr)) {
        driver->End();
    }
}

void ZT_GAME_START::End() {
    EndGame();
    if (m_archive) {
        m_archive.reset();
        hvn::Logger.writeln(U"Archive unmounted");
    }
    m_loader.reset();
}
