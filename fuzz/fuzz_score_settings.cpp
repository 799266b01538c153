// Arbitrary bytes as the player's "score.bin" (a data tree in the compressed save container):
// read by the demo game as it starts, whose ranking screen then shows the tables page by page,
// while the options it holds size the window (the screen mode) and drive the screen pass and the
// window pass (colour adjustment, the curved screen, scan lines) of the recording sink. The file
// is first read on its own: what it gives must be saved and read back unchanged. The player reads
// the file either in its container or as a plain data tree; half the mutations set record values
// of a plain tree and keep it whole (fuzz_tree_mutator.hpp).
//
// The file goes to "save/score.bin" below the working folder, which scripts/fuzz makes a scratch
// folder of the build's.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "fuzz_engine.hpp"
#include "fuzz_scratch.hpp"
#include "fuzz_tree_mutator.hpp"
#include "shell/zt_game_screen.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_screen_mode.hpp"
#include "shell/zt_shell_device.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/runner/game_runner.hpp"

namespace {

constexpr std::uint32_t kX = 1u << 1, kC = 1u << 2, kUp = 1u << 16, kDown = 1u << 17, kLeft = 1u << 18,
                        kRight = 1u << 19;
// The ranking screen's input after the title: pages and tables both ways, then back out.
constexpr std::uint32_t kInput[] = {0, kC, 0, kDown, 0, kDown, 0, kRight, 0, kUp, 0, kLeft, 0, kLeft, 0, 0, kX, 0};

struct Setup {
    std::string archive;
    FuzzEngine engine;
};

Setup* g_setup = nullptr;

std::vector<std::uint8_t> Image(const QD_NODE& root) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    return image;
}

// What a store that read the tree writes.
std::vector<std::uint8_t> ReadAndWrite(QD_PROJECT& project, const QD_NODE& root) {
    ZT_PLAYER_SETTINGS settings{};
    ZT_GLOBAL_FLAGS flags{};
    ZT_SCORE score(project, settings, flags);
    score.Read(root);
    QD_NODE written;
    score.Write(written);
    return Image(written);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    g_setup = new Setup;
    g_setup->archive = demogame::WriteDemoArchive(FuzzScratchFolder().string(), {.audio = false, .demo = false});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = std::filesystem::path("save") / "score.bin";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    // The file read by a store of its own first: the rankings and options it gives survive a save.
    // A file the player cannot read leaves it nothing to show.
    const std::unique_ptr<ZT_LOADED_TREE> tree = ZT_LoadTree(file, ZT_SCORE::kMaxContent, "fuzz_score_settings");
    if (tree == nullptr) {
        return 0;
    }
    QD_PROJECT project;
    const std::vector<std::uint8_t> once = ReadAndWrite(project, tree->root);
    QD_NODE again(QD_NODE::NoBuffer{});
    std::vector<std::uint32_t> aligned((once.size() + 3) / 4);
    std::memcpy(aligned.data(), once.data(), once.size());
    again.Parse(aligned.data(), once.size());
    if (ReadAndWrite(project, again) != once) {
        std::abort();
    }

    ZT_RECORDING_SINK sink;
    runner::RunnerOptions options;
    options.archive = g_setup->archive;
    options.tick = 0x1234u;
    options.sink = &sink;
    options.saveFolder = "save";
    runner::GameRunner run(options);
    ZT_SHELL_DEVICE& device = *run.Device();
    const QD_PROJECT& game = run.Project();

    ZT_SCREEN_MODE_INPUT in;
    in.screenW = game.SCREENW;
    in.screenH = game.SCREENH;
    in.screenR = game.SCREENR;
    in.sizeScale = device.Settings.SizeScale;
    in.fullScreen = device.Settings.FullScreen != 0;
    in.monitorRes = game.MONITORRES;
    in.handheld = (size & 1) != 0;
    in.monitorW = 1920;
    in.monitorH = 1080;
    const ZT_SCREEN_MODE mode = ZT_ComputeScreenMode(in);

    for (const std::uint32_t word : kInput) {
        run.Frame(word);
    }
    (void)run.RenderScreen();
    PresentGameScreen(device, {0.0, 0.0, static_cast<double>(mode.width), static_cast<double>(mode.height)});
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    return MutateTreeValues(data, size, maxSize, seed);
}
