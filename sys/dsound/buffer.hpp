#pragma once
// The device's buffer kinds (internal).
#include "sys/dsound/dsound.hpp"

namespace hvn::sys::dsound {

// Hundredths of a decibel as a linear gain; DSBVOLUME_MIN and below are silence.
float GainOf(int32_t hundredthsOfDecibel) noexcept;

// A streaming buffer on a new source voice of `engine`; holds a reference to `device`.
HRESULT CreateSecondaryBuffer(IDirectSound8& device, xaudio2::IXAudio2& engine, const DSBUFFERDESC& desc,
                              IDirectSoundBuffer** buffer);
// The primary buffer: records its format and settings; the mixer's output plays regardless.
HRESULT CreatePrimaryBuffer(IDirectSound8& device, IDirectSoundBuffer** buffer);

} // namespace hvn::sys::dsound
