// fuzz_audio_seeds <corpus folder>: writes short valid audio files, so the runs start past the
// headers: Ogg Vorbis files from our encoder, a chain of two, and written bit by bit, codebooks
// near their bound and a chain whose second link has large ones, into <folder>/fuzz_audio_ogg and
// fuzz_bgm_music (with loop comments there too), headers past what a length is read ahead of,
// lengths past and within what the packets decode and more packets than a length holds, short
// blocks stating their length and twice it, a codebook of no used entries and a chain of 8 and
// 48 kHz (into fuzz_audio_ogg, fuzz_bgm_music and fuzz_wave_se), WAVE files of each sample format
// written, of the tags and extensible subformats read (G.711, 32-bit integer, double, float,
// 24-bit) and of those named and not played (ADPCM, 6 channels, RF64), and two Ogg Vorbis effects
// into fuzz_wave_se, MP3 files from LAME (when installed; one behind an ID3v2 tag) and the ADTS test
// fixture into fuzz_audio_mp3, the M4A test fixture and crafted tracks of one-byte samples (at
// and past the most a sound effect's list may hold) into fuzz_audio_m4a and fuzz_mp4_demuxer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>

#include "QD/runtime/zt_sound.hpp"
#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/audio_format_wave.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "fuzz/source_root.hpp"
#include "sys/mf/mp4_demuxer.hpp"
#include "tests/support/mp4_craft.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/vorbis_craft.hpp"

namespace fs = std::filesystem;

