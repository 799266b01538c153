#include "shell/zt_main.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "framework/core/api/graphics.hpp"
#include "framework/core/api/key_constants.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/api/message_box.hpp"
#include "framework/core/api/monitor.hpp"
#include "framework/core/api/profiler.hpp"
#include "framework/core/api/scene.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/api/window.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_license_manager.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/time/time.hpp"
#include "framework/font/font.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "ruk/caption.hpp"
#include "ruk/component.hpp"
#include "ruk/cursor.hpp"
#include "ruk/desktop.hpp"
#include "ruk/language.hpp"
#include "ruk/msgdlg.hpp"
#include "ruk/sjis.hpp"
#include "shell/game_start/zt_game_start.hpp"
#include "shell/zt_capture.hpp"
#include "shell/zt_command_line.hpp"
#include "shell/zt_desktop_input.hpp"
#include "shell/zt_frame_display.hpp"
#include "shell/zt_frame_keys.hpp"
#include "shell/zt_frame_pacer.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_gpu_sink.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/save_folder/zt_save_snapshot.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_screen_mode.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_shell_state.hpp"
#include "shell/zt_splash.hpp"
#include "shell/zt_start_checks.hpp"
#include "shell/zt_steam.hpp"
#include "shell/zt_system_input.hpp"
#include "QD/qd_memory_refusal.hpp"
#include "shell/zt_fixed_holdings.hpp"
#include "shell/zt_game_need.hpp"
#include "shell/zt_memory_limit.hpp"
#include "shell/zt_memory_notice.hpp"
#include "shell/zt_trace.hpp"

ZT_SHELL_STATE& ZT_Shell() noexcept {
    static ZT_SHELL_STATE state;
    return state;
}

namespace {

constexpr std::uint64_t SplashMicrosec = 600'000;
constexpr std::int32_t SteamWaitRounds = 50;
constexpr std::chrono::milliseconds SteamWaitStep{100};

void Log(const hvn::String& text) { hvn::Logger.writeln(text); }
void Log(const std::string& utf8) { Log(hvn::Unicode::FromUTF8(utf8)); }

// An end signal the game thread does not act on (a step still running): the last snapshot is
// saved in place of the shutdown's save, unless that save is written. True: the process ends;
// false leaves the rest of the shutdown its grace.
bool SaveAtStuckEnd(ZT_SAVE_SNAPSHOT& snapshot) {
    const ZT_SAVE_SNAPSHOT::FALLBACK result = snapshot.WriteFallback();
    if (result == ZT_SAVE_SNAPSHOT::FALLBACK::Skipped) {
        return false;
    }
    ZT_LogLine(hvn::LogKind::Error,
               std::string("Main: the game did not reach its shutdown after the request to end: its last rankings and "
                           "settings ") +
                   (result == ZT_SAVE_SNAPSHOT::FALLBACK::Written ? "are saved" : "could not be saved"));
    return true;
}

// While it lives, an end signal that finds the game stuck saves the snapshot (SaveAtStuckEnd).
class STUCK_END_SAVE {
public:
    explicit STUCK_END_SAVE(ZT_SAVE_SNAPSHOT& snapshot) {
        hvn::System::SetStuckEndHandler([&snapshot] { return SaveAtStuckEnd(snapshot); });
    }
    ~STUCK_END_SAVE() { hvn::System::SetStuckEndHandler({}); }
    STUCK_END_SAVE(const STUCK_END_SAVE&) = delete;
    STUCK_END_SAVE& operator=(const STUCK_END_SAVE&) = delete;
};

// The exit confirmation's frames, for the forms that act on the pad meanwhile; cleared however
// the frames end.
class EXIT_CONFIRMATION_SHOWN {
public:
    EXIT_CONFIRMATION_SHOWN() { ZT_Shell().confirmingExit = true; }
    ~EXIT_CONFIRMATION_SHOWN() { ZT_Shell().confirmingExit = false; }
    EXIT_CONFIRMATION_SHOWN(const EXIT_CONFIRMATION_SHOWN&) = delete;
    EXIT_CONFIRMATION_SHOWN& operator=(const EXIT_CONFIRMATION_SHOWN&) = delete;
};

// Everything Main makes, released in the shutdown's order.
class PLAYER {
public:
    explicit PLAYER(const ZT_MAIN_OPTIONS& options) : m_options(options) {}
    int Run();

private:
    void ReadCommandLine();
    void ReadMonitors();
    void ShowSplash();
    // False, with a log line, when the project cannot start (ZT_StartProject).
    bool StartProject();
    // Takes the save folder's lock (ZT_GAME_START::LockSaveFolder). False when another player
    // holds it: this one does not start, and says so in the log and a box. A lock that cannot be
    // taken for another reason lets the game play, saving nothing (logged there, shown once the
    // desktop is up).
    bool LockSaveFolder();
    // The notices of the load: a save kept aside, this game's own taken back, an unlocked folder.
    void ShowLoadNotices();
    // False when Steam is wanted and does not start, or when the loading stopped at a request
    // to end.
    bool StartPlayer();
    void MainLoop();
    // One frame of the frame loop; false when the loop ends (the quit flag).
    bool RunFrames(bool& keepRunning);
    bool Confirm(bool& keepRunning);
    void FrameStep();
    // Runs every step of the shutdown even when one throws (the first error is thrown again at
    // the end). False when the game's last save failed.
    bool Shutdown();
    // A notice in the toolkit's message box (an OK button), over the game.
    void ShowNotice(const char32_t* key);
    void ShowNotice(const hvn::String& text);
    // Takes a failed save from the host: shows it while the desktop is there, and remembers it
    // for the exit status.
    void CheckSaves();
    void DrawMemoryNotice(double top);
    // The end after a failed Steam start: the targets, the pads and the archive.
    void ReleaseDevice();
    // Ends the game, which saves; from here on an end signal leaves the save to it.
    void EndGame();

