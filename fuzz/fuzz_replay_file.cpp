// Arbitrary bytes as a file in the replay browser's folder, told a replay or not as the browser
// tells it before it asks a game to play one (ZT_IsReplayFile: read within the recorder's bound,
// the container decoded, the tree parsed, its version and records looked at). A file it takes for
// a replay is one the replay loader then loads: the browser hands the game only what it can play.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz_scratch.hpp"
#include "shell/zt_replay_folder.hpp"
#include "shell/zt_trace.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = FuzzScratchFolder() / "replay0000.bin";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!ZT_IsReplayFile(file)) {
        return 0;
    }
    ZT_TRACE trace;
    std::int32_t playerType = 0;
    std::int32_t highScore = 0;
    if (!trace.DebugLoadEx(file, playerType, highScore)) {
        std::fprintf(stderr, "==fuzz== the browser took a file for a replay that the loader refuses\n");
        std::abort();
    }
    return 0;
}
