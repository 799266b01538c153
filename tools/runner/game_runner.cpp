/*
 * Plays a game without a window: the constructor starts it through the player's own start, which
 * calls back here for the device and the host, and each Frame injects a button word, ticks the
 * driver once and reads the resulting state into a line with its hash. Drawing is separate and
 * happens only when RenderScreen is called on a runner that was given a sink. End saves the game
 * and undoes the start.
 */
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
    // Nine ints of at most 11 characters, nine spaces, 16 hex digits and the final NUL make 125,
    // so the line is never cut.
    char text[160];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d %d %016" PRIx64, l.frame, ZT_SceneNumber(l.scene), ZT_SceneSubNumber(l.sub), l.stageIndex,
                  l.stageFrame, l.live, l.score, l.lives, l.bombs, l.hash);
    return text;
}

// Through the player's start (ZT_GAME_START); a refused step's text goes to the caller, and what
// the steps took is undone as the members end.
GameRunner::GameRunner(const RunnerOptions& options) : m_trace(options.recordingBytes), m_sink(options.sink) {
    ZT_START_GAME game;
    game.memoryLimit = options.memoryLimit;
    game.archive = options.archive;
    // As the player starts, without its rule that the project names the archive: crafted games lie
    // in folders of any name.
    game.project = {.archiveShown = ZT_AbsolutePath(options.archive), .namedArchive = std::nullopt,
                    .projectData = options.projectData};
    game.saveFolder = options.saveFolder;
    game.trace = &m_trace;
    game.driver = &m_driver;
    game.tick = options.tick;
    // Start is handed this object while the constructor still runs, so whatever the callbacks use
    // must have its initial value by now. Refused leaves its text in m_refusal for the throw
    // below.
    switch (m_start.Start(game, *this)) {
    case ZT_GAME_START::RESULT::Started: break;
    case ZT_GAME_START::RESULT::Refused: throw StartRefused(hvn::Unicode::FromUTF8(m_refusal));
    case ZT_GAME_START::RESULT::EndRequested:
        throw hvn::Error(U"the request to end came while the game loaded: it ends unsaved");
    }
    m_host = m_start.Host();
}

// The result is dropped here: a caller that must know whether the saves were written calls End
// itself.
GameRunner::~GameRunner() { End(); }

bool GameRunner::End() {
    const bool saved = m_start.EndGame();
    if (m_device != nullptr) {
        m_device->DeleteTargets();
    }
    // m_start.End() stands first so that it runs even when the game's save failed.
    return m_start.End() && saved;
}

ZT_SHELL_DEVICE* GameRunner::MakeDevice(QD_PROJECT& project) {
    if (m_sink == nullptr) {
        return nullptr;
    }
    // The device is built on a reference to the input, which is therefore made first and, declared
    // before m_device, destroyed after it.
    m_input = std::make_unique<NoInput>();
    m_device = std::make_unique<ZT_SHELL_DEVICE>(project, *m_input, *m_sink);
    m_device->CreateScreenTargets();
    m_device->OutputTarget = m_device->CreateOutputTarget(project.SCREENW, project.SCREENH);
    return m_device.get();
}

void GameRunner::HostMade(ZT_SHELL_HOST& host) { host.UseInjectedInput(true); }

void GameRunner::Refused(const ZT_START_REFUSAL& refusal) { m_refusal = refusal.text; }

FrameLine ReadFrameLine(const ZT_GAME& game, std::int32_t frame) {
    FrameLine line;
    line.frame = frame;
    line.scene = game.scene.current;
    line.sub = game.scene.sub;
    line.stageIndex = game.stage.index;
    line.stageFrame = game.stage.frame;
    line.live = game.lists.objects.Count();
    // Without a player, score, lives and bombs stay 0; with several, the first one counts.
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
    // Flushed before the read, so that the shapes just drawn are in the pixels.
    m_sink->Shapes().flush();
    m_device->OutputTarget->readAsImage(image);
}

} // namespace runner
