#pragma once
// ruk::UEXEC2: the play form. Its per-frame paint runs the game's frame tick, draws the
// full-screen layer and the game screen into the device's targets and presents them letterboxed
// into the form. The options button (or Escape) opens the options window and freezes the game;
// closing it saves the settings when they changed and resumes play 30 frames later. Application
// thread only.
#include <memory>

#include "framework/core/values/rect.hpp"
#include "shell/zt_common_form.hpp"
#include "shell/zt_frame_pacer.hpp"
#include "shell/zt_player_settings.hpp"

class QD_PROJECT;

namespace ruk {

class UCONFIG;

class UEXEC2 : public UCOMMON {
public:
    // The options window's buttons, by id.
    static constexpr hvn::int32 CloseApplyButton = 0;
    static constexpr hvn::int32 CloseButtonId = 1;
    static constexpr hvn::int32 ExitButton = 2;
    static constexpr hvn::int32 ResetButton = 3;
    static constexpr hvn::int32 ResumeFrames = 30;

    // fps: the project's frame rate (the game steps at it inside the paced frames).
    UEXEC2(COMPONENT* owner, COMPONENT* parent, hvn::int32 fps);
    ~UEXEC2() override;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    void Paint() override;

    void OnOptionsButton(COMPONENT* sender);
    // The options window's Effect page into the settings at once; nothing while this form is
    // updating.
    void ApplyEffectPreview();
    // "<" (-10) or ">" (+10) of an effect spinner, then the preview; nothing while this form is
    // updating or when the sender is not an edit box.
    void StepEffect(COMPONENT* sender, hvn::int32 step);
    void OpenOptions();
    void CloseOptions(bool apply);
    void PauseMusic(bool pause);
    // The settings the options window edits: the device record's, or the form's own without one.
    ZT_PLAYER_SETTINGS& EditedSettings();

    UCONFIG* OptionsWindow = nullptr;
    hvn::uint8 OptionsOpen = 0;
    hvn::int32 ResumeDelay = 0;
    // Frames per second x 100 of the last frame.
    hvn::int32 FrameRate100 = 0;

private:
    // The options button's bit in the button word (project BUTTON06, 1-based 1..24).
    hvn::uint32 OptionsBit() const;
    void RenderGame();

    ZT_STEP_GATE m_gate;
    // What the options window edits when the form runs without a project or a device record.
    std::unique_ptr<QD_PROJECT> m_spareProject;
    ZT_PLAYER_SETTINGS m_spareSettings;
    hvn::int64 m_lastPaintMicrosec = 0; // the toolkit clock's, at the last paint
};

// The largest width:height rectangle that fits the client rectangle, centred in it.
hvn::Rect ZT_LetterboxRect(const hvn::Rect& client, hvn::int32 width, hvn::int32 height) noexcept;

} // namespace ruk
