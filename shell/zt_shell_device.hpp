#pragma once
// ZT_SHELL_DEVICE: the shell's one device record. On top of what the runtime reads (ZT_DEVICE:
// blend kind, sampler, current texture, batch) it holds the player settings, the input words of
// the game and the menus, the five screen targets, the curved-screen grid and the sound device.
//
// Input comes through a ZT_INPUT_SOURCE and drawing goes through a ZT_RENDER_SINK, both owned by
// the caller and outliving the record. Application thread only.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "QD/runtime/zt_device.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/math/mesh2d.hpp"
#include "shell/zt_capture.hpp"
#include "shell/zt_input_words.hpp"
#include "shell/zt_pad_state.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_render_sink.hpp"
#include "shell/zt_reserved_room.hpp"
#include "shell/zt_sound_device.hpp"

class QD_PROJECT;

inline constexpr std::int32_t ZT_GRID_SIDE = 33;
inline constexpr std::int32_t ZT_GRID_VERTICES = ZT_GRID_SIDE * ZT_GRID_SIDE;

// Blend kinds beyond ZT_BLEND (ZT_BLEND_SUBTRACT is the fourth); any other value acts as opaque.
inline constexpr std::int32_t ZT_BLEND_KIND_COUNT = 4;

class ZT_SHELL_DEVICE final : public ZT_DEVICE {
public:
    ZT_SHELL_DEVICE(QD_PROJECT& project, ZT_INPUT_SOURCE& input, ZT_RENDER_SINK& sink);
    ~ZT_SHELL_DEVICE() override;

    // --- Settings
    // The project's defaults over the settings (see ZT_ResetSettings); also sets VSync.
    void ResetSettings(bool all);

    ZT_PLAYER_SETTINGS Settings;
    std::int32_t VSync = 1; // 1 while NoVSync is 0; the frame pass clears it off 60 fps
    // Start-up options, not saved.
    std::uint8_t UseDInput = 1;
    std::uint8_t UseXInput = 1;
    std::uint8_t DispVer = 0;
    hvn::String VersionText = U"Ver 0.0.0";
    hvn::String GameVersionText = U"Ver 0.0.0";

    // --- Input
    // The button word of all pads.
    std::uint32_t PollPads() const;
    // The game set: pads and keys, unless the window is in the background with BACKGROUND on.
    // Hidden keys are left out.
    void UpdateInput();
    // Hides the keys the toolkit took this frame (a message box's Enter and Escape, a pressed
    // button's Space) from the game set until each is released: the game's buttons, the options
    // button among them, must not act on a key that answered a dialog. Once a frame, after the
    // desktop's step.
    void HideKeys(const std::unordered_set<std::uint8_t>& taken);
    // The menu set: pads only, same foreground rule.
    void UpdateMenuInput();
    // The pad control code held now (key configuration), 0 none.
    std::int32_t GetPressedPadButton() const;
    // The options window's Reset chord on any pad (see ZT_ResetChordHeld).
    bool ResetChordHeld() const;

    ZT_INPUT_WORDS Input;
    ZT_INPUT_WORDS Menu;

    // --- Screen
    // Makes the two screen targets and opens the sound device; sound off when none opens, and the
    // log says so. Always 1.
    std::int32_t CreateDevice();
    // Remakes ScreenTarget and ScreenTarget2 at the screen target size.
    void CreateScreenTargets();
    // The slot a target is made for: a refused target is counted once a slot for the memory notice.
    enum class SLOT : std::uint8_t { Screen, Screen2, Play, Play2, Output };
    // A new render target of that size (1 to 8192 a side), cleared to opaque black. Past the room
    // reserved for the targets the ledger is asked like any holder: refused, the target is empty,
    // as one the graphics device cannot make, and the game draws on (named once a size).
    hvn::RenderTexture CreateOutputTarget(std::int32_t width, std::int32_t height, SLOT slot = SLOT::Output);
    // A screen or play target: as CreateOutputTarget, its height lowered to keep it within
    // 4096 x 2304 pixels.
    hvn::RenderTexture CreateGameTarget(std::int32_t width, std::int32_t height, SLOT slot = SLOT::Play);
    // Drops all five targets (shutdown).
    void DeleteTargets();
    // What a game target (as CreateGameTarget makes it) or an output target of that size holds: 4
    // bytes a pixel, which the software GL driver keeps in the process.
    static std::int64_t GameTargetBytes(std::int32_t width, std::int32_t height) noexcept;
    static std::int64_t OutputTargetBytes(std::int32_t width, std::int32_t height) noexcept;
    // What the targets a game starts with hold (two screen targets, two play targets and an
    // output target of the screen's size): reserved as the device is made, before the game's
    // pictures and sounds, and kept for the targets while the device lives.
    static std::int64_t StartTargetBytes(const QD_PROJECT& project) noexcept;
    // The copy a capture reads the screen target through, kept with the target once made: held
    // before the first capture of each screen target. False when the ledger refuses it (logged the
    // first time, and not asked again for that target).
    bool HoldScreenReadCopy();

    // What the device draws through and reads its pads and keys from.
    ZT_RENDER_SINK& Sink() noexcept { return m_sink; }
    const ZT_INPUT_SOURCE& InputSource() const noexcept { return m_input; }

