// fuzz_audio_seeds <corpus folder>: writes short valid Ogg Vorbis files into
// <folder>/fuzz_audio_ogg, so the runs start past the headers and codebooks.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/memory_writer.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_audio_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path dir = fs::path(argv[1]) / "fuzz_audio_ogg";
    fs::create_directories(dir);
    int n = 0;
    for (const hvn::uint32 frames : {300u, 5000u}) {
        hvn::Wave wave(frames, hvn::Arg::samplingRate = 22050);
        for (hvn::uint32 i = 0; i < frames; ++i) wave[i] = {std::sin(i * 0.1f) * 0.5f, std::sin(i * 0.03f) * 0.3f};
        hvn::MemoryWriter writer;
        if (!hvn::AudioFormat_OggVorbis().encode(wave, writer, 10)) return 1;
        const hvn::ByteArray bytes = writer.takeByteArray();
        std::ofstream(dir / ("seed" + std::to_string(n++) + ".ogg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
