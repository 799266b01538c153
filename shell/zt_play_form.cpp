/*
 * Runs the play form, whose Paint does one frame in a fixed order: options input, game tick or
 * resume countdown, drawing into the device's targets, then frame timing. Opening the options
 * window raises OptionsOpen, which holds back the game's steps while the picture is still drawn;
 * closing it starts ResumeDelay, which Paint counts down before play, music and vibration return.
 * Clicks and pad presses meet in OnOptionsButton. The device, host, project and sink come from
 * ZT_Shell() and may each be null, so the code tests them before use and falls back on spare
 * settings and a spare project of its own.
 */
#include "shell/zt_play_form.hpp"

#include <algorithm>

#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "framework/core/api/scene.hpp"
#include "framework/core/api/window.hpp"
#include "framework/core/api/system.hpp"
#include "framework/font/font.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/clock.hpp"
#include "ruk/cursor.hpp"
#include "ruk/desktop.hpp"
#include "ruk/editbox.hpp"
#include "shell/zt_frame_keys.hpp"
#include "shell/zt_game_screen.hpp"
#include "shell/zt_options_window.hpp"
#include "shell/zt_render_sink.hpp"
#include "shell/zt_screen_mode.hpp"
#include "shell/zt_settings_reset.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_shell_state.hpp"
#include "sys/win/keymap.hpp"

