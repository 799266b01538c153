/*
 * Supplies what a format inherits when it only implements decode: opening a file for it, and a
 * length limit checked once the whole sound is decoded.
 */
#include "framework/audio/iaudio_format.hpp"

#include "framework/audio/wave.hpp"
#include "framework/core/io/binary_reader.hpp"

namespace hvn {

Wave IAudioFormat::decodeFromFile(const FilePath& path) const {
    BinaryReader reader(path);
    if (!reader.isOpen()) return {};
    return decode(reader);
}

Wave IAudioFormat::decodeAtMost(IReader& reader, size_t maxFrames, bool& tooLong, size_t, size_t) const {
    tooLong = false;
    Wave wave = decode(reader);
    // Exactly maxFrames frames still pass.
    if (wave.size() > maxFrames) {
        tooLong = true;
        return {};
    }
    return wave;
}

std::optional<AudioStatedLength> IAudioFormat::statedLength(IReader&) const { return std::nullopt; }

} // namespace hvn
