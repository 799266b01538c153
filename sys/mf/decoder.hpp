#pragma once
// The decoders behind the source reader: each opens on a byte source, reports the format of its
// first decoded frame and then hands out blocks of interleaved 32-bit floats.
#include <memory>
#include <vector>

#include "sys/mf/byte_source.hpp"
#include "sys/mf/mf.hpp"

namespace hvn::sys::mf {

class AudioDecoder {
public:
    enum class Result { Samples, End, FormatChanged };

    virtual ~AudioDecoder() = default;
    // The next block, replacing out's contents. Damaged data ends the stream.
    virtual Result next(std::vector<float>& out) = 0;

    MFGuid subtype = MFGuid::None;
    uint32_t channels = 0;
    uint32_t samplingRate = 0;
};

// Each gives null when the data does not open as its kind. The source must outlive the decoder.
std::unique_ptr<AudioDecoder> OpenMpegDecoder(ByteSource& source);
std::unique_ptr<AudioDecoder> OpenAdtsDecoder(ByteSource& source);
// Also null, with tooLong set, when the file's track states more than maxFrames frames.
std::unique_ptr<AudioDecoder> OpenMp4AacDecoder(ByteSource& source, uint64_t maxFrames, bool& tooLong);

// Library set-up done once per process, before the first decoder opens.
bool InitDecoderLibraries();

} // namespace hvn::sys::mf
