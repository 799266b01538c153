#pragma once
// File dialogs that open a sound.
#include "framework/audio/audio.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/api/dialog.hpp"

namespace hvn::Dialog {

// The chosen file decoded; an empty wave when nothing was chosen (or it does not decode).
Wave OpenWave(const String& defaultPath = {}, const String& title = {});
// The chosen file as a sound; the null sound when nothing was chosen.
Audio OpenAudio(const String& defaultPath = {}, const String& title = {});

} // namespace hvn::Dialog
