#pragma once
// Copies the project's defaults over the player settings (start-up and the options' defaults).
#include <cstdint>

#include "shell/zt_player_settings.hpp"

class QD_PROJECT;

// Buttons, v-sync, full screen, language, window ratio, analog sensitivity and volumes from the
// project; display effects to their neutral values. With all, the project-held input and screen
// options go back to theirs too. Custom and VolMaster keep their values. Returns the v-sync flag
// (the project's "VSYNC").
std::int32_t ZT_ResetSettings(ZT_PLAYER_SETTINGS& settings, QD_PROJECT& project, bool all);
