/*
 * Runs the settings, input and render target side of the shell's device. Each input step builds
 * one word of held buttons, from pads and for the game set also keys, and hands it to Step. A
 * target request is clamped to a size, charged against memory in ChargeTargets and only then made
 * by the sink. The charge is recomputed from the target slots, so a new target has to be stored in
 * its slot before the next is requested, or it drops out of the count.
 */
#include "shell/zt_shell_device.hpp"

#include <algorithm>

#include "QD/qd_memory_refusal.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_screen_size.hpp"
#include "framework/audio/audio_xaudio2.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "shell/zt_pad_poll.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_settings_reset.hpp"

namespace {
constexpr std::int32_t kMaxTargetSide = 8192;
// The screen and play targets hold the game's pictures: a 16:9 screen 4096 wide at most (36 MiB
// each), whatever size the game data asks for. The game's own sizes are not changed by this.
constexpr std::int64_t kMaxGameTargetPixels = QD_MAX_SCREEN_PIXELS;
constexpr hvn::Float4 kDeviceOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Zero and negative sides become 1, which also keeps the division in GameTargetSize off zero.
std::int32_t TargetSide(std::int32_t side) { return std::clamp(side, 1, kMaxTargetSide); }

// The mixer of the framework's audio, when it runs on one: the music plays into the same output.
hvn::sys::xaudio2::IXAudio2* FrameworkAudioEngine() {
    const hvn::HalvernEngine* engine = hvn::HalvernEngine::instance;
    const auto* audio =
        engine != nullptr ? dynamic_cast<const hvn::detail::AudioXAudio2*>(engine->getAudio()) : nullptr;
    return audio != nullptr ? audio->xaudio2() : nullptr;
}

// The input with some keys let go.
class KeysHidden final : public ZT_INPUT_SOURCE {
public:
    // Keeps references only, so it must not outlive the input or the set; UpdateInput uses it as a
    // temporary within one call.
    KeysHidden(const ZT_INPUT_SOURCE& input, const std::set<std::int32_t>& hidden) : m_input(input), m_hidden(hidden) {}
    bool KeyHeld(std::int32_t virtualKey) const override {
        return !m_hidden.contains(virtualKey) && m_input.KeyHeld(virtualKey);
    }
    bool IsForeground() const override { return m_input.IsForeground(); }
    ZT_XPAD_STATE XInputPad(std::int32_t index) const override { return m_input.XInputPad(index); }
    ZT_JOYPAD_STATE JoystickPad(std::int32_t index) const override { return m_input.JoystickPad(index); }

private:
    const ZT_INPUT_SOURCE& m_input;
    const std::set<std::int32_t>& m_hidden;
};

} // namespace

