// Arbitrary bytes as a replay file (a data tree in the compressed save container): loaded the way
// the player loads a replay given on its command line, then played back through the host as the
// game does: each stage's marker sought (its seed read), and the recording stepped from there
// until it ends or a step limit. Whatever the file holds, playback stays inside the records. Half
// the mutations set record values of a plain tree and keep it whole (fuzz_tree_mutator.hpp).
#include <filesystem>
#include <fstream>
#include <string>

#include "QD/qd_project.hpp"
#include "fuzz_scratch.hpp"
#include "fuzz_tree_mutator.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"

namespace {

// Steps played from each stage: a little over a minute of play.
constexpr std::int32_t kSteps = 4000;
constexpr std::int32_t kStages = 4;

struct Setup {
    std::string file;
};

Setup* g_setup = nullptr;

volatile std::uint32_t g_sink;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    g_setup = new Setup;
    g_setup->file = (FuzzScratchFolder() / "replay0000.bin").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(g_setup->file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    QD_PROJECT project;
    project.runtimeMode = true;
    project.userFile = g_setup->file;
    ZT_TRACE trace;
    ZT_PLAYER_SETTINGS settings{};
    ZT_SCORE score(project, settings, trace.Flags());
    ZT_SHELL_HOST host(project, trace, score);
    std::int32_t playerType = 0;
    if (!host.TraceReplayFileLoad(playerType)) {
        return 0;
    }
    ZT_HOST::Reserved reserved{};
    host.TraceGetReserved(reserved);
    std::uint32_t sum = static_cast<std::uint32_t>(playerType) + reserved[0];
    for (std::int32_t stage = 0; stage < kStages; ++stage) {
        host.TraceSetMode(0);
        host.TraceSetMode(1);
        sum += host.TraceSeekStage(stage);
        for (std::int32_t step = 0; step < kSteps && host.TraceMode() == 1; ++step) {
            sum += host.TraceStep(static_cast<std::uint32_t>(step));
        }
    }
    g_sink = sum;
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    return MutateTreeValues(data, size, maxSize, seed);
}
