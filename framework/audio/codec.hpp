#pragma once
// hvn::CCodec: MP3 and AAC decoding through the media layer (sys/mf), for the registry's MP3
// and AAC codecs.
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/codec.hpp"

namespace hvn {

class CCodec final : public IHalvernCodec {
public:
    ~CCodec() override;
    // Starts the media layer; EngineError "MFStartup() failed" when it refuses.
    void init() override;
    Wave decode(IReader& reader) override;
    Wave decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong) override;

    bool available() const noexcept { return m_available; }

private:
    detail::SubsystemLog m_log{U"CCodec"};
    bool m_available = false;
};

} // namespace hvn
