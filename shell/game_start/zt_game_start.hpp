#pragma once
// ZT_GAME_START: the one way a game is started and ended, the player's and the headless runner's,
// so that a rule added to the start reaches both. Start runs its steps itself, each once and in
// this order: the memory limit, the loader, the archive's mount, the project, the save folder's
// lock, the caller's device, the start settings, the fixed holdings (the music's room, the screen
// targets' room and the toolkit's face, drawn or not) and their check, the score (which holds the
// lock from there on), the host, the game on the caller's driver. What each caller adds comes in
// through ZT_START_CALLER at its place. End undoes them in reverse: the game ends (its save), the
// face and the rooms go, the archive is unmounted, the loader stops; it tells whether every save
// of the run was written. The project, the score and the host, which only hold memory then, go
// with the object. What each caller makes around them stays its own (the player's window, splash,
// desktop and frame loop; the runner's input and frames).
// Application thread; one at a time (the loader and the archive registry are process-wide).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/text/string.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_project_start.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_host.hpp"

class QD_PROJECT;
class ZT_DRIVER;
class ZT_RESERVED_ROOM;
class ZT_SAVE_LOCK;
class ZT_SHELL_DEVICE;
class ZT_TRACE;

// The path as the user would look for it (absolute, the current folder's when it is relative).
std::string ZT_AbsolutePath(const std::string& path);

// What the player says when a save of the run was not written (the runner too).
inline constexpr const char* ZT_SAVE_FAILED_TEXT = "the game's data could not be saved";

// A step that refused the start, with the player's texts.
struct ZT_START_REFUSAL {
    std::string text; // logged as an error by the start, with the reason
    hvn::String box;  // what the player's box says; empty: no box
};

// What a caller adds to the start, each at its place among the steps.
class ZT_START_CALLER {
public:
    // After the memory limit, before the archive is read (the player's command line and splash).
    virtual void Prepare() {}
    // After the save folder's lock: the device the game draws (through its sink) and reads input
    // through, made over the project; null for none, as a runner that does not draw. It outlives
    // the game (to the start's End).
    virtual ZT_SHELL_DEVICE* MakeDevice(QD_PROJECT& /*project*/) { return nullptr; }
    // The host made, before the game starts on it.
    virtual void HostMade(ZT_SHELL_HOST& /*host*/) {}
    // A step refused the start: logged, and the steps before it undone. Nothing of the save
    // folder was read or written.
    virtual void Refused(const ZT_START_REFUSAL& refusal) = 0;

protected:
    ~ZT_START_CALLER() = default;
};

// What a start is given beside its caller.
struct ZT_START_GAME {
    // The memory limit taken first as the player takes it (HALVERN_MEMORY_LIMIT). Unset, the
    // process's ledger keeps the limit it has (a test's).
    bool memoryLimit = true;
    // Mounted by these bytes as the caller has them (the player's Shift-JIS constant, the
    // runner's command line).
    std::string archive;
    // The project's reading: the archive as the texts name it, the player's name rule, data
    // played in place of the archive's.
    ZT_PROJECT_START project;
    // When set, the folder the saves go to in place of the project's SAVEFOLDER (a runner's).
    std::string saveFolder;
    // The recording and the driver the game plays on; both outlive the object.
    ZT_TRACE* trace = nullptr;
    ZT_DRIVER* driver = nullptr;
    // The tick count that seeds the generators; none: the clock.
    std::optional<std::uint32_t> tick;
};

class ZT_GAME_START {
public:
    enum class RESULT {
        Started,
        Refused,      // a step refused it (ZT_START_CALLER::Refused), everything undone
        EndRequested, // asked to end while the game loaded: nothing was read, so nothing is saved
    };

    ZT_GAME_START();
    ~ZT_GAME_START();
    ZT_GAME_START(const ZT_GAME_START&) = delete;
    ZT_GAME_START& operator=(const ZT_GAME_START&) = delete;

    // Runs the steps in order, once. An error that is not a refusal (a throw of the caller's
    // or of the game's start) ends the game started, which saves, and goes on to the caller.
    RESULT Start(const ZT_START_GAME& game, ZT_START_CALLER& caller);

    // The project the steps start; the same object from construction to the end.
    QD_PROJECT& Project() noexcept { return *m_project; }
    const QD_PROJECT& Project() const noexcept { return *m_project; }
    // The project data's version word (its root's QDDVER), once the project is read.
    std::int32_t DataVersion() const noexcept { return m_dataVersion; }
    // The settings the game starts with: the device's, or the start's own without one.
    ZT_PLAYER_SETTINGS& Settings() noexcept;
    // Null before they are made.
    ZT_SCORE* Score() noexcept { return m_score.get(); }
    ZT_SHELL_HOST* Host() noexcept { return m_host.get(); }
    // From the game's start to its end.
    bool Playing() const noexcept { return m_driver != nullptr; }

    // True once for each save that failed since the last call (the host's); the end counts it.
    bool TakeSaveFailure();
    // Whether a save failed before EndGame began (its own save not counted).
    bool SaveFailedBeforeEnd() const noexcept { return m_saveFailedBeforeEnd; }
    // Ends the game started (it saves), once: from here on an end signal leaves the save to it.
    // True when every save of the run was written (none failed, the end's included).
    bool EndGame();
    // Ends the game, lets go of the face and the rooms, unmounts the archive ("Archive
    // unmounted") and stops the loader ("Loader stopped"), each when taken; again: nothing
    // more. True as EndGame.
    bool End();

private:
    class LOADER;
    // The steps; each refusal throws REFUSED after logging.
    struct REFUSED {
        ZT_START_REFUSAL refusal;
    };
    void SetMemoryLimit();
    void Mount(const ZT_START_GAME& game);
    void StartProject(const ZT_START_GAME& game);
    void LockSaveFolder();
    void HoldFixedHoldings(const ZT_SHELL_DEVICE* device);
    RESULT StartGame(const ZT_START_GAME& game, ZT_SHELL_DEVICE* device, ZT_START_CALLER& caller);

    std::unique_ptr<LOADER> m_loader;
    std::optional<ZT_MOUNTED_ARCHIVE> m_archive;
    // The project data; the project reads parts of it in place, so it lives as long.
    std::vector<std::uint32_t> m_image;
    std::unique_ptr<QD_PROJECT> m_project;
    std::int32_t m_dataVersion = 0;
    std::unique_ptr<ZT_SAVE_LOCK> m_lock; // until the score's save folder holds it
    ZT_GAME_PATH m_saveFolder;            // as LockSaveFolder looked at it, for the score
    ZT_SHELL_DEVICE* m_device = nullptr;  // the caller's, when it made one
    ZT_PLAYER_SETTINGS m_settings{};      // score.bin's options without a device
    // The screen targets' room without a device: a game that draws nothing holds it too.
    std::unique_ptr<ZT_RESERVED_ROOM> m_targetRoom;
    bool m_faceHeld = false;
    std::unique_ptr<ZT_SCORE> m_score;
    std::unique_ptr<ZT_SHELL_HOST> m_host;
    ZT_DRIVER* m_driver = nullptr; // the game's, from its start to its end
    bool m_saveFailed = false;     // a save of the run failed
    bool m_saveFailedBeforeEnd = false;
};
