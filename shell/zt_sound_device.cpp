/*
 * Opens the output that music plays on, either on a borrowed engine or on one made here with its
 * own mastering voice. Both ways end in OpenDirectSound, and a null m_master marks the borrowed
 * engine for the destructor.
 */
#include "shell/zt_sound_device.hpp"

#include "framework/audio/audio_library_messages.hpp"
#include "sys/dsound/dsound.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace ds = hvn::sys::dsound;
namespace xa = hvn::sys::xaudio2;

std::unique_ptr<ZT_SOUND_DEVICE> ZT_SOUND_DEVICE::Open(xa::IXAudio2* shared) {
    // A rate of 0 means the shared engine has no output, so an engine of our own is tried.
    if (shared == nullptr || shared->OutputSampleRate() == 0) {
        return Open();
    }
    std::unique_ptr<ZT_SOUND_DEVICE> device(new ZT_SOUND_DEVICE(shared, nullptr));
    if (!device->OpenDirectSound()) {
        return nullptr;
    }
    return device;
}

std::unique_ptr<ZT_SOUND_DEVICE> ZT_SOUND_DEVICE::Open() {
    hvn::detail::RouteAudioLibraryMessages();
    xa::IXAudio2* engine = nullptr;
    if (xa::FAILED(xa::XAudio2Create(&engine)) || engine == nullptr) {
        return nullptr;
    }
    xa::IXAudio2MasteringVoice* master = nullptr;
    if (xa::FAILED(engine->CreateMasteringVoice(&master, kChannels, kSampleRate)) || master == nullptr) {
        // No device object exists yet, so the engine is released by hand; from the constructor on,
        // the destructor does it on failure too.
        engine->Release();
        return nullptr;
    }
    std::unique_ptr<ZT_SOUND_DEVICE> device(new ZT_SOUND_DEVICE(engine, master));
    if (!device->OpenDirectSound()) {
        return nullptr;
    }
    return device;
}

// The device, exclusive, and its primary buffer set to 16-bit stereo at the engine's rate.
bool ZT_SOUND_DEVICE::OpenDirectSound() {
    if (ds::FAILED(ds::DirectSoundCreate8(m_engine, &m_sound))) {
        return false;
    }
    m_sound->SetCooperativeLevel(nullptr, ds::DSSCL_EXCLUSIVE);
    ds::DSBUFFERDESC desc;
    desc.dwFlags = ds::DSBCAPS_PRIMARYBUFFER;
    ds::IDirectSoundBuffer* primary = nullptr;
    if (ds::FAILED(m_sound->CreateSoundBuffer(&desc, &primary, nullptr))) {
        return false;
    }
    // At 44,100 Hz a stereo frame takes 2 * 2 = 4 bytes, which makes 176,400 bytes a second.
    const ds::WAVEFORMATEX format{ds::WAVE_FORMAT_PCM, kChannels, kSampleRate, kSampleRate * kChannels * 2,
                                  kChannels * 2, 16, 0};
    primary->SetFormat(&format);
    primary->Release();
    return true;
}

ZT_SOUND_DEVICE::~ZT_SOUND_DEVICE() {
    // The sound device was created over the engine, so it goes first, then the voice, and the
    // engine last.
    if (m_sound) m_sound->Release();
    if (m_master == nullptr) {
        return; // the shared engine goes with its owner
    }
    m_master->DestroyVoice();
    m_engine->Release();
}
