#include "tools/runner/game_runner.hpp"

#include <cinttypes>
#include <cstdio>

#include "QD/runtime/zt_player.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_game_screen.hpp"
#include "tools/runner/state_hash.hpp"

namespace runner {

namespace {

// No pads or keys: the runner injects each frame's word.
class NoInput final : public ZT_INPUT_SOURCE {
public:
    bool KeyHeld(std::int32_t /*virtualKey*/) const override { return false; }
    bool IsForeground() const override { return true; }
    ZT_XPAD_STATE XInputPad(std::int32_t /*index*/) const override { return {}; }
    ZT_JOYPAD_STATE JoystickPad(std::int32_t /*index*/) const override { return {}; }
};

} // namespace

std::string FormatFrameLine(const FrameLine& l) {
    char text[160];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d %d %016" PRIx64, l.frame, ZT_SceneNumber(l.scene), ZT_SceneSubNumber(l.sub), l.stageIndex,
                  l.stageFrame, l.live, l.score, l.lives, l.bombs, l.hash);
    return text;
}

// Through the player's steps (ZT_GAME_START); a refused step's error goes to the caller, and what
// the steps took is undone as the members end.
GameRunner::GameRunner(const RunnerOptions& options) : m_trace(options.recordingBytes) {
    if (options.memoryLimit) {
        ZT_GAME_START::SetMemoryLimit();
    }
    try {
        m_start.Mount(options.archive);
    } catch (const hvn::Error& error) {
        throw hvn::Error(U"The archive cannot be mounted: " + hvn::Unicode::FromUTF8(options.archive) + U": " + error.message());
    }
    // As the player starts, without its rule that the project names the archive: crafted games lie
    // in folders of any name.
    m_start.StartProject({.archiveShown = options.archive, .namedArchive = std::nullopt, .projectData = options.projectData});
    QD_PROJECT& project = m_start.Project();
    project.trustedSaveFolder = options.saveFolder;
    m_start.LockSaveFolder();
    m_sink = options.sink;
    if (m_sink != nullptr) {
        m_input = std::make_unique<NoInput>();
        m_device = std::make_unique<ZT_SHELL_DEVICE>(project, *m_input, *m_sink);
        m_device->CreateScreenTargets();
        m_device->OutputTarget = m_device->CreateOutputTarget(project.SCREENW, project.SCREENH);
    }
    // As in the player, score.bin's options are the device's settings, which the screen pass reads,
    // and they start as the player's do.
    ZT_PLAYER_SETTINGS& settings = m_device != nullptr ? m_device->Settings : m_settings;
    const std::int32_t vsync = m_start.StartSettings(settings);
    if (m_device != nullptr) {
        m_device->VSync = vsync;
    }
    m_start.RefuseFixedHoldingsPastLimit();
    m_start.MakeScore(settings, m_trace.Flags());
    m_host = &m_start.MakeHost(m_trace, m_device.get(), m_sink);
    m_host->UseInjectedInput(true);
    m_host->SetTickCount(options.tick);
    try {
        m_start.StartGame(m_driver);
    } catch (...) {
        // Ended while the device and the driver are still here.
        m_start.EndGame();
        throw;
    }
}

GameRunner::~GameRunner() {
    m_start.EndGame();
    if (m_device != nullptr) {
        m_device->DeleteTargets();
    }
    m_start.End();
}

FrameLine ReadFrameLine(const ZT_GAME& game, std::int32_t frame) {
    FrameLine line;
    line.frame = frame;
    line.scene = game.scene.current;
    line.sub = game.scene.sub;
    line.stageIndex = game.stage.index;
    line.stageFrame = game.stage.frame;
    line.live = game.lists.objects.Count();
    if (game.lists.players.Count() > 0) {
        line.score = game.lists.players[0]->score;
        line.lives = game.lists.players[0]->remains;
        line.bombs = game.lists.players[0]->bombs;
    }
    line.hash = StateHash(game);
    return line;
}

FrameLine GameRunner::Frame(std::uint32_t held) {
    m_host->SetHeld(held);
    m_driver.Tick(true);
    return ReadFrameLine(Game(), m_frame++);
}

hvn::Image GameRunner::RenderScreen() {
    hvn::Image image;
    RenderScreen(image);
    return image;
}

void GameRunner::RenderScreen(hvn::Image& image) {
    if (m_device == nullptr || m_sink == nullptr || !m_device->OutputTarget) {
        image.clear();
        return;
    }
    m_host->DrawScreenLayer(Game());
    {
        const ZT_SCOPED_TARGET target(*m_sink, m_device->OutputTarget);
        DrawGameScreen(*m_device, {0, 0, static_cast<double>(m_start.Project().SCREENW),
                                    static_cast<double>(m_start.Project().SCREENH)});
    }
    m_sink->Shapes().flush();
    m_device->OutputTarget->readAsImage(image);
}

} // namespace runner