namespace {

hvn::Wave Tones(hvn::uint32 frames, hvn::uint32 rate) {
    hvn::Wave wave(frames, hvn::Arg::samplingRate = rate);
    for (hvn::uint32 i = 0; i < frames; ++i) wave[i] = {std::sin(i * 0.1f) * 0.5f, std::sin(i * 0.03f) * 0.3f};
    return wave;
}

void WriteBytes(const fs::path& path, const hvn::ByteArray& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An Ogg file for the targets that read the first byte as a choice: 0 is a file whose page
// checksums the target sets, so that changed header bytes reach libvorbis.
void WriteOggSeed(const fs::path& path, const hvn::test::OggBytes& file) {
    std::ofstream out(path, std::ios::binary);
    out.put(0).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

hvn::test::OggBytes Encoded(const hvn::Wave& wave, hvn::int32 quality, hvn::int32 serial) {
    hvn::MemoryWriter writer;
    if (!hvn::AudioFormat_OggVorbis().encode(wave, writer, quality, serial, {})) std::exit(1);
    const hvn::ByteArray bytes = writer.takeByteArray();
    const auto* begin = static_cast<const hvn::uint8*>(bytes.data());
    return {begin, begin + bytes.size()};
}

hvn::test::OggBytes Encoded(hvn::uint32 frames, hvn::uint32 rate, hvn::int32 serial) {
    return Encoded(Tones(frames, rate), 10, serial);
}

// The file with its last page stating `frames`.
hvn::test::OggBytes Stating(hvn::test::OggBytes file, hvn::int64 frames) {
    hvn::test::ForEachOggPage(file, [frames](const hvn::test::OggPageBytes& page) {
        if ((page.header[5] & 0x04) == 0) return false;
        std::memcpy(page.header + 6, &frames, 8);
        page.setChecksum();
        return true;
    });
    return file;
}

// A WAVE file of any format tag: `extension` follows the first 16 bytes of "fmt ".
std::string WaveOf(hvn::uint16 tag, hvn::uint16 channels, hvn::uint16 bits, const std::string& extension,
                   const std::string& data, const char* riff = "RIFF") {
    std::string out;
    const auto put = [&out](hvn::uint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    const hvn::uint32 rate = 22050;
    out += riff;
    put(static_cast<hvn::uint32>(4 + 8 + 16 + extension.size() + 8 + data.size()), 4);
    out += "WAVEfmt ";
    put(static_cast<hvn::uint32>(16 + extension.size()), 4);
    put(tag, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(static_cast<hvn::uint32>(channels * bits / 8), 2);
    put(bits, 2);
    out += extension;
    out += "data";
    put(static_cast<hvn::uint32>(data.size()), 4);
    return out + data;
}

// WAVE_FORMAT_EXTENSIBLE's 22 bytes as ffmpeg writes them: valid bits, front left and right, and
// the subformat GUID of `tag`.
std::string Extensible(hvn::uint16 bits, hvn::uint16 tag) {
    const char guid[] = "\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    std::string out{'\x16', '\0', static_cast<char>(bits), static_cast<char>(bits >> 8), '\3', '\0', '\0', '\0',
                    static_cast<char>(tag), static_cast<char>(tag >> 8), '\0', '\0'};
    return out + std::string(guid, sizeof guid - 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_audio_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    const fs::path ogg = root / "fuzz_audio_ogg", mp3 = root / "fuzz_audio_mp3", m4a = root / "fuzz_audio_m4a",
                   mp4 = root / "fuzz_mp4_demuxer", bgm = root / "fuzz_bgm_music", wave = root / "fuzz_wave_se";
    for (const fs::path& dir : {ogg, mp3, m4a, mp4, bgm, wave}) fs::create_directories(dir);
    const hvn::uint32 lengths[] = {300, 5000};
    for (int i = 0; i < 2; ++i) WriteOggSeed(ogg / ("seed" + std::to_string(i) + ".ogg"), Encoded(lengths[i], 22050, i + 1));
    // The cost of a file's headers is spent inside libvorbis, which coverage does not see: seeds
    // small enough that most changes land in a codebook or at the start of a link.
    using hvn::test::CraftedBook;
    const hvn::test::OggBytes shaped[] = {
        hvn::test::Chain({Encoded(300, 22050, 1), Encoded(300, 44100, 2)}),
        hvn::test::CraftedVorbis({.books = {{2, 1}, {65536, 1}, {4096, 2}}, .audioPackets = 16}),
        hvn::test::Chain({hvn::test::CraftedVorbis({.audioPackets = 8}),
                          hvn::test::CraftedVorbis({.serial = 2, .books = std::vector<CraftedBook>(8, {4096, 1}), .audioPackets = 8}),
                          hvn::test::CraftedVorbis({.serial = 3, .audioPackets = 8})}),
    };
    const char* const shapedNames[] = {"chain", "books", "chain_books"};
    for (std::size_t i = 0; i < std::size(shaped); ++i) {
        for (const fs::path& dir : {ogg, bgm}) WriteOggSeed(dir / (std::string(shapedNames[i]) + ".ogg"), shaped[i]);
    }
    // Headers past what a length is read ahead of (4 MiB): a codebook nothing refers to, of 8 MB
    // once unpacked in 130 KB. Its length is not read ahead; it decodes in its turn. Sound effects
    // too, as the runtime makes them: an encoded one and this one.
    const hvn::test::OggBytes costly = hvn::test::CraftedVorbis({.books = {{2, 1}, {65536, 16, 1}}, .audioPackets = 16});
    WriteOggSeed(ogg / "costly_headers.ogg", costly);
    for (const auto& [name, file] : {std::pair{"effect.ogg", Encoded(300, 22050, 1)}, std::pair{"costly_headers.ogg", costly}}) {
        std::ofstream(wave / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }

    // Lengths the packets are tested against before anything is charged: 16 packets of 128 frames
    // at 8000 Hz stating a second past them and a frame less (padded or refused by the decode), an
    // encoded effect of 4 s whose last page states 93 s, and more packets than their length holds.
    // Clicks at the lowest quality are short blocks nearly all through, each packet bounded by its
    // mode's block: stating their length and twice it. A book no entry of which is used (legal).
    // Links of 8 and 48 kHz, played at the first's rate (as music, refused).
    hvn::Wave clicks(2 * 44100, hvn::Arg::samplingRate = 44100);
    for (hvn::uint32 i = 0; i < clicks.size(); ++i) clicks[i].left = clicks[i].right = i % 2205 < 3 ? 0.9f : 0.0f;
    const hvn::test::OggBytes shortBlocks = Encoded(clicks, 0, 1);
    const std::pair<const char*, hvn::test::OggBytes> measured[] = {
        {"stated_past_packets.ogg", hvn::test::CraftedVorbis({.audioPackets = 16, .statedFrames = 16 * 128 + 8000})},
        {"stated_within_packets.ogg", hvn::test::CraftedVorbis({.audioPackets = 16, .statedFrames = 16 * 128 + 7999})},
        // Pages enough that the last one states the length.
        {"encoded_stating_93_s.ogg", Stating(Encoded(4 * 22050, 22050, 1), 93 * 22050)},
        {"packets_past_length.ogg", hvn::test::CraftedVorbis({.audioPackets = 16, .skippedPackets = 64})},
        {"short_blocks.ogg", shortBlocks},
        {"short_blocks_stating_twice.ogg", Stating(shortBlocks, 4 * 44100)},
        {"unused_book.ogg", hvn::test::CraftedVorbis({.books = {hvn::test::CraftedBook{}, {625, 1, 0, true}}})},
        {"unused_book_in_residue.ogg",
         hvn::test::CraftedVorbis({.books = {hvn::test::CraftedBook{}, {625, 2, 4, true}}, .residueBook = 1})},
        {"chain_8_48_khz.ogg", hvn::test::Chain({Encoded(8000, 8000, 1), Encoded(48000, 48000, 2)})},
    };
    for (const auto& [name, file] : measured) {
        for (const fs::path& dir : {ogg, bgm}) WriteOggSeed(dir / name, file);
        std::ofstream(wave / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }

    // Music that loops after an intro, and music whose loop runs to its very end, after the even
    // byte that makes fuzz_bgm_music read a file; after an odd one, loop comments alone.
    for (const auto& [frames, start, length] : {std::tuple{6000u, 1000, 4000}, std::tuple{9000u, 0, 9000}}) {
        hvn::MemoryWriter writer;
        const char file = 0;
        writer.write(&file, 1);
        const std::string loop = "LOOPSTART=" + std::to_string(start) + "\nLOOPLENGTH=" + std::to_string(length);
        if (!hvn::AudioFormat_OggVorbis().encode(Tones(frames, 44100), writer, 10, 1, {loop.substr(0, loop.find('\n')),
                                                 loop.substr(loop.find('\n') + 1)})) {
            return 1;
        }
        WriteBytes(bgm / ("loop" + std::to_string(frames) + ".ogg"), writer.takeByteArray());
    }
    // The piece fuzz_bgm_music encodes is 4,410 frames long.
    std::ofstream(bgm / "comments_intro", std::ios::binary) << "\1LOOPSTART=1000\nLOOPLENGTH=3000";
    std::ofstream(bgm / "comments_whole", std::ios::binary) << "\1LOOPSTART=0\nLOOPLENGTH=4410\nTITLE=x";
    for (const auto format : {hvn::WAVESampleFormat::Unsigned8, hvn::WAVESampleFormat::Signed16,
                              hvn::WAVESampleFormat::Float32}) {
        hvn::MemoryWriter writer;
        if (!hvn::AudioFormat_WAVE().encode(Tones(400, 22050), writer, format)) return 1;
        WriteBytes(wave / ("effect" + std::to_string(static_cast<int>(format)) + ".wav"), writer.takeByteArray());
    }
    {
        // Finite float samples far past full scale, which the mixer's interpolation once overflowed.
        hvn::Wave loud(400, hvn::Arg::samplingRate = 22050);
        for (hvn::uint32 i = 0; i < 400; ++i) loud[i] = {(i & 1) != 0 ? 3e38f : -3e38f, 3e38f};
        hvn::MemoryWriter writer;
        if (!hvn::AudioFormat_WAVE().encode(loud, writer, hvn::WAVESampleFormat::Float32)) return 1;
        WriteBytes(wave / "effect_past_full_scale.wav", writer.takeByteArray());
    }

    // The formats read by their tag (G.711, 32-bit integer, double), by their extensible subformat,
    // and those named and not played.
    const std::string stereo(64, '\x5A');
    const std::pair<const char*, std::string> formats[] = {
        {"mu_law.wav", WaveOf(7, 2, 8, "", stereo)},
        {"a_law.wav", WaveOf(6, 1, 8, "", stereo)},
        {"int32.wav", WaveOf(1, 2, 32, "", stereo)},
        {"double.wav", WaveOf(3, 1, 64, "", std::string(64, '\0'))},
        {"extensible_float.wav", WaveOf(0xFFFE, 2, 32, Extensible(32, 3), std::string(64, '\0'))},
        {"extensible_pcm24.wav", WaveOf(0xFFFE, 2, 24, Extensible(24, 1), std::string(66, '\x5A'))},
        {"extensible_ima_adpcm.wav", WaveOf(0xFFFE, 2, 4, Extensible(4, 0x11), stereo)},
        {"ima_adpcm.wav", WaveOf(0x11, 1, 4, "", stereo)},
        {"six_channels.wav", WaveOf(1, 6, 16, "", std::string(72, '\x5A'))},
        {"rf64.wav", WaveOf(1, 2, 16, "", stereo, "RF64")},
    };
    for (const auto& [name, file] : formats) std::ofstream(wave / name, std::ios::binary) << file;

    const fs::path fixtures = fs::path(HvnSourceRoot()) / "tests/framework/audio/data";
    fs::copy_file(fixtures / "tone_mono_22k.aac", mp3 / "tone_mono_22k.aac", fs::copy_options::overwrite_existing);
    for (const fs::path& dir : {m4a, mp4}) {
        fs::copy_file(fixtures / "tone_stereo_32k.m4a", dir / "tone_stereo_32k.m4a", fs::copy_options::overwrite_existing);
        // Tracks of a sample a byte (16 bytes of list each): as many as a sound effect's frames
        // allow, and past that, where the list must not be made.
        const auto within = static_cast<hvn::uint32>(
            hvn::sys::mf::AacSamplesWithin(ZT_MAX_SE_BYTES / sizeof(hvn::WaveSample)));
        for (const auto& [name, count] : {std::pair{"at_bound", within}, std::pair{"past_bound", 2 * within}}) {
            const hvn::test::Mp4Bytes samples = hvn::test::MakeMp4(hvn::test::OneByteSamples(count));
            std::ofstream(dir / (std::string("one_byte_samples_") + name + ".m4a"), std::ios::binary)
                .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
        }
    }

    // MPEG-1 and MPEG-2 layer 3 (the rate picks the version); seeds are a help, so a missing
    // encoder only leaves them out.
    const fs::path wav = mp3 / "input.wav.tmp";
    for (const hvn::uint32 rate : {44100u, 16000u}) {
        hvn::MemoryWriter writer;
        if (!hvn::AudioFormat_WAVE().encode(Tones(rate / 10, rate), writer, hvn::WAVESampleFormat::Signed16)) return 1;
        WriteBytes(wav, writer.takeByteArray());
        // At 44100 Hz an ID3v2 tag comes first, whose stated size a mutation changes.
        const fs::path out = mp3 / ("lame" + std::to_string(rate) + ".mp3");
        const std::string tag = rate == 44100 ? " --id3v2-only --tt seed --pad-id3v2-size 64" : "";
        const std::string command = "lame --quiet -b 64" + tag + " '" + wav.string() + "' '" + out.string() + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "fuzz_audio_seeds: no MP3 seed (lame)\n");
    }
    fs::remove(wav);
    return 0;
}
