#include "tools/runner/game_runner.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "QD/qd_archive.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_node.hpp"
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

GameRunner::GameRunner(const RunnerOptions& options) : m_archive(options.archive), m_trace(options.recordingBytes) {
    if (!QD_ARCHIVE::Mount(m_archive.c_str())) {
        throw hvn::Error(U"The archive cannot be mounted: " + hvn::Unicode::FromUTF8(m_archive));
    }
    QD_LOADER::Start();
    std::size_t size = options.projectData.size();
    if (size > 0) {
        // The tree is read in place and wants its words aligned.
        m_image.assign((size + 3) / 4, 0);
        std::memcpy(m_image.data(), options.projectData.data(), size);
    } else {
        const std::int32_t entrySize = QD_ARCHIVE::GetFileSize(options.entry.c_str());
        QD_BUFFER slot;
        if (entrySize <= 0 || QD_ARCHIVE::Request(options.entry.c_str(), &slot, true) < 0 || slot == nullptr) {
            QD_LOADER::Stop();
            QD_ARCHIVE::Unmount(m_archive.c_str());
            throw hvn::Error(U"The archive has no project data: " + hvn::Unicode::FromUTF8(options.entry));
        }
        size = static_cast<std::size_t>(entrySize);
        m_image.assign((size + 3) / 4, 0);
        std::memcpy(m_image.data(), slot.get(), size);
    }
    QD_NODE root;
    bool parsed = false;
    std::string damage;
    try {
        parsed = static_cast<std::size_t>(root.Parse(m_image.data(), size)) == size;
    } catch (const QD_NODE_ERROR& error) {
        // Reported below, after the loader and the mount are let go.
        damage = std::string(": ") + error.what();
    }
    if (!parsed) {
        QD_LOADER::Stop();
        QD_ARCHIVE::Unmount(m_archive.c_str());
        throw hvn::Error(U"The project data is damaged: " + hvn::Unicode::FromUTF8(options.entry + damage));
    }
    m_project.runtimeMode = true;
    m_project.Load(root);
    m_project.trustedSaveFolder = options.saveFolder;
    m_sink = options.sink;
    if (m_sink != nullptr) {
        m_input = std::make_unique<NoInput>();
        m_device = std::make_unique<ZT_SHELL_DEVICE>(m_project, *m_input, *m_sink);
        m_device->CreateScreenTargets();
        m_device->OutputTarget = m_device->CreateOutputTarget(m_project.SCREENW, m_project.SCREENH);
    }
    // As in the player, score.bin's options are the device's settings, which the screen pass reads.
    m_score = std::make_unique<ZT_SCORE>(m_project, m_device != nullptr ? m_device->Settings : m_settings, m_trace.Flags());
    m_host = std::make_unique<ZT_SHELL_HOST>(m_project, m_trace, *m_score, m_device.get(), m_sink);
    m_host->UseInjectedInput(true);
    m_host->SetTickCount(options.tick);
    m_driver.Start(m_project, *m_host);
}

GameRunner::~GameRunner() {
    m_driver.End();
    if (m_device != nullptr) {
        m_device->DeleteTargets();
    }
    QD_LOADER::Stop();
    QD_ARCHIVE::Unmount(m_archive.c_str());
}

FrameLine GameRunner::Frame(std::uint32_t held) {
    m_host->SetHeld(held);
    m_driver.Tick(true);
    const ZT_GAME& game = Game();
    FrameLine line;
    line.frame = m_frame++;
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

hvn::Image GameRunner::RenderScreen() {
    hvn::Image image;
    if (m_device == nullptr || m_sink == nullptr || !m_device->OutputTarget) {
        return image;
    }
    m_host->DrawScreenLayer(Game());
    {
        const ZT_SCOPED_TARGET target(*m_sink, m_device->OutputTarget);
        DrawGameScreen(*m_device, {0, 0, static_cast<double>(m_project.SCREENW), static_cast<double>(m_project.SCREENH)});
    }
    m_sink->Shapes().flush();
    m_device->OutputTarget->readAsImage(image);
    return image;
}

} // namespace runner
