#pragma once
// Codecs: engine holder slot 18. Decodes MP3 and AAC through the media layer.

namespace hvn {

class IReader;
class Wave;

class IHalvernCodec {
public:
    virtual ~IHalvernCodec() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // The whole stream from the reader's current position, as stereo frames at the stream's
    // rate; an empty Wave when it cannot be decoded. Blocks until done. Never throws.
    virtual Wave decode(IReader& reader) = 0;
};

} // namespace hvn
