// Arbitrary bytes as a file in the replay browser's folder, told a replay or not as the browser
// tells it before it asks a game to play one (ZT_IsReplayFile: read within the recorder's bound,
// the container decoded, the tree parsed, its version and records looked at). A file it takes for
// a replay is one the replay loader then loads: the browser hands the game only what it can play.
// Every file is also loaded at a memory limit of what its bytes can hold, which refuses nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "QD/lz4_codec.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "fuzz_scratch.hpp"
#include "shell/zt_replay_folder.hpp"
#include "shell/zt_trace.hpp"

namespace {

// The most a file of `size` bytes can make the loader hold: its content (a container holds at most
// 256 bytes for each stored byte, within the recorder's bound), the tree parsed over it (a node
// header is 16 bytes of it, a record 8) and the records copied out of it.
std::int64_t MostHeld(std::size_t size) {
    const auto content = static_cast<std::int64_t>(std::min({ZT_TRACE::kMaxContent, LZ4::ContentBound(size) + 256}));
    const std::int64_t tree = content / 16 * ZT_TRACE::kParsedNodeBytes + content / 8 * ZT_TRACE::kIndexEntryBytes;
    return content + tree + content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = FuzzScratchFolder() / "replay0000.bin";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        // Whatever the file states, its load asks no more than its bytes can hold: at a limit that
        // leaves that much a damaged file is damaged, never refused for memory.
        hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
        const std::int64_t limit = ledger.limit();
        const std::int64_t refusals = ledger.refusals();
        ZT_TRACE trace;
        ledger.setLimit(ledger.held() + MostHeld(size));
        std::int32_t playerType = 0;
        std::int32_t highScore = 0;
        (void)trace.DebugLoadEx(file, playerType, highScore);
        ledger.setLimit(limit);
        if (ledger.refusals() != refusals) {
            std::fprintf(stderr, "==fuzz== a file of %zu bytes was refused at a limit of what its bytes can hold\n", size);
            std::abort();
        }
    }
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
