#pragma once
// A sound device that takes no buffer, as one out of voices or memory.
#include <cstdint>

#include "sys/dsound/dsound.hpp"

class RefusingSoundDevice final : public hvn::sys::dsound::IDirectSound8 {
public:
    std::uint32_t AddRef() override { return ++m_references; }
    std::uint32_t Release() override { return --m_references; }
    hvn::sys::dsound::HRESULT SetCooperativeLevel(void*, std::uint32_t) override { return hvn::sys::dsound::DS_OK; }
    hvn::sys::dsound::HRESULT CreateSoundBuffer(const hvn::sys::dsound::DSBUFFERDESC*,
                                                hvn::sys::dsound::IDirectSoundBuffer**, void*) override {
        return hvn::sys::dsound::DSERR_OUTOFMEMORY;
    }

private:
    std::uint32_t m_references = 1;
};
