#pragma once
// The keys the shell acts on outside the forms, Escape (the options window) and Enter (full
// screen): read after the desktop's step, so that a key a dialog of the toolkit answered with in
// this frame does not act a second time. Application thread only.
#include <cstdint>

struct ZT_PLAYER_SETTINGS;

namespace ruk {
class UEXEC2;
}

// The keyboard key (virtual-key code) went down in this frame and no dialog took it.
bool ZT_KeyDownUntaken(std::uint8_t code);

// Enter toggles FullScreen unless the options window is open; true when it did (the caller
// applies the screen mode).
bool ZT_ToggleFullScreenOnEnter(ZT_PLAYER_SETTINGS& settings, const ruk::UEXEC2* playForm);
