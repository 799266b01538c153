#pragma once
// ZT_GAME_START: the one way a game is started and ended, the player's and the headless runner's,
// so that a rule added to the start reaches both. Its steps, each taken once and in this order:
// the memory limit, the loader, the archive's mount, the project, the save folder's lock, the
// start settings, the fixed holdings' check, the score (which holds the lock from there on), the
// host, the game on its driver. End undoes them in reverse: the game ends (its save), the archive
// is unmounted, the loader stops; the project, the score and the host, which only hold memory then,
// go with the object. What each caller makes around them stays its own (the player's window,
// splash, device, desktop and frame loop; the runner's device, input and frames).
// A refused step throws hvn::Error holding the player's text; the caller shows it its own way.
// Application thread; one at a time (the loader and the archive registry are process-wide).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/zt_player_settings.hpp"
#include "shell/zt_project_start.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_host.hpp"

class QD_PROJECT;
class ZT_DRIVER;
class ZT_SAVE_LOCK;
class ZT_SHELL_DEVICE;
class ZT_TRACE;
class ZT_RENDER_SINK;

// The path as the user would look for it (absolute, the current folder's when it is relative).
std::string ZT_AbsolutePath(const std::string& path);

class ZT_GAME_START {
public:
    ZT_GAME_START();
    ~ZT_GAME_START();
    ZT_GAME_START(const ZT_GAME_START&) = delete;
    ZT_GAME_START& operator=(const ZT_GAME_START&) = delete;

    // The memory limit (ZT_SetMemoryLimit): HALVERN_MEMORY_LIMIT or the machine's. Throws with the
    // reason (logged) when the variable is not a size the player takes.
    static void SetMemoryLimit();

    // Starts the loader, then mounts the archive under `bytes` (ZT_MOUNTED_ARCHIVE). Throws with
    // the mount's reason; the loader stays started until End.
    void Mount(std::string bytes);
    // The project the steps start; the same object from construction to the end.
    QD_PROJECT& Project() noexcept { return *m_project; }
    // Reads, loads and checks the project (ZT_StartProject); its data's version word. Throws with
    // the player's text (not logged).
    std::int32_t StartProject(const ZT_PROJECT_START& start);
    // Takes the save folder's lock (ZT_SAVE_LOCK on ZT_SaveFolder). Another holder refuses the
    // start: thrown, and logged with the system's reason. A lock that cannot be taken for another
    // reason is logged, and the game plays saving nothing.
    void LockSaveFolder();
    // The settings as the game starts with them (ZT_StartSettings); the v-sync flag.
    std::int32_t StartSettings(ZT_PLAYER_SETTINGS& settings);
    // Reserves the music's room, then `holdOwn` takes the caller's own fixed holdings; a game whose
    // fixed holdings then pass the limit does not start (ZT_FixedHoldingsPastLimit's line,
    // thrown, not logged). Nothing has been read from or written to the save folder yet.
    void RefuseFixedHoldingsPastLimit(const std::function<void()>& holdOwn = {});
    // The score store over `settings`, holding the save folder's lock from here on: a folder not
    // locked is left unwritten.
    ZT_SCORE& MakeScore(ZT_PLAYER_SETTINGS& settings, ZT_GLOBAL_FLAGS& flags);
    // The host over the score, the device and the sink (none for a runner that does not draw);
    // `trace`, `device` and `sink` outlive the object.
    ZT_SHELL_HOST& MakeHost(ZT_TRACE& trace, ZT_SHELL_DEVICE* device, ZT_RENDER_SINK* sink);
    // Starts the game on `driver` (ZT_DRIVER::Start; the player's is the process's, GameStart's),
    // which outlives the object; false as Start: asked to end while loading.
    bool StartGame(ZT_DRIVER& driver);
    // Null before they are made.
    ZT_SCORE* Score() noexcept { return m_score.get(); }
    ZT_SHELL_HOST* Host() noexcept { return m_host.get(); }

    // Ends the game started (it saves), once; nothing without one.
    void EndGame();
    // Ends the game, unmounts the archive ("Archive unmounted") and stops the loader ("Loader
    // stopped"), each when taken. Again: nothing more.
    void End();

private:
    class LOADER;
    std::unique_ptr<LOADER> m_loader;
    std::optional<ZT_MOUNTED_ARCHIVE> m_archive;
    // The project data; the project reads parts of it in place, so it lives as long.
    std::vector<std::uint32_t> m_image;
    std::unique_ptr<QD_PROJECT> m_project;
    std::unique_ptr<ZT_SAVE_LOCK> m_lock; // until the score's save folder holds it
    std::unique_ptr<ZT_SCORE> m_score;
    std::unique_ptr<ZT_SHELL_HOST> m_host;
    ZT_DRIVER* m_driver = nullptr; // the game's, from its start to its end
};
