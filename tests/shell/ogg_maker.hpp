#pragma once
// Ogg Vorbis files made at test time with the framework's encoder, and their whole decode with
// libvorbisfile read straight through: the reference a streamed play is compared with.
#include <cstdint>
#include <string>
#include <vector>

namespace bgm_test {

using Bytes = std::vector<std::uint8_t>;

// `frames` frames of a stereo sweep with noise at `rate`, so that no two stretches sound alike;
// `seed` varies the noise. Each comment is "KEY=value" text.
Bytes MakeOgg(std::uint32_t frames, long rate, const std::vector<std::string>& comments, std::uint32_t seed = 1);

// Interleaved 16-bit samples of the whole stream, decoded from first to last without seeking.
std::vector<std::int16_t> DecodeOgg(const Bytes& file);

// The stream's length in sample frames, as its last granule position states it.
std::int64_t OggFrames(const Bytes& file);

void WriteFile(const std::string& path, const Bytes& bytes);

} // namespace bgm_test
