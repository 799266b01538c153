#include "shell/zt_sound_device.hpp"

#include "sys/xaudio2/xaudio2.hpp"

namespace xa = hvn::sys::xaudio2;

std::unique_ptr<ZT_SOUND_DEVICE> ZT_SOUND_DEVICE::Open() {
    xa::IXAudio2* engine = nullptr;
    if (xa::FAILED(xa::XAudio2Create(&engine)) || engine == nullptr) {
        return nullptr;
    }
    xa::IXAudio2MasteringVoice* master = nullptr;
    if (xa::FAILED(engine->CreateMasteringVoice(&master, kChannels, kSampleRate)) || master == nullptr) {
        engine->Release();
        return nullptr;
    }
    return std::unique_ptr<ZT_SOUND_DEVICE>(new ZT_SOUND_DEVICE(engine, master));
}

ZT_SOUND_DEVICE::~ZT_SOUND_DEVICE() {
    m_master->DestroyVoice();
    m_engine->Release();
}
