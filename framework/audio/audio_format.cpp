/*
 * Picks a codec for a reader or a path and hands it the work. With no format named, the data's
 * header is tried before the path's extension; a named format goes straight to its codec by id.
 * Before init has run the list is empty and every lookup gives null. Lookups lend raw pointers to
 * codecs the list owns.
 */
#include "framework/audio/audio_format.hpp"

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/audio_format_mf.hpp"
#include "framework/audio/audio_format_wave.hpp"
#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/engine/subsystem_log.hpp"

namespace hvn {

CAudioFormat::~CAudioFormat() { detail::LogDestroyed(U"CAudioFormat"); }

void CAudioFormat::init() {
    detail::LogInitStarted(U"CAudioFormat");
    m_formats.push_back(std::make_unique<AudioFormat_WAVE>());
    // MP3 and AAC both start on an FF sync byte, but their tests cannot both match it: FF FB has
    // layer bits set (FB & 06 = 02) and is MP3, FF F1 has none and is AAC.
    m_formats.push_back(std::make_unique<AudioFormat_MP3>());
    m_formats.push_back(std::make_unique<AudioFormat_AAC>());
    m_formats.push_back(std::make_unique<AudioFormat_OggVorbis>());
    detail::LogInitialized(U"CAudioFormat");
}

const IAudioFormat* CAudioFormat::findByExtension(FilePathView path) const {
    if (path.empty()) return nullptr;
    const String extension = FileSystem::Extension(path);
    for (const auto& format : m_formats) {
        for (const String& candidate : format->possibleExtensions()) {
            // The comparison is exact, so a codec must spell its extensions the way
            // FileSystem::Extension returns them.
            if (candidate == extension) return format.get();
        }
    }
    return nullptr;
}

const IAudioFormat* CAudioFormat::findById(AudioFormat id) const {
    for (const auto& format : m_formats) {
        if (format->format() == id) return format.get();
    }
    return nullptr;
}

const IAudioFormat* CAudioFormat::findFormat(const IReader& reader, FilePathView path) const {
    if (!reader.isOpen() || !reader.supportsLookahead()) return nullptr;
    uint8 header[16];
    // Peeked, not read: load and decode pass this same reader to the codec without rewinding it.
    if (reader.lookahead(header, 16) != 16) return nullptr;
    for (const auto& format : m_formats) {
        if (format->isHeader(header, reader)) return format.get();
    }
    return findByExtension(path);
}

AudioFormat CAudioFormat::getAudioFormat(const IReader& reader, FilePathView path) const {
    const IAudioFormat* format = findFormat(reader, path);
    return format ? format->format() : AudioFormat::Unspecified;
}

AudioFormat CAudioFormat::getFormatFromFilePath(FilePathView path) const {
    const IAudioFormat* format = findByExtension(path);
    return format ? format->format() : AudioFormat::Unspecified;
}

Wave CAudioFormat::load(FilePathView path) const {
    BinaryReader reader(path);
    // A file that did not open gets no codec here, even with a known extension, and loads as an
    // empty Wave.
    const IAudioFormat* format = findFormat(reader, path);
    return format ? format->decode(reader) : Wave{};
}

Wave CAudioFormat::decode(IReader& reader, AudioFormat format) const {
    // The empty path leaves only the header to go by; data that no codec claims stays Unspecified
    // and gives an empty Wave.
    if (format == AudioFormat::Unspecified) format = getAudioFormat(reader, {});
    const IAudioFormat* codec = findById(format);
    return codec ? codec->decode(reader) : Wave{};
}

Wave CAudioFormat::decodeAtMost(IReader& reader, AudioFormat format, size_t maxFrames, bool& tooLong,
                                size_t spareFrames, size_t chargedWorkBytes) const {
    // Cleared first, so an empty Wave for want of a codec is not taken for a sound over maxFrames.
    tooLong = false;
    if (format == AudioFormat::Unspecified) format = getAudioFormat(reader, {});
    const IAudioFormat* codec = findById(format);
    return codec ? codec->decodeAtMost(reader, maxFrames, tooLong, spareFrames, chargedWorkBytes) : Wave{};
}

std::optional<AudioStatedLength> CAudioFormat::statedLength(IReader& reader, AudioFormat format) const {
    if (format == AudioFormat::Unspecified) format = getAudioFormat(reader, {});
    const IAudioFormat* codec = findById(format);
    // An empty optional from the codec is passed on as it is: no length could be told ahead of
    // decoding.
    if (codec) return codec->statedLength(reader);
    // Nothing claims it: nothing decodes it, which its refusal says.
    return AudioStatedLength{0, 0, 0, U"not a sound format that is played (WAVE, Ogg Vorbis, MP3 or AAC)"};
}

bool CAudioFormat::encodeWAVE(IWriter& writer, const Wave& wave, WAVESampleFormat sampleFormat) const {
    // The cast reaches the encode that takes a sample format; a null lookup stays null through it
    // and returns false.
    const auto* codec = dynamic_cast<const AudioFormat_WAVE*>(findById(AudioFormat::WAVE));
    return codec && codec->encode(wave, writer, sampleFormat);
}

bool CAudioFormat::encodeOggVorbis(IWriter& writer, const Wave& wave, int32 quality) const {
    const auto* codec = dynamic_cast<const AudioFormat_OggVorbis*>(findById(AudioFormat::OggVorbis));
    return codec && codec->encode(wave, writer, quality);
}

} // namespace hvn
