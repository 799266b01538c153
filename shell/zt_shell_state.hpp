#pragma once
// The player's process-wide state that Main sets up and the shell's other parts read: the project,
// the device record, the game host, the desktop and the play form, the monitor size, the frame
// time, the handheld flag and whether the exit confirmation shows. Application thread only.
#include <cstdint>
#include <optional>

#include "shell/zt_screen_mode.hpp"

class QD_PROJECT;
class ZT_SHELL_DEVICE;
class ZT_SHELL_HOST;
class ZT_RENDER_SINK;
namespace ruk {
class DESKTOP;
class UEXEC2;
} // namespace ruk

struct ZT_SHELL_STATE {
    QD_PROJECT* project = nullptr;
    ZT_SHELL_DEVICE* device = nullptr;
    ZT_SHELL_HOST* host = nullptr;
    ZT_RENDER_SINK* sink = nullptr;
    ruk::DESKTOP* desktop = nullptr;
    ruk::UEXEC2* playForm = nullptr;
    std::int32_t monitorWidth = 0;
    std::int32_t monitorHeight = 0;
    std::int32_t uiScalePercent = 100;
    double uiScaleRatio = 1.0;
    double frameTimeMs = 1000.0 / 60.0;
    bool handheld = false; // set by the Steam wrapper on a handheld
    bool confirmingExit = false; // Main's exit confirmation is showing (its frames run the forms)
    std::optional<ZT_SCREEN_MODE> appliedMode; // what ApplyScreenMode last made; none before
};

ZT_SHELL_STATE& ZT_Shell() noexcept;