hvn::Float4 ZT_ArgbToFloat4(std::uint32_t argb) noexcept {
    // For 0xFF804000 the shifts pick 0x80, 0x40, 0x00 and 0xFF, giving about 0.502, 0.251, 0 and
    // 1.
    const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

ZT_SHELL_DEVICE::ZT_SHELL_DEVICE(QD_PROJECT& project, ZT_INPUT_SOURCE& input, ZT_RENDER_SINK& sink)
    : ScreenWidth(project.SCREENW), ScreenHeight(project.SCREENH), m_project(project), m_input(input),
      m_sink(sink) {
    m_targetRoom.Reserve(StartTargetBytes(project));
}

ZT_SHELL_DEVICE::~ZT_SHELL_DEVICE() = default;

void ZT_SHELL_DEVICE::ResetSettings(bool all) { VSync = ZT_ResetSettings(Settings, m_project, all); }

std::uint32_t ZT_SHELL_DEVICE::PollPads() const {
    // The dead zone is worked out again at each poll, so a change of AnalogSens counts from the
    // next one.
    return ZT_PollPads(m_input, Settings.Buttons, {ZT_DeadZone(Settings.AnalogSens), UseXInput != 0, UseDInput != 0});
}

void ZT_SHELL_DEVICE::UpdateInput() {
    std::uint32_t held = 0;
    // With BACKGROUND on and the window unfocused, held stays 0 but Step still runs, so buttons
    // that were down count as let go instead of sticking.
    if (!m_project.BACKGROUND || m_input.IsForeground()) {
        held = PollPads() | ZT_PollKeys(KeysHidden(m_input, m_hiddenKeys), Settings.Buttons, m_project.MOVEKEY);
    }
    Input.Step(held, m_project.FPS);
}

void ZT_SHELL_DEVICE::HideKeys(const std::unordered_set<std::uint8_t>& taken) {
    m_hiddenKeys.insert(taken.begin(), taken.end());
    // Asks m_input itself, not KeysHidden, through which a hidden key would read as released and
    // be dropped at once. A taken key that is already up leaves the set in this same call.
    std::erase_if(m_hiddenKeys, [this](std::int32_t key) { return !m_input.KeyHeld(key); });
}

void ZT_SHELL_DEVICE::UpdateMenuInput() {
    std::uint32_t held = 0;
    if (!m_project.BACKGROUND || m_input.IsForeground()) {
        held = PollPads();
    }
    Menu.Step(held, m_project.FPS);
}

std::int32_t ZT_SHELL_DEVICE::GetPressedPadButton() const {
    return ZT_GetPressedPadButton(m_input, {ZT_DeadZone(Settings.AnalogSens), UseXInput != 0, UseDInput != 0});
}

bool ZT_SHELL_DEVICE::ResetChordHeld() const {
    return ZT_ResetChordHeld(m_input, {ZT_DeadZone(Settings.AnalogSens), UseXInput != 0, UseDInput != 0});
}

std::int32_t ZT_SHELL_DEVICE::CreateDevice() {
    CreateScreenTargets();
    // A second call remakes the targets but keeps an open sound device; after a failed open it
    // tries again.
    if (!Sound) {
        Sound = ZT_SOUND_DEVICE::Open(FrameworkAudioEngine());
        SoundOff = Sound ? 0 : 1;
        if (!Sound) {
            hvn::Logger.write(hvn::LogKind::Warning, U"No sound device could be opened: the game plays without sound.");
        }
    }
    return 1;
}

void ZT_SHELL_DEVICE::CreateScreenTargets() {
    // Both slots are emptied first so the old targets are not charged beside the new ones. The
    // first new target is in its slot before the second is asked for, so the second request counts
    // it.
    ScreenTarget.reset();
    ScreenTarget2.reset();
    ScreenTarget = CreateGameTarget(ScreenWidth, ScreenHeight, SLOT::Screen);
    ScreenTarget2 = CreateGameTarget(ScreenWidth, ScreenHeight, SLOT::Screen2);
}

namespace {

struct TARGET_SIZE {
    std::int32_t width;
    std::int32_t height;
    std::int64_t Bytes() const noexcept { return std::int64_t{width} * height * 4; }
};

TARGET_SIZE GameTargetSize(std::int32_t width, std::int32_t height) {
    const std::int32_t w = TargetSide(width);
    // The width is kept and the height gives way: 8192 wide leaves 9437184 / 8192 = 1152 rows, so
    // 8192 x 4000 becomes 8192 x 1152. Narrow targets meet the 8192 side limit first.
    const auto tallest = static_cast<std::int32_t>(std::min<std::int64_t>(kMaxTargetSide, kMaxGameTargetPixels / w));
    return {w, std::clamp(height, 1, tallest)};
}

TARGET_SIZE OutputTargetSize(std::int32_t width, std::int32_t height) { return {TargetSide(width), TargetSide(height)}; }

} // namespace

std::int64_t ZT_SHELL_DEVICE::GameTargetBytes(std::int32_t width, std::int32_t height) noexcept {
    return GameTargetSize(width, height).Bytes();
}

std::int64_t ZT_SHELL_DEVICE::OutputTargetBytes(std::int32_t width, std::int32_t height) noexcept {
    return OutputTargetSize(width, height).Bytes();
}

hvn::RenderTexture ZT_SHELL_DEVICE::CreateGameTarget(std::int32_t width, std::int32_t height, SLOT slot) {
    const TARGET_SIZE size = GameTargetSize(width, height);
    return MakeTarget(size.width, size.height, slot);
}

hvn::RenderTexture ZT_SHELL_DEVICE::CreateOutputTarget(std::int32_t width, std::int32_t height, SLOT slot) {
    const TARGET_SIZE size = OutputTargetSize(width, height);
    return MakeTarget(size.width, size.height, slot);
}

hvn::RenderTexture ZT_SHELL_DEVICE::MakeTarget(std::int32_t width, std::int32_t height, SLOT slot) {
    const std::int64_t bytes = TARGET_SIZE{width, height}.Bytes();
    if (!ChargeTargets(bytes)) {
        // Counted for the notice's figure at the most its slot was refused, as a refused file is.
        QD_CountMemoryRefusal("render target", bytes, static_cast<std::uint64_t>(slot));
        if (m_refusedSizes.emplace(width, height).second) {
            ZT_LogLine(hvn::LogKind::Warning, "A render target of " + std::to_string(width) + " x " +
                                                  std::to_string(height) + " is not made: its " +
                                                  hvn::FormatMemorySize(bytes) + " would take the game's memory " +
                                                  hvn::PastTheMemoryLimit() + "; the game draws without it");
        }
        return hvn::RenderTexture(); // as a target the device cannot make
    }
    hvn::RenderTexture target = m_sink.CreateRenderTexture(width, height, kDeviceOpaqueBlack);
    // Id 0 marks a target that was not made: it gets no entry, so the bytes just charged for it
    // fall away at the next ChargeTargets.
    if (target.id() != 0) {
        m_targetBytes[target.id()] = bytes;
    }
    return target;
}

std::int64_t ZT_SHELL_DEVICE::StartTargetBytes(const QD_PROJECT& project) noexcept {
    // With 640 x 480 for both the screen and the play size this is 5 x 1228800 = 6144000 bytes.
    return 2 * GameTargetBytes(project.SCREENW, project.SCREENH) + 2 * GameTargetBytes(project.PLAYW, project.PLAYH) +
           OutputTargetBytes(project.SCREENW, project.SCREENH);
}

bool ZT_SHELL_DEVICE::ChargeTargets(std::int64_t making) {
    // Keeps the entries whose id is still in a slot; targets reset or replaced since the last call
    // drop out here, which is how their bytes are given back.
    std::map<hvn::AssetID, std::int64_t> held;
    for (const std::optional<hvn::RenderTexture>* slot : {&PlayTarget, &PlayTarget2, &ScreenTarget, &OutputTarget, &ScreenTarget2}) {
        if (const auto found = *slot ? m_targetBytes.find((*slot)->id()) : m_targetBytes.end(); found != m_targetBytes.end()) {
            held.insert(*found);
        }
    }
    m_targetBytes = std::move(held);
    std::int64_t total = making;
    for (const auto& [id, bytes] : m_targetBytes) {
        total += bytes;
    }
    bool granted = true;
    // With two held targets of 1228800 bytes and a third asked for, the total tried is 3686400; on
    // refusal the charge goes to 2457600, the held two. With making 0 there is nothing to refuse
    // and the charge just follows the slots.
    if (making <= 0 || !m_targetRoom.TryHold(m_targetsCharge, total)) {
        granted = making <= 0;
        m_targetRoom.Hold(m_targetsCharge, total - making); // the held ones, whatever the limit
    }
    // A read copy belongs to one target, so its charge ends once that target has left the slots.
    if (!m_targetBytes.contains(m_readTarget)) {
        m_readTarget = 0;
        m_readCopyCharge.reset();
    }
    return granted;
}

bool ZT_SHELL_DEVICE::HoldScreenReadCopy() {
    if (!ScreenTarget) {
        return false;
    }
    const hvn::AssetID id = ScreenTarget->id();
    if (id == m_readTarget) {
        return true;
    }
    if (id == m_readRefused) {
        return false; // asked once a target: a capture every frame must not ask every frame
    }
    const auto found = m_targetBytes.find(id);
    const std::int64_t copy = found != m_targetBytes.end() ? found->second : 0;
    hvn::LedgerCharge charge = hvn::LedgerCharge::Try(copy);
    if (!charge.ok()) {
        // Nonzero after the first refusal, so a later target's refusal updates the id without
        // another log line.
        const bool first = m_readRefused == 0;
        m_readRefused = id;
        if (first) {
            ZT_LogLine(hvn::LogKind::Warning, "A screen capture is skipped: the copy of " + hvn::FormatMemorySize(copy) +
                                                  " the screen is read through would take the game's memory " +
                                                  hvn::PastTheMemoryLimit());
        }
        return false;
    }
    m_readTarget = id;
    m_readCopyCharge = std::move(charge);
    return true;
}

void ZT_SHELL_DEVICE::DeleteTargets() {
    PlayTarget.reset();
    PlayTarget2.reset();
    ScreenTarget.reset();
    OutputTarget.reset();
    ScreenTarget2.reset();
    // TargetTexture may hold a copy of a play target, so it is dropped too. ChargeTargets comes
    // last: with the slots empty it clears the byte map and lowers the charge to 0.
    TargetTexture.reset();
    TextureIsTarget = false;
    ChargeTargets(0);
}
