#include "shell/game_start/zt_game_start.hpp"

#include <exception>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "QD/qd_loader.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "ruk/component.hpp"
#include "shell/save_folder/zt_save_lock.hpp"
#include "shell/zt_bgm_player.hpp"
#include "shell/zt_fixed_holdings.hpp"
#include "shell/zt_memory_limit.hpp"
#include "shell/zt_reserved_room.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_trace.hpp"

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

ZT_PLAYER_SETTINGS& ZT_GAME_START::Settings() noexcept { return m_device != nullptr ? m_device->Settings : m_settings; }

ZT_GAME_START::RESULT ZT_GAME_START::Start(const ZT_START_GAME& game, ZT_START_CALLER& caller) {
    try {
        if (game.memoryLimit) {
            SetMemoryLimit();
        }
        caller.Prepare();
        Mount(game);
        StartProject(game);
        LockSaveFolder();
        m_device = caller.MakeDevice(*m_project);
        const std::int32_t vsync = ZT_StartSettings(Settings(), *m_project);
        if (m_device != nullptr) {
            m_device->VSync = vsync;
        }
        HoldFixedHoldings(m_device);
        return StartGame(game, m_device, caller);
    } catch (const REFUSED& refused) {
        End();
        caller.Refused(refused.refusal);
        return RESULT::Refused;
    } catch (const std::bad_alloc&) {
        // The start's own data (the project read, its pools) could not be had: refused as a start
        // past the limit is, saved first where the game had begun.
        EndGame();
        std::string text = ZT_DataPastMemoryLimit() + ": it does not start";
        text[0] = 'T';
        ZT_LogLine(hvn::LogKind::Error, text);
        End();
        caller.Refused({text, hvn::Unicode::FromUTF8(text)});
        return RESULT::Refused;
    } catch (...) {
        // The game saves as at any end, while the caller's device and driver are still there.
        EndGame();
        throw;
    }
}

void ZT_GAME_START::SetMemoryLimit() {
    std::string reason;
    if (!ZT_SetMemoryLimit(&reason)) {
        // Logged there with its reason; the box keeps the short text.
        throw REFUSED{{reason, U"HALVERN_MEMORY_LIMIT is not a memory size the player takes"}};
    }
}

void ZT_GAME_START::Mount(const ZT_START_GAME& game) {
    m_loader = std::make_unique<LOADER>();
    try {
        m_archive.emplace(game.archive);
    } catch (const hvn::Error& error) {
        // The box says which file and why, as the log does.
        const std::string text = "FileSystem Initialize failed: " + game.project.archiveShown + ": " +
                                 hvn::Unicode::ToUTF8(error.message());
        ZT_LogLine(hvn::LogKind::Error, text);
        throw REFUSED{{text, hvn::Unicode::FromUTF8(text)}};
    }
}

void ZT_GAME_START::StartProject(const ZT_START_GAME& game) {
    try {
        m_dataVersion = ZT_StartProject(*m_project, m_image, game.project);
    } catch (const hvn::Error& error) {
        hvn::Logger.write(hvn::LogKind::Error, error.message());
        throw REFUSED{{hvn::Unicode::ToUTF8(error.message()), {}}};
    }
    if (!game.saveFolder.empty()) {
        m_project->trustedSaveFolder = game.saveFolder;
    }
}

