// Media types, samples and asynchronous results: the plain objects of the layer.
#include "sys/mf/mf.hpp"

namespace hvn::sys::mf {

// The value is stored as given. Storing None puts the attribute back to unset, since GetGUID takes
// None for never set.
HRESULT IMFMediaType::SetGUID(MFAttribute key, MFGuid value) {
    switch (key) {
    case MFAttribute::MF_MT_MAJOR_TYPE: m_major = value; return S_OK;
    case MFAttribute::MF_MT_SUBTYPE: m_subtype = value; return S_OK;
    default: return E_INVALIDARG;
    }
}

HRESULT IMFMediaType::GetGUID(MFAttribute key, MFGuid* value) const {
    if (!value) return E_POINTER;
    const MFGuid v = key == MFAttribute::MF_MT_MAJOR_TYPE ? m_major
                     : key == MFAttribute::MF_MT_SUBTYPE  ? m_subtype
                                                          : MFGuid::None;
    // None covers both a key that holds no GUID and one never set. The output stays untouched on
    // failure, so a caller may preset it and ignore the result, as
    // SourceReader::SetCurrentMediaType does.
    if (v == MFGuid::None) return E_INVALIDARG;
    *value = v;
    return S_OK;
}

HRESULT IMFMediaType::SetUINT32(MFAttribute key, uint32_t value) {
    switch (key) {
    case MFAttribute::MF_MT_AUDIO_NUM_CHANNELS: m_channels = value; return S_OK;
    case MFAttribute::MF_MT_AUDIO_SAMPLES_PER_SECOND: m_rate = value; return S_OK;
    default: return E_INVALIDARG;
    }
}

HRESULT IMFMediaType::GetUINT32(MFAttribute key, uint32_t* value) const {
    if (!value) return E_POINTER;
    const uint32_t v = key == MFAttribute::MF_MT_AUDIO_NUM_CHANNELS         ? m_channels
                       : key == MFAttribute::MF_MT_AUDIO_SAMPLES_PER_SECOND ? m_rate
                                                                            : 0;
    // Zero doubles as the unset mark: a channel count set to 0 reads back as never set, and the
    // source reader then takes it as no demand.
    if (v == 0) return E_INVALIDARG;
    *value = v;
    return S_OK;
}

HRESULT IMFAsyncResult::GetState(std::shared_ptr<void>* state) const {
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT IMFAsyncResult::GetObject(std::shared_ptr<void>* object) const {
    if (!object) return E_POINTER;
    *object = m_object;
    // A null object is still written out before the error is returned; GetState gives S_OK for a
    // null state.
    return m_object ? S_OK : E_POINTER;
}

// The result shares ownership of object and state but keeps a raw callback pointer, so the
// callback must live until it has been invoked. A null callback is accepted here and refused by
// MFInvokeCallback.
HRESULT MFCreateAsyncResult(std::shared_ptr<void> object, IMFAsyncCallback* callback, std::shared_ptr<void> state,
                            std::shared_ptr<IMFAsyncResult>* result) {
    if (!result) return E_POINTER;
    *result = std::make_shared<IMFAsyncResult>(std::move(object), callback, std::move(state));
    return S_OK;
}

HRESULT MFInvokeCallback(const std::shared_ptr<IMFAsyncResult>& result) {
    if (!result || !result->callback()) return E_POINTER;
    return result->callback()->Invoke(result);
}

HRESULT MFCreateMediaType(std::unique_ptr<IMFMediaType>* type) {
    if (!type) return E_POINTER;
    *type = std::make_unique<IMFMediaType>();
    return S_OK;
}

HRESULT IMFMediaBuffer::Lock(uint8_t** data, uint32_t* maxLength, uint32_t* currentLength) {
    if (!data) return E_POINTER;
    // Locks do not nest: a second Lock before Unlock fails and leaves the outputs alone.
    if (m_locked) return MF_E_INVALIDREQUEST;
    m_locked = true;
    *data = m_bytes.data();
    if (maxLength) *maxLength = static_cast<uint32_t>(m_bytes.size());
    if (currentLength) *currentLength = static_cast<uint32_t>(m_bytes.size());
    return S_OK;
}

HRESULT IMFMediaBuffer::Unlock() {
    if (!m_locked) return MF_E_INVALIDREQUEST;
    m_locked = false;
    return S_OK;
}

// Hands out the sample's own buffer, not a copy, so repeated calls share one lock state.
HRESULT IMFSample::ConvertToContiguousBuffer(std::shared_ptr<IMFMediaBuffer>* buffer) {
    if (!buffer) return E_POINTER;
    *buffer = m_buffer;
    return S_OK;
}

} // namespace hvn::sys::mf