    std::int32_t ScreenW() const override { return ScreenWidth; }
    std::int32_t ScreenH() const override { return ScreenHeight; }
    bool UseScreenTexture(std::int32_t which) override;
    void SetBlendMode(std::int32_t kind) override;
    void SetSamplerState(std::int32_t filterKind, std::int32_t address) override;
    // Kind 0 strip, 1 list, 2 lines; the first vertex's add colour applies to the whole call.
    // Textured: one mesh (lines draw nothing). Untextured: quads one by one in the first
    // vertex's colour, alpha 0 skipped, and lines of thickness 1. Only whole quads of the
    // vertices the call carries are drawn.
    void DrawPrimitives(std::int32_t kind, std::int32_t count, const ZT_VERTEX* vertices) override;
    void DrawSegments(std::int32_t count, const ZT_VERTEX* pairs) override;
    // The colour-shift pass: the grid textured with the target texture, shifted by the offset,
    // under the multiply and add colours. Only while a target texture is current.
    void DrawScreenTinted(const hvn::Float4& mul, const hvn::Float4& add, double offsetX, double offsetY);
    // The shaded rim of the curved screen around the grid's border.
    void DrawCurvedScreen(double centerX, double centerY);
    // The scan lines of ScanlineE at ScanlineN percent; moves rect.y by the flicker phase.
    void DrawScanlines(hvn::Rect& rect);

    std::optional<hvn::RenderTexture> PlayTarget;
    std::optional<hvn::RenderTexture> PlayTarget2;
    std::optional<hvn::RenderTexture> ScreenTarget;
    std::optional<hvn::RenderTexture> OutputTarget;
    std::optional<hvn::RenderTexture> ScreenTarget2;

    // The current texture is this render target rather than the runtime's image (ZT_DEVICE::texture).
    bool TextureIsTarget = false;
    std::optional<hvn::RenderTexture> TargetTexture;

    std::array<ZT_VERTEX, ZT_GRID_VERTICES> Grid{}; // the curved game screen, row-major

    std::int32_t WindowWidth = 640;
    std::int32_t WindowHeight = 480;
    std::int32_t ScreenOverrideWidth = 0; // 0 x 0: none
    std::int32_t ScreenOverrideHeight = 0;
    std::int32_t ScreenWidth;  // SCREENW
    std::int32_t ScreenHeight; // SCREENH

    std::unique_ptr<ZT_SOUND_DEVICE> Sound;
    std::uint8_t SoundOff = 1;
    std::uint8_t Quit = 0;      // ends the main loop at the next check, no confirmation
    std::int32_t FrameSkip = 0; // frames whose System::Update is skipped

    // A screen capture wanted at the end of this frame, with its parameters.
    std::uint8_t CaptureRequest = 0;
    ZT_CAPTURE_PARAMS Capture;

private:
    // Untextured quads and the lines of both primitive paths.
    void DrawQuads(std::int32_t kind, std::int32_t count, const ZT_VERTEX* vertices);
    void DrawLines(std::int32_t count, const ZT_VERTEX* pairs);
    void DrawScanline(const hvn::Rect& rect, double y, float alpha);
    // The one mesh every mesh draw fills, emptied: its arrays keep their capacity across calls, so
    // steady frames allocate nothing (the sink copies what it draws).
    hvn::Mesh2D& ReusedMesh() {
        m_mesh.vertices.clear();
        m_mesh.indices.clear();
        return m_mesh;
    }

    // Charges the targets the slots hold and `making` bytes about to be made, within the room
    // reserved for them (the game's fixed holdings, checked against the limit before the game
    // starts) and past it as the ledger allows: false when it refuses `making`, the held ones
    // charged still.
    bool ChargeTargets(std::int64_t making);
    hvn::RenderTexture MakeTarget(std::int32_t width, std::int32_t height, SLOT slot);

    QD_PROJECT& m_project;
    ZT_INPUT_SOURCE& m_input;
    ZT_RENDER_SINK& m_sink;
    std::set<std::int32_t> m_hiddenKeys; // see HideKeys
    hvn::Mesh2D m_mesh;                        // see ReusedMesh
    std::optional<hvn::Texture> m_nullTexture; // what an undecoded image draws with, made once
    std::map<hvn::AssetID, std::int64_t> m_targetBytes; // each target made, while a slot holds it
    ZT_RESERVED_ROOM m_targetRoom;
    hvn::LedgerCharge m_targetsCharge;
    hvn::AssetID m_readTarget = 0; // the screen target whose read-back copy is held
    hvn::LedgerCharge m_readCopyCharge;
    hvn::AssetID m_readRefused = 0; // the screen target whose copy the ledger refused
    std::set<std::pair<std::int32_t, std::int32_t>> m_refusedSizes; // of targets refused, each named once
    std::int32_t m_scanPhaseA = 0; // 0 or 1
    std::int32_t m_scanPhaseB = 0; // 0 or 2
};

// An ARGB word as four floats r, g, b, a (each byte / 255).
hvn::Float4 ZT_ArgbToFloat4(std::uint32_t argb) noexcept;
