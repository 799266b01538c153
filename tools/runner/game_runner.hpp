#pragma once
// GameRunner: one game played headless. It starts and ends its game through the player's start
// (ZT_GAME_START: the memory limit when asked, the loader, the mount, the project from the first
// entry with the same checks but the archive's name, the save folder's lock, the same settings,
// the same fixed holdings and their check, the score, the host, the game on its own driver) and,
// per frame, injects a button word and ticks. Saves (score.bin, replays) go to the project's
// SAVEFOLDER under the current folder.
//
// One runner at a time: the archive registry and the loader thread are process-wide.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "framework/core/base/error.hpp"
#include "framework/media/image.hpp"
#include "shell/zt_pad_state.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/game_start/zt_game_start.hpp"
#include "shell/zt_render_sink.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"

namespace runner {

struct RunnerOptions {
    std::string archive; // the archive file, mounted by these bytes as the system gave them
    // When not empty, the project data played instead of the archive's first entry; the archive
    // still gives the media the project names.
    std::span<const std::uint8_t> projectData;
    std::optional<std::uint32_t> tick = 0u; // the tick count that seeds the generators; none: the clock
    // Where the game is drawn; none plays without drawing. Must outlive the runner.
    ZT_RENDER_SINK* sink = nullptr;
    // When set, the folder the run's saves go to (any path), in place of the project's SAVEFOLDER,
    // so that they stay out of the current folder.
    std::string saveFolder;
    // The bound of the replay being recorded.
    std::size_t recordingBytes = ZT_TRACE::kMaxRecordingBytes;
    // When set, the memory limit is taken first as the player takes it (HALVERN_MEMORY_LIMIT, with
    // the player's own holding charged): the program's. Left unset, the process's ledger keeps
    // the limit it has (a test's).
    bool memoryLimit = false;
};

// What one frame leaves behind.
struct FrameLine {
    std::int32_t frame = 0;
    ZT_SCENE scene = ZT_SCENE::Boot;
    ZT_SCENE_SUB sub = ZT_SCENE_SUB::Start;
    std::int32_t stageIndex = 0, stageFrame = 0, live = 0;
    std::int32_t score = 0, lives = 0, bombs = 0;
    std::uint64_t hash = 0;
};

// What the game shows after display frame `frame` (counted from 0).
FrameLine ReadFrameLine(const ZT_GAME& game, std::int32_t frame);

// "frame scene sub stage stageFrame live score lives bombs hash" with the hash in 16 hex digits.
std::string FormatFrameLine(const FrameLine& line);

// A step of the start refused it: its line is logged already, as the player logs it.
class StartRefused : public hvn::Error {
public:
    using hvn::Error::Error;
};

class GameRunner : private ZT_START_CALLER {
public:
    // Throws StartRefused when a step of the start is refused: the memory limit, the archive's
    // mount, the project, another holder of the save folder's lock, the fixed holdings past the
    // limit (the player's texts, ZT_GAME_START); hvn::Error when the end was asked while it loaded.
    explicit GameRunner(const RunnerOptions& options);
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    // Ends the game (its save) and the start, once: true when every save of the run was written.
    // What failed is logged; the game is gone afterwards.
    bool End();

    // One display frame: the held word for the device, then the tick.
    FrameLine Frame(std::uint32_t held);

    // With a sink: the full-screen layer over the last play area, put on the screen target
    // (SCREENW x SCREENH) and read back; an empty image without a sink.
    hvn::Image RenderScreen();
    // The same read into `image`, whose pixels are reused when it has the screen's size: a loop
    // that draws every frame keeps one, rather than filling and faulting in a new one each time.
    // A read that fails leaves it as it was.
    void RenderScreen(hvn::Image& image);

    ZT_GAME& Game() { return *m_driver.Game(); }
    ZT_SCORE& Score() { return *m_start.Score(); }
    // Whether a save failed before the end's (ZT_GAME_START::SaveFailedBeforeEnd).
    bool SaveFailedBeforeEnd() const noexcept { return m_start.SaveFailedBeforeEnd(); }
    QD_PROJECT& Project() { return m_start.Project(); }
    ZT_TRACE& Trace() { return m_trace; }
    ZT_DRIVER& Driver() { return m_driver; }
    // The device record; null without a sink.
    ZT_SHELL_DEVICE* Device() { return m_device.get(); }

private:
    ZT_SHELL_DEVICE* MakeDevice(QD_PROJECT& project) override;
    void HostMade(ZT_SHELL_HOST& host) override;
    void Refused(const ZT_START_REFUSAL& refusal) override;

    ZT_GAME_START m_start; // ends last: the project outlives everything that reads it
    ZT_TRACE m_trace;
    std::string m_refusal; // the refused step's text
    ZT_RENDER_SINK* m_sink = nullptr;
    std::unique_ptr<ZT_INPUT_SOURCE> m_input;
    std::unique_ptr<ZT_SHELL_DEVICE> m_device;
    ZT_SHELL_HOST* m_host = nullptr; // m_start's
    ZT_DRIVER m_driver;
    std::int32_t m_frame = 0;
};

} // namespace runner
