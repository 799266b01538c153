#include "shell/zt_main.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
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
#include "shell/game_start/zt_stuck_end_save.hpp"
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
class PLAYER final : private ZT_START_CALLER {
public:
    explicit PLAYER(const ZT_MAIN_OPTIONS& options) : m_options(options) {}
    int Run();

private:
    // The start's places for the player's own (ZT_GAME_START::Start): the command line, the
    // window and the splash before the archive; the device after the save folder's lock (a lock
    // that cannot be taken lets the game play, saving nothing: logged there, shown once the
    // desktop is up); the host's place in the shell; a refused step shown in a box where it has
    // one.
    void Prepare() override;
    ZT_SHELL_DEVICE* MakeDevice(QD_PROJECT& project) override;
    void HostMade(ZT_SHELL_HOST& host) override;
    void Refused(const ZT_START_REFUSAL& refusal) override;
    void ReadCommandLine();
    void ReadMonitors();
    void ShowSplash();
    // The notices of the load: a save kept aside, this game's own taken back, an unlocked folder.
    void ShowLoadNotices();
    // After the game's start: the screen targets, Steam, the desktop and the play form. False
    // when Steam is wanted and does not start.
    bool StartPlayer();
    void MainLoop();
    // Frames until System::Update returns false, or `done` (when given) turns true after a frame;
    // false when the loop ends (the quit flag).
    bool RunFrames(bool& keepRunning, const bool* done = nullptr);
    bool Confirm(bool& keepRunning);
    void FrameStep();
    // Runs every step of the shutdown even when one throws (the first error is thrown again at
    // the end). False when a save of the run failed.
    bool Shutdown();
    // A notice in the toolkit's message box (an OK button), over the game.
    void ShowNotice(const char32_t* key);
    void ShowNotice(const hvn::String& text);
    // Takes a failed save from the start: shows it while the desktop is there (the start
    // remembers it for the exit status).
    void CheckSaves();
    void DrawMemoryNotice(double top);
    // The end after a failed Steam start: the targets, the pads and the start's own.
    void ReleaseDevice();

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
    std::optional<ZT_STUCK_END_SAVE> m_stuckEndSave; // goes before the store it saves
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
                                        return ZT_MEMORY_NOTICE::WHOLE_GAME{need.bytes, need.complete, need.peak};
                                    },
                                    &ZT_HardMemoryLimit};
    ZT_WRAPPED_NOTICE m_noticeWrapped; // the notice's lines as last drawn
    std::int32_t m_frames = 0;
    // Fetched while the texts are loaded: the last save fails after the desktop has gone. The
    // reasons by what the start found (SaveFailedText).
    hvn::String m_saveFailedText;
    std::array<hvn::String, 4> m_saveFailedWhy;
    // The end's box: the failure, why as far as the score knows, and where.
    hvn::String SaveFailedText() const;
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

void PLAYER::Prepare() {
    ReadCommandLine();
    ReadMonitors();
    hvn::Window::SetTitle(U"");
    hvn::Graphics::SetTargetFrameRateHz(60.0);
    hvn::LicenseManager::DisableDefaultTrigger();
    hvn::Profiler::EnableAssetCreationWarning(false);
    hvn::Scene::SetResolvedDrawing(ZT_Shell().uiScalePercent != 100);
    hvn::Scene::SetBackground(hvn::ColorF(0.0, 0.0, 0.0, 1.0));
    ShowSplash();
    m_splashMicrosec = hvn::Time::GetMicrosec();
    Log(m_archivePath);
}

// The device the runtime draws and reads input through, with the settings' defaults.
ZT_SHELL_DEVICE* PLAYER::MakeDevice(QD_PROJECT& project) {
    ZT_SHELL_STATE& shell = ZT_Shell();
    m_versionText = ZT_DataVersionText(m_start.DataVersion());
    m_gameVersionText = hvn::String(U"Ver ") + ruk::SjisToString(project.VERSION);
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
    return &device;
}

void PLAYER::HostMade(ZT_SHELL_HOST& host) { ZT_Shell().host = &host; }

void PLAYER::Refused(const ZT_START_REFUSAL& refusal) {
    if (!refusal.box.empty()) {
        hvn::System::ShowMessageBox(U"ERROR", refusal.box, hvn::MessageBoxStyle::Error, hvn::MessageBoxButtons::OK);
        hvn::System::Exit();
    }
}

