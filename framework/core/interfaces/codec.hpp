#pragma once
// Codecs: engine holder slot 18. Decodes MP3 and AAC through the media layer.

#include <cstddef>

namespace hvn {

using std::size_t;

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
    // As decode, but a stream of more than maxFrames frames stops there: an empty Wave with
    // tooLong set, having held no more than maxFrames and one decoded buffer.
    virtual Wave decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong) = 0;
};

} // namespace hvn