void ZT_GAME_START::LockSaveFolder() {
    m_saveFolder = ZT_SaveFolderOf(*m_project);
    const ZT_GAME_PATH& named = m_saveFolder;
    if (named.Refused()) {
        // Neither made nor locked: the game plays, and its score store saves nowhere (SetRefused).
        ZT_LogLine(hvn::LogKind::Error, "The game's save folder " + ZT_GamePathText(m_project->SAVEFOLDER) +
                                            " is refused (" + named.refusal + "): the game plays, and nothing is saved");
        return;
    }
    const std::filesystem::path& folder = named.path;
    m_lock = std::make_unique<ZT_SAVE_LOCK>(folder);
    const std::string shown = ZT_AbsolutePath(folder.string());
    switch (m_lock->State()) {
    case ZT_SAVE_LOCK::STATE::Held: return;
    case ZT_SAVE_LOCK::STATE::HeldElsewhere: {
        // Refused, not played unsaved: a game played here would be lost at its end.
        const std::string text = "Another player is running with the save folder " + shown +
                                 ": close it, then start this one again";
        ZT_LogLine(hvn::LogKind::Error, text + " (" + m_lock->Error() + ")");
        throw REFUSED{{text, hvn::Unicode::FromUTF8(text)}};
    }
    case ZT_SAVE_LOCK::STATE::Failed:
        ZT_LogLine(hvn::LogKind::Error, "The save folder " + shown + " cannot be locked (" + m_lock->Error() +
                                            "): the game plays, and nothing is saved");
        return;
    }
}

// What must not be refused once the game runs is held before its pictures and sounds take their
// room (the game charges its pools first): the music buffers, the screen targets (the device's
// room, or one of the start's own when nothing is drawn) and the toolkit's face, which the memory
// notice is drawn with. A runner that draws nothing holds what the player holds, so it is refused
// what the player is refused. Nothing has been read from or written to the save folder yet.
void ZT_GAME_START::HoldFixedHoldings(const ZT_SHELL_DEVICE* device) {
    ZT_BGM_PLAYER::ReserveRoom(m_project->OGGBUFFER);
    if (device == nullptr) {
        m_targetRoom = std::make_unique<ZT_RESERVED_ROOM>();
        m_targetRoom->Reserve(ZT_SHELL_DEVICE::StartTargetBytes(*m_project));
    }
    ruk::HoldFace();
    m_faceHeld = true;
    if (const std::optional<std::string> past = ZT_FixedHoldingsPastLimit(*m_project)) {
        ZT_LogLine(hvn::LogKind::Error, *past);
        throw REFUSED{{*past, hvn::Unicode::FromUTF8(*past)}};
    }
}

ZT_GAME_START::RESULT ZT_GAME_START::StartGame(const ZT_START_GAME& game, ZT_SHELL_DEVICE* device,
                                               ZT_START_CALLER& caller) {
    // The score holds the save folder's lock from here on: a folder not locked is left unwritten.
    m_score = std::make_unique<ZT_SCORE>(*m_project, Settings(), game.trace->Flags());
    // The folder as it was looked at and locked: a name swapped since is not looked at again.
    m_score->NameSaveFolder(m_saveFolder);
    m_score->Folder().HoldLock(std::move(m_lock));
    m_host = std::make_unique<ZT_SHELL_HOST>(*m_project, *game.trace, *m_score, device,
                                             device != nullptr ? &device->Sink() : nullptr);
    m_host->SetTickCount(game.tick);
    caller.HostMade(*m_host);
    m_driver = game.driver;
    if (!m_driver->Start(*m_project, *m_host)) {
        // Its score.bin has not been read: nothing is saved.
        EndGame();
        return RESULT::EndRequested;
    }
    return RESULT::Started;
}

bool ZT_GAME_START::TakeSaveFailure() {
    if (m_host != nullptr && m_host->TakeSaveFailure()) {
        m_saveFailed = true;
        return true;
    }
    return false;
}

bool ZT_GAME_START::EndGame() {
    if (ZT_DRIVER* driver = std::exchange(m_driver, nullptr)) {
        TakeSaveFailure();
        m_saveFailedBeforeEnd = m_saveFailed;
        if (m_score != nullptr) {
            m_score->Snapshot().Close();
        }
        driver->End();
    }
    TakeSaveFailure();
    return !m_saveFailed;
}

bool ZT_GAME_START::End() {
    const bool saved = EndGame();
    if (std::exchange(m_faceHeld, false)) {
        ruk::ReleaseFace();
    }
    m_targetRoom.reset();
    if (m_archive) {
        m_archive.reset();
        hvn::Logger.writeln(U"Archive unmounted");
    }
    m_loader.reset();
    return saved;
}
