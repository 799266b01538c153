// Arbitrary bytes through the Ogg Vorbis decoder as the player decodes a sound effect: its length
// read ahead within the read-ahead bound, then at most
// the effect's decoded bytes, within the player's limits (fuzz_player_limits.hpp), all the decode
// holds counted, what libvorbis allocates for the headers included. An empty Wave or a consistent
// one; none where the length read ahead was found past what the packets decode.
//
// The first byte picks what the rest is. Even: an Ogg file whose page checksums are set right
// first, so that changed bytes reach the headers and the audio instead of failing the page check.
// Odd: the bytes as they are.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "QD/runtime/zt_sound.hpp"
#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/vorbis_setup_cost.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/byte_array.hpp"
#include "fuzz_player_limits.hpp"
#include "tests/support/ogg_pages.hpp"

// The most the headers of a file whose length is read ahead may cost libvorbis.
constexpr std::size_t kReadAheadSetupBytes = std::size_t{4} << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hvn::AudioFormat_OggVorbis codec;
    constexpr std::size_t kMaxFrames = ZT_MAX_SE_BYTES / sizeof(hvn::WaveSample);
    if (size == 0) return 0;
    std::vector<std::uint8_t> file(data + 1, data + size);
    if ((data[0] & 1) == 0) hvn::test::SetPageChecksums(file);
    // The headers' set-up, the frames (three times over while the Wave grows), and the pages read
    // by the check and by the decoder.
    const std::size_t bound = hvn::kMaxVorbisSetupBytes + 3 * ZT_MAX_SE_BYTES + 4 * size + (std::size_t{8} << 20);
    // The length read ahead, as the player's workers read it side by side before any charge: what
    // libvorbis unpacks for it stays within the read-ahead bound, with the pages the check reads.
    std::optional<hvn::AudioStatedLength> stated;
    fuzz_player::WithPlayerLimits(kReadAheadSetupBytes + 4 * size + (std::size_t{8} << 20), [&] {
        hvn::ReaderView reader(file.data(), file.size());
        stated = codec.statedLength(reader);
        if (reader.getPos() != 0) std::abort(); // left where it was
    });
    if (stated && stated->workBytes > kReadAheadSetupBytes) std::abort();
    // A length the packets cannot hold is damage known before any charge: nothing to charge.
    const bool damaged = stated && !stated->damage.empty();
    if (damaged && (stated->frames != 0 || stated->workBytes != 0)) std::abort();
    fuzz_player::WithPlayerLimits(bound, [&] {
        hvn::ReaderView reader(file.data(), file.size());
        bool tooLong = false;
        const hvn::Wave wave = codec.decodeAtMost(reader, kMaxFrames, tooLong);
        if (wave.size() > kMaxFrames || (!wave.empty() && wave.samplingRate() == 0)) std::abort();
        if (damaged && !wave.empty()) std::abort(); // the decode agrees
        // A length stated is the length decoded: the charge taken from it holds the samples.
        if (stated && !wave.empty() && (wave.size() != stated->frames || wave.samplingRate() != stated->samplingRate)) {
            std::abort();
        }
        for (const hvn::WaveSample& s : wave) {
            if (!(s.left >= -1.0f && s.left <= 1.0f && s.right >= -1.0f && s.right <= 1.0f)) std::abort();
        }
    });
    return 0;
}