    ZT_MAIN_OPTIONS m_options;
    ZT_COMMAND_OPTIONS m_command;
    std::string m_archivePath;
    std::uint64_t m_splashMicrosec = 0;
    // The game's way in: the loader, the archive, the project, the score and the host. The save
    // folder's lock, the score's from its start, is held to the end of Main, past every save (the
    // stuck end's too: it goes first).
    ZT_GAME_START m_start;
    hvn::String m_versionText;
    hvn::String m_gameVersionText;
    ZT_SYSTEM_INPUT m_input;
    std::unique_ptr<ZT_GPU_SINK> m_sink;
    std::unique_ptr<ZT_SHELL_DEVICE> m_device;
    ZT_TRACE m_trace;
    ZT_SCORE* m_score = nullptr;     // m_start's, once made
    ZT_SHELL_HOST* m_host = nullptr; // m_start's, once made
    std::optional<STUCK_END_SAVE> m_stuckEndSave; // goes before the store it saves
    ZT_DESKTOP_INPUT m_desktopInput; // outlives the desktop
    ruk::DESKTOP* m_desktop = nullptr;
    ruk::UEXEC2* m_playForm = nullptr;
    ZT_STEADY_CLOCK m_clock;
    std::unique_ptr<ZT_FRAME_PACER> m_pacer;
    ZT_CAPTURES m_captures;
    ZT_MEMORY_NOTICE m_memoryNotice{hvn::MemoryLedger::Process(), &QD_RefusedFileBytes, &QD_RefusedFilesUnread,
                                    [this] {
                                        const ZT_GAME_NEED need =
                                            ZT_WholeGameNeed(m_start.Project(), ZT_FixedHoldingsBytes());
                                        return ZT_MEMORY_NOTICE::WHOLE_GAME{need.bytes, need.complete};
                                    },
                                    &ZT_HardMemoryLimit};
    std::int32_t m_frames = 0;
    bool m_gameStarted = false; // from the game's start to its end (m_start)
    bool m_saveFailed = false;  // a save failed during the run
    // Fetched while the texts are loaded: the last save fails after the desktop has gone.
    hvn::String m_saveFailedText;
};

void PLAYER::ReadCommandLine() {
    const std::vector<std::string>& args = ZT_CommandLine();
    std::string whole;
    for (const std::string& arg : args) {
        whole += (whole.empty() ? "" : " ") + arg;
    }
    Log("CommandLine = " + whole);
    for (std::size_t i = 0; i < args.size(); ++i) {
        Log(std::to_string(i) + ":" + args[i]);
    }
    m_command = ZT_ParseCommandLine(args);
    if (m_command.logLevel) {
        hvn::Logger.setOutputLevel(static_cast<hvn::OutputLevel>(*m_command.logLevel));
    }
    for (const std::string& arg : m_command.unknown) {
        hvn::Logger.write(hvn::LogKind::Warning, hvn::Unicode::FromUTF8(ZT_UnknownArgumentWarning(arg)));
    }
}

void PLAYER::ReadMonitors() {
    ZT_SHELL_STATE& shell = ZT_Shell();
    const hvn::Array<hvn::Monitor> monitors = hvn::System::EnumerateMonitors();
    const std::size_t index = hvn::System::GetCurrentMonitorIndex();
    Log("arr_mon.size " + std::to_string(monitors.size()));
    Log("mon_idx : " + std::to_string(index));
    if (index < monitors.size()) {
        shell.monitorWidth = monitors[index].displayRect.w;
        shell.monitorHeight = monitors[index].displayRect.h;
    } else {
        const hvn::Point client = hvn::Window::ClientSize();
        shell.monitorWidth = client.x;
        shell.monitorHeight = client.y;
    }
    // The platform layer reports no per-window DPI: both are the base 96.
    const std::int32_t systemDpi = 96;
    const std::int32_t windowDpi = 96;
    Log("SYSTEM DPI = " + std::to_string(systemDpi));
    Log("WINDOW DPI = " + std::to_string(windowDpi));
    shell.uiScalePercent = static_cast<std::int32_t>(systemDpi * 100.0 / windowDpi);
    shell.uiScaleRatio = static_cast<double>(systemDpi) / windowDpi;
}

void PLAYER::ShowSplash() {
    // Held by the image store until the splash is gone.
    const std::shared_ptr<const QD_DECODED_IMAGE> picture = ZT_LoadSplashImage(ZT_SPLASH_PATH);
    if (picture == nullptr || picture->Texture() == nullptr) {
        return;
    }
    const ZT_SHELL_STATE& shell = ZT_Shell();
    const hvn::Point own(picture->Width(), picture->Height());
    const hvn::Point size = ZT_SplashSize(own, shell.monitorWidth, shell.monitorHeight);
    const hvn::Point drawn = ZT_FitWithin(own, size);
    hvn::Window::Resize(size.x, size.y, hvn::WindowResizeOption::ResizeSceneSize, true);
    hvn::Window::SetStyle(hvn::WindowStyle::Frameless);
    for (int i = 0; i < 2; ++i) {
        picture->Texture()->resized(drawn.x, drawn.y).drawAt(size.x / 2.0, size.y / 2.0, hvn::ColorF(1.0, 1.0, 1.0, 1.0));
        hvn::System::Update();
    }
}

bool PLAYER::StartProject() {
    ZT_Shell().project = &m_start.Project();
    std::int32_t dataVersion = 0;
    try {
        dataVersion = m_start.StartProject({.archiveShown = ZT_AbsolutePath(m_archivePath),
                                            .namedArchive = hvn::Unicode::FromUTF8(m_archivePath),
                                            .projectData = {}});
    } catch (const hvn::Error& error) {
        hvn::Logger.write(hvn::LogKind::Error, error.message());
        return false;
    }
    m_versionText = ZT_DataVersionText(dataVersion);
    m_gameVersionText = hvn::String(U"Ver ") + ruk::SjisToString(m_start.Project().VERSION);
    return true;
}

bool PLAYER::StartPlayer() {
    ZT_SHELL_STATE& shell = ZT_Shell();
    QD_PROJECT& project = m_start.Project();
    // The device the runtime draws and reads input through, with the settings' defaults.
    m_sink = std::make_unique<ZT_GPU_SINK>(*hvn::HalvernEngine::instance->getRenderer2D());
    m_device = std::make_unique<ZT_SHELL_DEVICE>(project, m_input, *m_sink);
    ZT_SHELL_DEVICE& device = *m_device;
    shell.device = &device;
    shell.sink = m_sink.get();
    device.UseDInput = (m_command.inputWord & ZT_INPUTWORD_JOYSTICK) != 0 ? 1 : 0;
    device.UseXInput = (m_command.inputWord & ZT_INPUTWORD_XINPUT) != 0 ? 1 : 0;
    device.DispVer = m_command.dispVer ? 1 : 0;
    device.VersionText = m_versionText;
    device.GameVersionText = m_gameVersionText;
    device.VSync = m_start.StartSettings(device.Settings);

    // What must not be refused once the game runs is held before its pictures and sounds take
    // their room (the device reserved its targets, the game charges its pools first): the music
    // buffers and the toolkit's face, which the memory notice is drawn with.
    try {
        m_start.RefuseFixedHoldingsPastLimit([] { ruk::HoldFace(); });
    } catch (const hvn::Error& error) {
        // Nothing read or written yet: the player's saves are as they were.
        hvn::Logger.write(hvn::LogKind::Error, error.message());
        hvn::System::ShowMessageBox(U"ERROR", error.message(), hvn::MessageBoxStyle::Error, hvn::MessageBoxButtons::OK);
        hvn::System::Exit();
        return false;
    }

    // The game, then the screen targets and the sound device.
    m_score = &m_start.MakeScore(device.Settings, m_trace.Flags());
    m_host = &m_start.MakeHost(m_trace, &device, m_sink.get());
    m_host->SetTickCount(m_options.tickCount);
    shell.host = m_host;
    m_gameStarted = true;
    if (!m_start.StartGame(ZT_ProcessDriver())) {
        // Asked to end while the game loaded: its score.bin has not been read, so nothing is saved.
        m_gameStarted = false;
        ZT_LogLine(hvn::LogKind::Error,
                   "Main: the request to end came while the game loaded: it ends unsaved, with status 1");
        return false;
    }
    m_score->RefreshSnapshot();
    m_stuckEndSave.emplace(m_score->Snapshot());
    device.ScreenWidth = project.SCREENW;
    device.ScreenHeight = project.SCREENH;
    device.ScreenOverrideWidth = 0;
    device.ScreenOverrideHeight = 0;
    device.CreateDevice();

    // Frame pacing from the project's frame rate; v-sync as the settings ask.
    shell.frameTimeMs = ZT_FRAME_PACER::FrameTimeMs(project.FPS);
    device.VSync = device.Settings.NoVSync == 0 ? 1 : 0;
    m_pacer = std::make_unique<ZT_FRAME_PACER>(m_clock, shell.frameTimeMs);

    // Steam: without it (STEAM off or app id 0) Start succeeds and makes no wrapper.
    const bool steam = project.STEAM;
    if (!STEAM::Start(steam ? STEAM::kModeGame : STEAM::kModeOff, steam ? static_cast<std::uint32_t>(project.APPID) : 0,
                      project)) {
        hvn::System::Exit();
        return false;
    }
    shell.handheld = STEAM::Handheld();
    while (hvn::Time::GetMicrosec() - m_splashMicrosec < SplashMicrosec) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    hvn::System::Update();
    hvn::System::Update();
    if (steam) {
        STEAM::LoadAchievements(project);
        STEAM::LoadLeaderboards(project);
    }

    // The window takes the game's title; only the close button asks to end.
    hvn::Window::SetTitle(ruk::SjisToString(project.TITLE));
    hvn::System::SetTerminationTriggers(hvn::UserAction::CloseButtonClicked);

    // Desktop and language.
    m_desktop = new ruk::DESKTOP(m_desktopInput);
    shell.desktop = m_desktop;
    if (ruk::LANGUAGE* language = ruk::LANGUAGE::Instance()) {
        language->SetIndex(std::clamp(device.Settings.Lang, -1, 1));
        language->Load();
    }
    m_saveFailedText = ruk::LanguageText(U"MAIN.SAVE_FAILED");

    // The play form: a bare surface filling the desktop.
    m_playForm = new ruk::UEXEC2(m_desktop, m_desktop, project.FPS);
    delete m_playForm->Caption;
    m_playForm->Caption = nullptr;
    delete m_playForm->Client;
    m_playForm->Client = nullptr;
    m_playForm->SetHideFrame(true);
    m_playForm->FrameWidth = 0;
    m_playForm->BevelWidth = 0;
    m_playForm->OptionsOpen = 0;
    shell.playForm = m_playForm;
    m_playForm->SetBounds({0, 0, 100, 100});
    m_playForm->SetWindowState(ruk::FORM::kMaximised);

    // The desktop covers the largest screen; the system cursor starts hidden.
    m_desktop->DpiRatio = shell.uiScaleRatio;
    m_desktop->KeyTargetForm = m_playForm;
    ZT_SizeDesktop(*m_desktop, 4096, 4096);
    if (ruk::CURSOR* cursor = ruk::CURSOR::Instance(); cursor != nullptr && cursor->ShowCount > 0) {
        --cursor->ShowCount;
    }

    // The window takes its screen mode, and the UI draws with scissoring from here on.
    ApplyScreenMode(true);
    hvn::System::Update();
    hvn::System::Update();
    hvn::Graphics2D::SetRasterizerState(hvn::RasterizerState(hvn::RasterizerState::SolidCullNoneScissor));
    Log(U"Start");
    ShowLoadNotices();
    return true;
}

bool PLAYER::LockSaveFolder() {
    try {
        m_start.LockSaveFolder();
    } catch (const hvn::Error& error) {
        hvn::System::ShowMessageBox(U"ERROR", error.message(), hvn::MessageBoxStyle::Error, hvn::MessageBoxButtons::OK);
        hvn::System::Exit();
        return false;
    }
    return true;
}

void PLAYER::ShowLoadNotices() {
    const auto name = [](const std::filesystem::path& path) { return hvn::Unicode::FromUTF8(path.filename().string()); };
    if (m_score->DamagedFileKept() || m_score->OtherGameFileKept()) {
        ShowNotice(ruk::LanguageText(m_score->OtherGameFileKept() ? U"MAIN.SAVE_OTHER_GAME" : U"MAIN.SAVE_KEPT") +
                   U" " + name(m_score->DamagedCopy()));
    }
    if (!m_score->RestoredSave().empty()) {
        ShowNotice(ruk::LanguageText(U"MAIN.SAVE_RESTORED") + U" " + name(m_score->RestoredSave()));
    }
    if (m_score->Unlocked()) {
        ShowNotice(ruk::LanguageText(U"MAIN.SAVE_UNLOCKED") + U" " +
                   hvn::Unicode::FromUTF8(ZT_AbsolutePath(ZT_SaveFolder(m_start.Project()).string())));
    }
}

void PLAYER::ShowNotice(const char32_t* key) { ShowNotice(ruk::LanguageText(key)); }

void PLAYER::ShowNotice(const hvn::String& text) {
    Log(U"Notice: " + text);
    ruk::MSGDLG::Show(text, {ruk::MSGDLG_BUTTON::DECIDE}, [](ruk::MSGDLG_BUTTON) {});
}

// Over the screen, from the top, with the version texts' shadow.
void PLAYER::DrawMemoryNotice(double top) {
    const std::span<const hvn::String> lines = m_memoryNotice.Frame();
    hvn::Font* font = lines.empty() ? nullptr : m_desktop->GetFont();
    if (font == nullptr) {
        return;
    }
    const hvn::ColorF black(0.0, 0.0, 0.0, 1.0);
    const hvn::ColorF yellow(1.0, 1.0, 0.4, 1.0);
    for (const hvn::String& line : lines) {
        (*font)(line).draw(5, top + 1, black);
        (*font)(line).draw(4, top, yellow);
        top += 15;
    }
}

void PLAYER::CheckSaves() {
    if (m_host == nullptr || !m_host->TakeSaveFailure()) {
        return;
    }
    m_saveFailed = true;
    if (m_desktop != nullptr) {
        ShowNotice(U"MAIN.SAVE_FAILED");
    }
}

void PLAYER::FrameStep() {
    ZT_SHELL_STATE& shell = ZT_Shell();
    ZT_SHELL_DEVICE& device = *m_device;
    // The desktop's step and paint (the play form runs the game).
    m_desktop->ShowSoftCursor = ZT_UpdateSystemCursor(shell.uiScalePercent);
    m_desktop->Update();
    if (device.FrameSkip == 0) {
        m_desktop->PaintPass();
    }
    // A screenshot asked for this frame is taken from the game's screen.
    if (device.CaptureRequest != 0) {
        device.CaptureRequest = 0;
        if (device.ScreenTarget && device.HoldScreenReadCopy() &&
            m_captures.Admit(device.Capture.id,
                             ZT_CAPTURES::Bytes(device.ScreenTarget->width(), device.ScreenTarget->height()))) {
            hvn::Image image;
            device.ScreenTarget->readAsImage(image);
            m_captures.Start(device.Capture, std::move(image));
        }
    }
    // The scene's resolve switch; off 60 frames a second the swap does not wait for the display.
    ZT_ApplyResolvedDrawing(shell.uiScalePercent, &m_start.Project(), device.Settings);
    ZT_ApplyVSync(device.VSync, m_start.Project().FPS);
    // Enter toggles full screen.
    if (ZT_ToggleFullScreenOnEnter(device.Settings, m_playForm)) {
        ApplyScreenMode(true);
    }
    // Version texts with a one-pixel shadow.
    if (device.DispVer != 0) {
        if (hvn::Font* font = m_desktop->GetFont()) {
            const hvn::ColorF black(0.0, 0.0, 0.0, 1.0);
            const hvn::ColorF white(1.0, 1.0, 1.0, 1.0);
            (*font)(device.VersionText).draw(1, 1, black);
            (*font)(device.VersionText).draw(0, 0, white);
            (*font)(device.GameVersionText).draw(1, 16, black);
            (*font)(device.GameVersionText).draw(0, 15, white);
        }
    }
    DrawMemoryNotice(device.DispVer != 0 ? 30 : 0);
    // Steam's callbacks, then whether a save failed since the last frame.
    if (m_start.Project().STEAM) {
        STEAM::Update();
    }
    CheckSaves();
    m_score->RefreshSnapshot();
    // Wait for the frame's deadline; a headless run ends after its frame count.
    m_pacer->Wait();
    ++m_frames;
    if (m_options.afterFrame) {
        m_options.afterFrame(m_frames);
    }
    if (m_options.quitAfterFrames > 0 && m_frames >= m_options.quitAfterFrames) {
        device.Quit = 1;
    }
}

bool PLAYER::RunFrames(bool& keepRunning) {
    ZT_SHELL_DEVICE& device = *m_device;
    for (;;) {
        bool updated = true;
        if (device.FrameSkip > 0) {
            --device.FrameSkip;
        } else {
            try {
                updated = hvn::System::Update();
            } catch (const hvn::Error&) {
                updated = true;
            }
        }
        if (updated) {
            FrameStep();
        }
        if (device.Quit != 0) {
            keepRunning = false;
            return false;
        }
        if (!updated) {
            return true;
        }
    }
}

// Asks whether to end with the toolkit's message box while frames go on; true for yes. Both answers
// end the dialog's frames through System::Exit. Without a desktop to show it on, a close request
// ends the player.
bool PLAYER::Confirm(bool& keepRunning) {
    auto yes = std::make_shared<bool>(false);
    const ruk::MSGDLG* box = ruk::MSGDLG::Show(ruk::LanguageText(U"MAIN.SURE"),
                                               {ruk::MSGDLG_BUTTON::YES, ruk::MSGDLG_BUTTON::NO},
                                               [yes](ruk::MSGDLG_BUTTON answer) {
                                                   *yes = answer == ruk::MSGDLG_BUTTON::YES;
                                                   hvn::System::Exit();
                                               });
    if (box == nullptr) {
        return true;
    }
    const EXIT_CONFIRMATION_SHOWN showing;
    RunFrames(keepRunning);
    hvn::System::RearmUpdate();
    return *yes;
}

void PLAYER::MainLoop() {
    bool keepRunning = true;
    while (keepRunning) {
        hvn::System::SetTerminationTriggers(hvn::UserAction::CloseButtonClicked);
        if (!RunFrames(keepRunning)) {
            break;
        }
        // A termination signal ends the game as YES in the confirmation would, without asking:
        // nobody may be there to answer.
        if (hvn::System::SessionEnding()) {
            break;
        }
        // The close button or System::Exit.
        ruk::ClosePopup(nullptr);
        const bool optionsOpen = m_playForm != nullptr && m_playForm->OptionsOpen != 0;
        ruk::CURSOR* cursor = ruk::CURSOR::Instance();
        if (!optionsOpen) {
            if (cursor != nullptr) {
                ++cursor->ShowCount;
            }
            m_desktop->PadCursor = true;
        }
        hvn::System::RearmUpdate();
        if (hvn::KeySpace.pressed()) {
            continue; // Space held: play resumes without asking
        }
        hvn::System::SetTerminationTriggers(hvn::UserAction::None);
        if (Confirm(keepRunning) || hvn::System::SessionEnding()) {
            keepRunning = false;
        }
        if (!optionsOpen) {
            if (cursor != nullptr && cursor->ShowCount > 0) {
                --cursor->ShowCount;
            }
            m_desktop->PadCursor = false;
        }
    }
}

bool PLAYER::Shutdown() {
    ZT_SHELL_STATE& shell = ZT_Shell();
    Log(U"End");
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    // The headroom is the ledger's stand-in for what it does not see, not what the game held.
    Log("Memory held at most " + hvn::FormatMemorySize(ledger.peak() - ledger.unseenFloor()) + " of the limit of " +
        hvn::FormatMemorySize(ledger.limit()) + ", beside " + hvn::FormatMemorySize(ledger.unseenFloor()) +
        " of headroom; " + std::to_string(ledger.refusals()) + " refusals; peak resident " +
        std::to_string(hvn::PeakResidentBytes()) + " bytes");
    std::exception_ptr firstError;
    const auto step = [&](const auto& action) {
        try {
            action();
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
            ZT_LogLine(hvn::LogKind::Error, "Main: a step of the shutdown failed; the others still run");
        }
    };
    step([&] {
        ruk::DESKTOP* desktop = std::exchange(m_desktop, nullptr);
        m_playForm = nullptr;
        shell.desktop = nullptr;
        shell.playForm = nullptr;
        delete desktop;
        Log(U"Desktop deleted");
    });
    if (m_gameStarted) {
        step([&] {
            EndGame();
            Log(U"Game ended");
        });
    }
    CheckSaves();
    if (m_start.Project().STEAM) {
        step([&] {
            STEAM::Finish(SteamWaitRounds, SteamWaitStep);
            Log(U"Steam finished");
        });
    }
    step([&] { ReleaseDevice(); });
    if (firstError) {
        std::rethrow_exception(firstError);
    }
    return !m_saveFailed;
}

void PLAYER::EndGame() {
    m_gameStarted = false;
    if (m_score != nullptr) {
        m_score->Snapshot().Close();
    }
    m_start.EndGame();
}

void PLAYER::ReleaseDevice() {
    ZT_SHELL_STATE& shell = ZT_Shell();
    if (m_device != nullptr) {
        m_device->DeleteTargets();
        Log(U"Targets deleted");
        for (std::int32_t pad = 0; pad < 4; ++pad) {
            if (m_device->UseXInput != 0 && m_host != nullptr && m_host->PadConnected(pad)) {
                m_host->PadStopVibration(pad);
            }
        }
    }
    ruk::ReleaseFace();
    m_start.End();
    shell.host = nullptr;
    shell.device = nullptr;
    shell.sink = nullptr;
    shell.project = nullptr;
}

int PLAYER::Run() {
    try {
        ZT_GAME_START::SetMemoryLimit();
    } catch (const hvn::Error&) {
        // Logged with its reason; the box keeps the short text.
        hvn::System::ShowMessageBox(U"ERROR", U"HALVERN_MEMORY_LIMIT is not a memory size the player takes",
                                    hvn::MessageBoxStyle::Error, hvn::MessageBoxButtons::OK);
        hvn::System::Exit();
        return 1;
    }
    ReadCommandLine();
    ReadMonitors();
    hvn::Window::SetTitle(U"");
    hvn::Graphics::SetTargetFrameRateHz(60.0);
    hvn::LicenseManager::DisableDefaultTrigger();
    hvn::Profiler::EnableAssetCreationWarning(false);
    hvn::Scene::SetResolvedDrawing(ZT_Shell().uiScalePercent != 100);
    hvn::Scene::SetBackground(hvn::ColorF(0.0, 0.0, 0.0, 1.0));
    m_archivePath = hvn::Unicode::ToUTF8(ZT_ARCHIVE_PATH);
    ShowSplash();
    m_splashMicrosec = hvn::Time::GetMicrosec();
    Log(m_archivePath);

    try {
        m_start.Mount(ruk::StringToSjis(ZT_ARCHIVE_PATH));
    } catch (const hvn::Error& error) {
        // The box keeps its short text; the log says which file and why.
        ZT_LogLine(hvn::LogKind::Error, "FileSystem Initialize failed: " + ZT_AbsolutePath(m_archivePath) + ": " +
                                            hvn::Unicode::ToUTF8(error.message()));
        hvn::System::ShowMessageBox(U"ERROR", U"FileSystem Initialize failed", hvn::MessageBoxStyle::Error,
                                    hvn::MessageBoxButtons::OK);
        hvn::System::Exit();
        m_start.End();
        return 1;
    }
    if (!StartProject() || !LockSaveFolder()) {
        ZT_Shell().project = nullptr;
        m_start.End();
        return 1;
    }
    // Whatever error ends the game, the shutdown runs in order and saves through EndGame; the
    // error then goes on to the framework, which logs and shows it.
    std::exception_ptr failure;
    try {
        if (!StartPlayer()) {
            // No desktop, no game loop; the runtime still ends so that no game outlives its host.
            EndGame();
            ReleaseDevice();
            return 1;
        }
        MainLoop();
    } catch (...) {
        failure = std::current_exception();
        ZT_LogLine(hvn::LogKind::Error, "Main: an error ended the game; shutting down");
    }
    bool saved = false;
    try {
        saved = Shutdown();
    } catch (...) {
        if (!failure) {
            failure = std::current_exception(); // else the error that ended the game is the one shown
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!saved) {
        ZT_LogLine(hvn::LogKind::Error, "Main: the game's data could not be saved");
        // Nobody may be there to close a box when a signal ended the game.
        if (!hvn::System::SessionEnding()) {
            hvn::System::ShowMessageBox(U"ERROR", m_saveFailedText, hvn::MessageBoxStyle::Error,
                                        hvn::MessageBoxButtons::OK);
        }
        return 1;
    }
    return 0;
}

} // namespace

int ZT_RunMain(const ZT_MAIN_OPTIONS& options) {
    PLAYER player(options);
    return player.Run();
}