namespace ruk {

namespace {

// Calls the given host method for each connected pad. Does nothing without a host or a device, or
// when the device has XInput switched off.
void ForEachPad(void (ZT_HOST::*action)(std::int32_t)) {
    ZT_SHELL_STATE& shell = ZT_Shell();
    if (shell.host == nullptr || shell.device == nullptr || shell.device->UseXInput == 0) {
        return;
    }
    for (std::int32_t pad = 0; pad < 4; ++pad) {
        if (shell.host->PadConnected(pad)) {
            (shell.host->*action)(pad);
        }
    }
}

// The cursor is counted, so each show needs one hide; a hide at count 0 leaves it at 0. The
// desktop's PadCursor is a plain flag and takes the last value.
void ShowCursor(bool show) {
    if (CURSOR* cursor = CURSOR::Instance()) {
        if (show) {
            ++cursor->ShowCount;
        } else if (cursor->ShowCount > 0) {
            --cursor->ShowCount;
        }
    }
    if (DESKTOP* desktop = DESKTOP::Instance()) {
        desktop->PadCursor = show;
    }
}

} // namespace

// A 1920x1080 client and a 640x480 picture: 1.78 is at least 1.33, so the height is kept, the
// width becomes 1080 * 640 / 480 = 1440 and x is (1920 - 1440) / 2 = 240. Any size of zero or less
// gives an empty rectangle at the client's corner, which also keeps the divisions below from
// dividing by zero.
hvn::Rect ZT_LetterboxRect(const hvn::Rect& client, hvn::int32 width, hvn::int32 height) noexcept {
    if (width <= 0 || height <= 0 || client.w <= 0 || client.h <= 0) {
        return {client.x, client.y, 0, 0};
    }
    hvn::int32 w = client.w;
    hvn::int32 h = client.h;
    if (static_cast<double>(client.w) / client.h >= static_cast<double>(width) / height) {
        // Widened to 64 bits before multiplying, so the product cannot overflow 32 bits; the
        // division drops the fraction.
        w = static_cast<hvn::int32>(static_cast<std::int64_t>(client.h) * width / height);
    } else {
        // The client is narrower than the picture: 600x800 with 640x480 keeps the width and gets a
        // height of 600 * 480 / 640 = 450, with 175 above.
        h = static_cast<hvn::int32>(static_cast<std::int64_t>(client.w) * height / width);
    }
    return {client.x + (client.w - w) / 2, client.y + (client.h - h) / 2, w, h};
}

UEXEC2::UEXEC2(COMPONENT* owner, COMPONENT* parent, hvn::int32 fps) : UCOMMON(owner, parent), m_gate(fps) {
    Name = U"UEXEC2";
}

// Clears the pointers that lead back here, since an options window can outlive the form and would
// otherwise hold a dangling PlayForm.
UEXEC2::~UEXEC2() {
    if (OptionsWindow != nullptr) {
        OptionsWindow->PlayForm = nullptr;
    }
    // A window queued for closing is no longer OptionsWindow but still points here; the desktop
    // may delete it after this form.
    if (Parent != nullptr) {
        for (COMPONENT* child : Parent->Children) {
            if (auto* window = dynamic_cast<UCONFIG*>(child); window != nullptr && window->PlayForm == this) {
                window->PlayForm = nullptr;
            }
        }
    }
    // Only its own registration is withdrawn; if another form has taken the place, that one stays.
    if (ZT_Shell().playForm == this) {
        ZT_Shell().playForm = nullptr;
    }
}

// Number 8, used without a project, gives 1 << 7 = 128. A number outside 1 to 24 gives 0, which
// matches no press, so only Escape opens the window then.
hvn::uint32 UEXEC2::OptionsBit() const {
    const QD_PROJECT* project = ZT_Shell().project;
    const std::int32_t number = project != nullptr ? project->BUTTON[6] : 8;
    return number >= 1 && number <= 24 ? 1u << (number - 1) : 0u;
}

void UEXEC2::OnEvent(EVENT& event, COMPONENT* sender) {
    static const hvn::uint32 ButtonEvent = EventId("ButtonEvent");
    static const hvn::uint32 Effect = EventId("OnEffect");
    static const hvn::uint32 EffectL = EventId("OnEffectL");
    static const hvn::uint32 EffectR = EventId("OnEffectR");
    if (event.Id == ButtonEvent) {
        OnOptionsButton(sender);
    } else if (event.Id == Effect) {
        ApplyEffectPreview();
    } else if (event.Id == EffectL || event.Id == EffectR) {
        StepEffect(sender, event.Id == EffectL ? -10 : 10);
    }
    // The base class gets every event, including those handled above.
    UCOMMON::OnEvent(event, sender);
}

void UEXEC2::ApplyEffectPreview() {
    if (!IsUpdating() && OptionsWindow != nullptr) {
        OptionsWindow->ApplyEffectPage();
    }
}

void UEXEC2::StepEffect(COMPONENT* sender, hvn::int32 step) {
    // The cast also turns away a null sender, so sender->Id below is read only from a real edit
    // box.
    if (!IsUpdating() && OptionsWindow != nullptr && dynamic_cast<EDITBOX*>(sender) != nullptr) {
        OptionsWindow->StepEffect(sender->Id, step);
    }
}

void UEXEC2::OnOptionsButton(COMPONENT* sender) {
    if (sender == nullptr) {
        return;
    }
    switch (sender->Id) {
    // The order matters: the page is written to the settings first, VSync is then derived from
    // them as the inverse of NoVSync, and CloseOptions saves last.
    case CloseApplyButton:
        if (OptionsWindow != nullptr) {
            OptionsWindow->ApplyBasePage();
        }
        if (ZT_SHELL_DEVICE* device = ZT_Shell().device) {
            device->VSync = device->Settings.NoVSync == 0 ? 1 : 0;
        }
        CloseOptions(true);
        break;
    case CloseButtonId: CloseOptions(false); break;
    case ExitButton: hvn::System::Exit(); break;
    case ResetButton:
        if (ZT_SHELL_DEVICE* device = ZT_Shell().device) {
            // Without a device the form's spare settings are reset, against the shell's project or
            // else the spare one. If there is no project at all nothing is reset, but the window
            // still closes.
            device->ResetSettings(true);
        } else if (QD_PROJECT* project = ZT_Shell().project != nullptr ? ZT_Shell().project : m_spareProject.get()) {
            ZT_ResetSettings(m_spareSettings, *project, true);
        }
        CloseOptions(false);
        break;
    default: break;
    }
}

void UEXEC2::OpenOptions() {
    ZT_SHELL_STATE& shell = ZT_Shell();
    DESKTOP* desktop = shell.desktop;
    // A second call while the window is open does nothing, so there is at most one current window
    // and one cursor count to take back.
    if (desktop == nullptr || OptionsWindow != nullptr) {
        return;
    }
    QD_PROJECT* project = shell.project;
    if (project == nullptr) {
        // Created on first need and kept for later openings; ResetButton falls back on it too.
        if (!m_spareProject) {
            m_spareProject = std::make_unique<QD_PROJECT>();
        }
        project = m_spareProject.get();
    }
    UCONFIG* window = ZT_CreateOptionsWindow(desktop, this, *project, EditedSettings());
    OptionsWindow = window;

    const RECT area = desktop->Rect;
    RECT rect = window->Rect;
    // Centred when it fits: a 480 wide window on a 1280 wide desktop starts at 640 - 240 = 400.
    // Otherwise it starts at 0, so its left edge stays in view.
    rect.x = rect.w < area.w ? area.w / 2 - rect.w / 2 : 0;
    rect.y = rect.h < area.h ? area.h / 2 - rect.h / 2 : 0;
    window->SetBounds(rect);
    desktop->AddForm(window);
    // A form wider or taller than the scene gets a window of its own size, out of full screen
    // (only in the running player, which has the device and the scene).
    const hvn::Point scene = shell.device != nullptr ? hvn::Scene::Size() : hvn::Point{rect.w, rect.h};
    // Without a device the scene was set to the window's own size, so this is false and
    // shell.device is never dereferenced while null.
    if (rect.w > scene.x || rect.h > scene.y) {
        if (shell.device->Settings.FullScreen != 0) {
            shell.device->Settings.FullScreen = 0;
            ApplyScreenMode(false);
        }
        hvn::Window::Resize(rect.w, rect.h);
        CenterWindow();
        desktop->SetBounds({0, 0, rect.w, rect.h});
    }
    desktop->Align(desktop->Rect);
    desktop->Realign();

    ForEachPad(&ZT_HOST::PadPauseVibration);
    if (ZT_GAME* game = ZT_CurrentGame(); game != nullptr && shell.project != nullptr) {
        game->PlaySe(shell.project->SEPAUSE.Get<QD_SOUND>(), 0, 0, 0);
    }
    // Drops a drag that was under way, so it cannot go on across the new window.
    desktop->DragSource = nullptr;
    desktop->DropTarget = nullptr;
    ShowCursor(true);
    // Cancels a countdown left from a recent close. If it ran on, Paint would restart music and
    // vibration while the window is open.
    ResumeDelay = 0;
    OptionsOpen = 1;
    PauseMusic(true);
    if (shell.device != nullptr) {
        shell.device->UpdateMenuInput();
    }
}

// Runs in full even when no window is open. Only the current pointer is dropped here; the closed
// window may live on in the desktop for a while, which the destructor allows for.
void UEXEC2::CloseOptions(bool apply) {
    ApplyScreenMode(apply);
    if (OptionsWindow != nullptr) {
        DESKTOP::CloseForm(OptionsWindow);
    }
    ShowCursor(false);
    OptionsOpen = 0;
    // Play does not resume here: music and vibration stay paused until Paint has counted this
    // down.
    ResumeDelay = ResumeFrames;
    OptionsWindow = nullptr;
    // What the window applied (Decide, Reset, the Effect page and pad type even on Cancel) is on
    // disk now, not only at the end, which a kill or a lost display never reaches.
    if (ZT_SHELL_HOST* host = ZT_Shell().host) {
        host->SaveSettings();
    }
}

ZT_PLAYER_SETTINGS& UEXEC2::EditedSettings() {
    ZT_SHELL_DEVICE* device = ZT_Shell().device;
    return device != nullptr ? device->Settings : m_spareSettings;
}

void UEXEC2::PauseMusic(bool pause) {
    ZT_GAME* game = ZT_CurrentGame();
    // When the game itself is paused its music is left alone, so closing the options does not
    // start music in a paused game.
    if (game == nullptr || game->pause.paused) {
        return;
    }
    if (pause) {
        game->PauseBgm();
    } else {
        game->ResumeBgm();
    }
}

void UEXEC2::Paint() {
    ZT_SHELL_STATE& shell = ZT_Shell();
    ZT_SHELL_DEVICE* device = shell.device;
    hvn::Graphics2D::SetRasterizerState(hvn::RasterizerState(hvn::RasterizerState::SolidCullNone));
    if (device != nullptr) {
        if (const DESKTOP* desktop = DESKTOP::Instance()) {
            device->HideKeys(desktop->TakenKeys);
        }
        const hvn::uint32 bit = OptionsBit();
        if (OptionsOpen != 0) {
            device->UpdateMenuInput();
            // The options button decides unless a chooser's list is open (it may be waiting
            // for that very button) or Quit's confirmation is asking (the pad answers that); the
            // A+B+X+Y chord resets.
            hvn::int32 press = -1;
            // Tested before the options button, so the chord wins when both arrive in the same
            // frame.
            if (OptionsWindow != nullptr && device->ResetChordHeld()) {
                press = ResetButton;
            } else if (OptionsWindow != nullptr && !shell.confirmingExit && (device->Menu.Pressed & bit) != 0 &&
                       !OptionsWindow->AnyListOpen()) {
                // The press is used up in both words. The branch that opens the window tests
                // Input.Pressed, so a bit left there could open it again.
                device->Input.Pressed &= ~bit;
                device->Menu.Pressed &= ~bit;
                press = CloseApplyButton;
            }
            if (press >= 0) {
                // A stand-alone button that carries only the id, so a pad press takes the same
                // path as a click.
                BUTTON button(nullptr, nullptr);
                button.Id = press;
                OnOptionsButton(&button);
            }
        } else if ((device->Input.Pressed & bit) != 0 || ZT_KeyDownUntaken(hvn::sys::win::VK_ESCAPE)) {
            device->Input.Pressed &= ~bit;
            device->Menu.Pressed &= ~bit;
            OpenOptions();
        }
    }

    {
        // The game draws with blend and sampler states of its own (its passes end opaque with
        // point sampling); the forms painted after it (the options window, the message box) must
        // blend their text as before, or every glyph's box fills in.
        const hvn::ScopedRenderStates2D keep(hvn::Graphics2D::GetBlendState(), hvn::RasterizerState(hvn::RasterizerState::SolidCullNone),
                                             hvn::Graphics2D::GetSamplerState(0));
        const bool rendered = ResumeDelay < 1;
        if (rendered) {
            // Asked in a statement of its own, so the gate is also consulted while the options are
            // open; inside the && below it would be skipped.
            const bool due = m_gate.Due();
            // The tick is still called while the options are open or no step is due, but with
            // false.
            GameTick(OptionsOpen == 0 && due);
        } else if (ResumeDelay-- == 1) {
            // Counts one paint down each time. Set to 30, the thirtieth paint finds 1, lowers it
            // to 0 and resumes music and vibration; the game ticks again from the paint after.
            PauseMusic(false);
            ForEachPad(&ZT_HOST::PadResumeVibration);
        }
        if (device != nullptr) {
            // Also drawn during the freeze and the countdown, so the picture stays on screen.
            // RenderGame dereferences the device without a test and relies on the check here.
            RenderGame();
        }
    }
    hvn::Graphics2D::SetRasterizerState(hvn::RasterizerState(hvn::RasterizerState::SolidCullNoneScissor));

    const hvn::int64 now = NowMicrosec();
    // Skips the first paint, which has no predecessor, and a clock that has not advanced, which
    // would mean dividing by zero below.
    if (m_lastPaintMicrosec != 0 && now > m_lastPaintMicrosec) {
        const double ms = static_cast<double>(now - m_lastPaintMicrosec) / 1e3;
        GameAddFrameTime(ms);
        // 20 ms between paints gives 100000 / 20 = 5000, that is 50.00 frames per second.
        FrameRate100 = static_cast<hvn::int32>(100000.0 / ms);
    }
    m_lastPaintMicrosec = now;
}

// Three stages in order: the screen layer, the game screen into OutputTarget, then OutputTarget
// into the form. Each is skipped when something it needs is absent.
void UEXEC2::RenderGame() {
    ZT_SHELL_STATE& shell = ZT_Shell();
    ZT_SHELL_DEVICE& device = *shell.device;
    ZT_GAME* game = ZT_CurrentGame();
    if (device.ScreenTarget && shell.host != nullptr) {
        if (game != nullptr) {
            device.TextureIsTarget = false;
            shell.host->DrawScreenLayer(*game);
        }
    }
    if (device.OutputTarget && shell.sink != nullptr) {
        shell.sink->ClearRenderTexture(*device.OutputTarget, {0.0f, 0.0f, 0.0f, 1.0f});
        // Bound for this block only, so the target is released before PresentGameScreen puts its
        // picture into the form.
        const ZT_SCOPED_TARGET target(*shell.sink, device.OutputTarget);
        DrawGameScreen(device, {0.0, 0.0, static_cast<double>(device.WindowWidth),
                                static_cast<double>(device.WindowHeight)});
    }
    if (device.OutputTarget && shell.project != nullptr) {
        const hvn::Rect client = AbsoluteRect();
        // The shape comes from the project's screen size, not from the device's window size used
        // for drawing above.
        const hvn::Rect to = ZT_LetterboxRect(client, shell.project->SCREENW, shell.project->SCREENH);
        PresentGameScreen(device, {static_cast<double>(to.x), static_cast<double>(to.y), static_cast<double>(to.w),
                                   static_cast<double>(to.h)});
    }
}

} // namespace ruk