bool PLAYER::StartPlayer() {
    ZT_SHELL_STATE& shell = ZT_Shell();
    QD_PROJECT& project = m_start.Project();
    ZT_SHELL_DEVICE& device = *m_device;
    m_score = m_start.Score();
    m_host = m_start.Host();
    m_score->RefreshSnapshot();
    m_stuckEndSave.emplace(m_score->Snapshot());
    // The screen targets and the sound device.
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
    m_saveFailedWhy = {ruk::LanguageText(U"MAIN.SAVE_WHY_UNLOCKED"), ruk::LanguageText(U"MAIN.SAVE_WHY_UNREADABLE"),
                       ruk::LanguageText(U"MAIN.SAVE_WHY_WRITE"), ruk::LanguageText(U"MAIN.SAVE_WHY_REFUSED")};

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

void PLAYER::ShowLoadNotices() {
    const auto name = [](const std::filesystem::path& path) { return hvn::Unicode::FromUTF8(path.filename().string()); };
    if (m_score->DamagedFileKept() || m_score->OtherGameFileKept()) {
        ShowNotice(ruk::LanguageText(m_score->OtherGameFileKept() ? U"MAIN.SAVE_OTHER_GAME" : U"MAIN.SAVE_KEPT") +
                   U" " + name(m_score->DamagedCopy()));
    }
    if (!m_score->RestoredSave().empty()) {
        ShowNotice(ruk::LanguageText(U"MAIN.SAVE_RESTORED") + U" " + name(m_score->RestoredSave()));
    }
    if (m_score->Folder().Refused()) {
        ShowNotice(ruk::LanguageText(U"MAIN.SAVE_REFUSED") + U" " +
                   hvn::Unicode::FromUTF8(ZT_GamePathText(m_start.Project().SAVEFOLDER)));
    } else if (m_score->Unlocked()) {
        ShowNotice(ruk::LanguageText(U"MAIN.SAVE_UNLOCKED") + U" " +
                   hvn::Unicode::FromUTF8(ZT_AbsolutePath(m_score->SaveFolder().string())));
    } else if (m_score->FileKept()) {
        // score.bin that could not be read (a folder, a FIFO, no access) is never saved over.
        const std::string path = ZT_AbsolutePath(m_score->Path().string());
        ZT_LogLine(hvn::LogKind::Error,
                   path + " cannot be read, so it is not saved over: the game plays, and its rankings and settings are not saved");
        ShowNotice(ruk::LanguageText(U"MAIN.SAVE_UNREADABLE") + U" " + hvn::Unicode::FromUTF8(path));
    }
}

hvn::String PLAYER::SaveFailedText() const {
    if (m_score == nullptr) {
        return m_saveFailedText;
    }
    if (m_score->Folder().Refused()) {
        // No path to show: the folder the game names, and why it is refused.
        const ZT_GAME_PATH folder = m_score->SaveFolderOf();
        return m_saveFailedText + U": " + m_saveFailedWhy[3] + U" (" + hvn::Unicode::FromUTF8(folder.refusal) + U")\n" +
               hvn::Unicode::FromUTF8(ZT_GamePathText(m_start.Project().SAVEFOLDER));
    }
    const std::size_t why = m_score->Unlocked() ? 0 : m_score->FileKept() ? 1 : 2;
    return m_saveFailedText + U": " + m_saveFailedWhy[why] + U"\n" +
           hvn::Unicode::FromUTF8(ZT_AbsolutePath(m_score->Path().string()));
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
    // Wrapped to the screen's width (4 pixels each side).
    const std::span<const hvn::String> wrapped =
        m_noticeWrapped.Lines(lines, hvn::Scene::Size().x - 8.0, [font](const hvn::String& text) {
            return static_cast<double>((*font)(text).region().w);
        });
    const hvn::ColorF black(0.0, 0.0, 0.0, 1.0);
    const hvn::ColorF yellow(1.0, 1.0, 0.4, 1.0);
    for (const hvn::String& line : wrapped) {
        (*font)(line).draw(5, top + 1, black);
        (*font)(line).draw(4, top, yellow);
        top += 15;
    }
}

void PLAYER::CheckSaves() {
    if (!m_start.TakeSaveFailure()) {
        return;
    }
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
    // The limits the kernel holds the player to, read again once a second.
    hvn::MemoryLedger::Process().checkLimit();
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

bool PLAYER::RunFrames(bool& keepRunning, const bool* done) {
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
        if (!updated || (done != nullptr && *done)) {
            return true;
        }
    }
}

// Asks whether to end with the toolkit's message box while frames go on; true for yes. YES ends
// the dialog's frames through System::Exit; NO only stops them, since nothing asked the player to
// end. Without a desktop to show it on, a close request ends the player.
bool PLAYER::Confirm(bool& keepRunning) {
    struct ANSWER {
        bool yes = false;
        bool no = false;
    };
    auto answer = std::make_shared<ANSWER>();
    const ruk::MSGDLG* box = ruk::MSGDLG::Show(ruk::LanguageText(U"MAIN.SURE"),
                                               {ruk::MSGDLG_BUTTON::YES, ruk::MSGDLG_BUTTON::NO},
                                               [answer](ruk::MSGDLG_BUTTON button) {
                                                   if (button == ruk::MSGDLG_BUTTON::YES) {
                                                       answer->yes = true;
                                                       hvn::System::Exit();
                                                   } else if (button == ruk::MSGDLG_BUTTON::NO) {
                                                       answer->no = true;
                                                   }
                                               });
    if (box == nullptr) {
        return true;
    }
    Log(U"Main: the exit confirmation is open");
    const EXIT_CONFIRMATION_SHOWN showing;
    RunFrames(keepRunning, &answer->no);
    hvn::System::RearmUpdate();
    if (answer->yes || answer->no) {
        Log(answer->yes ? U"Main: the exit confirmation was answered YES: the game ends"
                        : U"Main: the exit confirmation was answered NO: play goes on");
    }
    return answer->yes;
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
    bool saved = false;
    const bool playing = m_start.Playing();
    step([&] {
        saved = m_start.EndGame();
        if (playing) {
            Log(U"Game ended");
        }
    });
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
    return saved;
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
    m_start.End();
    shell.host = nullptr;
    shell.device = nullptr;
    shell.sink = nullptr;
    shell.project = nullptr;
}

int PLAYER::Run() {
    m_archivePath = hvn::Unicode::ToUTF8(ZT_ARCHIVE_PATH);
    ZT_START_GAME game;
    game.archive = ruk::StringToSjis(ZT_ARCHIVE_PATH);
    game.project = {.archiveShown = ZT_AbsolutePath(m_archivePath),
                    .namedArchive = hvn::Unicode::FromUTF8(m_archivePath),
                    .projectData = {}};
    game.trace = &m_trace;
    game.driver = &ZT_ProcessDriver();
    game.tick = m_options.tickCount;
    ZT_Shell().project = &m_start.Project();
    // Whatever error ends the game, the shutdown runs in order and saves through the start's end;
    // the error then goes on to the framework, which logs and shows it.
    std::exception_ptr failure;
    std::string memoryEnd; // why the game's own data could not be had while it played
    try {
        const ZT_GAME_START::RESULT started = m_start.Start(game, *this);
        if (started == ZT_GAME_START::RESULT::EndRequested) {
            ZT_LogLine(hvn::LogKind::Error,
                       "Main: the request to end came while the game loaded: it ends unsaved, with status 1");
        }
        if (started != ZT_GAME_START::RESULT::Started || !StartPlayer()) {
            // No desktop, no game loop; the runtime still ends so that no game outlives its host.
            m_start.EndGame();
            ReleaseDevice();
            return 1;
        }
        MainLoop();
    } catch (const std::bad_alloc&) {
        // What no holder could refuse (a stage's own data, met past RLIMIT_AS or the machine's
        // memory): the game ends as at an end signal, saved, and says why.
        memoryEnd = ZT_DataPastMemoryLimit() + ": the game ends";
        memoryEnd[0] = 'T';
        ZT_LogLine(hvn::LogKind::Error, "Main: " + memoryEnd + "; shutting down");
    } catch (...) {
        failure = std::current_exception();
        ZT_LogLine(hvn::LogKind::Error, "Main: an error ended the game; shutting down");
    }
    bool saved = false;
    const hvn::String saveFailed = SaveFailedText(); // the score is gone after the shutdown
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
    if (!memoryEnd.empty()) {
        if (!saved) {
            ZT_LogLine(hvn::LogKind::Error, std::string("Main: ") + ZT_SAVE_FAILED_TEXT);
        }
        if (!hvn::System::SessionEnding()) {
            hvn::System::ShowMessageBox(U"ERROR", hvn::Unicode::FromUTF8(memoryEnd), hvn::MessageBoxStyle::Error,
                                        hvn::MessageBoxButtons::OK);
        }
        return 1;
    }
    // The last-resort save may still be writing: what it wrote is the end's save.
    if (ZT_LastResortSaved(saved, m_stuckEndSave ? &*m_stuckEndSave : nullptr, m_start.SaveFailedBeforeEnd())) {
        ZT_LogLine(hvn::LogKind::Warning, std::string("Main: ") + ZT_LAST_RESORT_SAVED_TEXT);
        return 1;
    }
    if (!saved) {
        ZT_LogLine(hvn::LogKind::Error, std::string("Main: ") + ZT_SAVE_FAILED_TEXT);
        // Nobody may be there to close a box when a signal ended the game.
        if (!hvn::System::SessionEnding()) {
            hvn::System::ShowMessageBox(U"ERROR", saveFailed, hvn::MessageBoxStyle::Error,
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
