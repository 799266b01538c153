#pragma once
// ZT_DRIVER: what connects the game runtime to the shell's play form. Start prepares the project
// and makes the runtime manager; Tick runs once per display frame: a fixed-step accumulator
// decides how many game steps run, then the play area is drawn; End saves and releases.
//
// GameTick is Tick over the process's one driver, which the player's start starts and ends.
// Application thread only.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "QD/runtime/zt_game.hpp"

class QD_PROJECT;
class QD_SCRIPT;
class QD_SHEET;
class QD_SOUND;
class ZT_HOST;

// A timed section: section 1 the play-area draw, section 2 the game steps, section 9 the whole
// display frame (the play form's paint to paint).
struct ZT_SECTION_TIMER {
    std::chrono::steady_clock::time_point start;
    double lastMs = 0.0;
    double sumMs = 0.0;
};

class ZT_DRIVER {
public:
    static constexpr std::int32_t kFrameSection = 9;
    static constexpr std::int32_t kSections = kFrameSection + 1;

    // Scripts are inherited at most this many levels up.
    static constexpr std::int32_t kInheritDepth = 8;

    ZT_DRIVER() = default;
    ~ZT_DRIVER();
    ZT_DRIVER(const ZT_DRIVER&) = delete;
    ZT_DRIVER& operator=(const ZT_DRIVER&) = delete;

    // Links the project, fills the scripts' empty sheets from their ancestors, loads what must be
    // ready before play, makes the manager (scene 0) and loads the rankings and options. Both the
    // project and the host must outlive the game (until End). Between assets it asks the host
    // whether the process is to end: false then, with the loading stopped and no game made, so
    // that End saves nothing. The sounds' references it takes are held until End.
    bool Start(QD_PROJECT& project, ZT_HOST& host);
    // One display frame: the game steps that are due (only when allowed), then the play area.
    void Tick(bool allowed);
    // Saves the rankings and options, destroys the manager and lets go of the sounds Start asked
    // for. The project stays with its owner.
    void End();

    ZT_GAME* Game() const noexcept { return m_game.get(); }
    // The GUID of a script whose inheritance was still going after kInheritDepth levels, else 0.
    std::int32_t DeepInheritance() const noexcept { return m_deepInheritance; }

    // Ends section n (1 or 2): its last duration and the running sum, in milliseconds.
    void EndSectionTimer(std::int32_t n);
    // A duration measured elsewhere into section n; a section out of range is ignored.
    void AddSectionTime(std::int32_t n, double ms);
    const ZT_SECTION_TIMER& Section(std::int32_t n) const { return m_sections.at(static_cast<std::size_t>(n)); }

    bool tickEnabled = false;
    double accumulator = 0.0;

private:
    // The nearest non-empty sheet up the chain from script (the root when null).
    const QD_SHEET* FindInheritedSheet(const QD_SCRIPT* script, std::int32_t sheet, std::int32_t depth);
    void InheritSheets(QD_PROJECT& project);
    // Loads every sound of the project; sets ended, stopping, when the host asks to end.
    void LoadSounds(QD_PROJECT& project, ZT_HOST& host, bool& ended);
    void ReleaseSounds();

    std::unique_ptr<ZT_GAME> m_game;
    ZT_HOST* m_host = nullptr;
    const QD_SCRIPT* m_root = nullptr;
    std::int32_t m_deepInheritance = 0;
    std::vector<QD_SOUND*> m_sounds; // the sounds Start asked for, held until End
    std::array<ZT_SECTION_TIMER, kSections> m_sections{};
};

// The process's one driver, which the functions below act on.
ZT_DRIVER& ZT_ProcessDriver();
void GameTick(bool allowed);
// The display frame's milliseconds into the driver's frame section.
void GameAddFrameTime(double ms);
// Section n (0 to kSections - 1) of the process's driver.
const ZT_SECTION_TIMER& GameSection(std::int32_t n);
// The process's driver's running game, null outside its Start..End.
ZT_GAME* ZT_CurrentGame() noexcept;
