/*
 * Plays the demo archive with the headless runner, collects a state hash for each frame of stage
 * play and turns the run's trace into the bytes of the demo file. The autopilot supplies the input
 * word for each frame. The trace goes into a node tree, which is serialized, written as a
 * compressed file in a scratch folder and read back. The scratch folder is declared first in
 * RecordDemoReplay, so it is removed last, also when an error is thrown.
 */
#include "tools/demogame/demo_replay.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "QD/runtime/zt_game.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"

namespace demogame {

namespace {

// Frames the autopilot may take from the title to stage play.
constexpr std::int32_t kMaxLeadIn = 600;

hvn::Error ReplayError(const std::string& text) { return hvn::Error(hvn::Unicode::FromUTF8("demogame: " + text)); }

// A folder that is removed again, whatever happens in between.
struct ScratchFolder {
    // An existing folder is accepted, and the destructor deletes everything in it, so the path
    // must be one that nothing else uses.
    explicit ScratchFolder(std::filesystem::path p) : path(std::move(p)) {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error) {
            throw ReplayError("cannot make the folder \"" + path.string() + "\": " + error.message());
        }
    }
    ~ScratchFolder() {
        // The error_code form keeps remove_all from reporting a failure by exception, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

} // namespace

DemoRecording RecordDemoReplay(const std::string& archive, const std::string& scratchFolder, std::int32_t frames) {
    const ScratchFolder scratch(scratchFolder);
    DemoRecording recording;
    QD_NODE root;
    {
        // The runner lives in this block only; root lies outside it and carries the trace on.
        runner::RunnerOptions options;
        options.archive = archive;
        options.saveFolder = scratch.path.string();
        runner::GameRunner run(options);
        // The loop ends on the number of hashes, not on frame, which also counts the lead-in: with
        // 200 lead-in frames and 1000 wanted, it runs 1200 times.
        for (std::int32_t frame = 0; static_cast<std::int32_t>(recording.hashes.size()) < frames; ++frame) {
            const ZT_GAME& game = run.Game();
            if (game.scene.current != ZT_SCENE::Stage && !recording.hashes.empty()) {
                break; // the run left stage play: the demo ends here
            }
            if (recording.hashes.empty() && frame > kMaxLeadIn) {
                throw ReplayError("the autopilot never reached stage play");
            }
            const std::uint32_t word = runner::AutopilotWord(frame, {game.scene.current, game.stage.frame, game.continueScreen.showing});
            const runner::FrameLine line = run.Frame(word);
            // The scene is read again after the frame, so the frame that enters stage play is
            // hashed and the one that leaves it is not.
            if (run.Game().scene.current == ZT_SCENE::Stage) {
                recording.hashes.push_back(line.hash);
            }
        }
        run.Trace().End();
        root.WriteInt("PLAYER", run.Game().stage.selectedPlayer);
        root.WriteInt("HIGHSCORE", 0);
        run.Trace().Write(root);
    }
    // The size is taken after the last write to root, since Serialize fills a raw buffer of
    // exactly this length.
    Bytes tree(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(tree.data());
    // The container is written by the save-file code itself and read back.
    const std::filesystem::path file = scratch.path / kDemoEntryName;
    std::string error;
    if (!WriteCompressedFile(file, tree.data(), tree.size(), &error)) {
        throw ReplayError("cannot write the demo file: " + error);
    }
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(file, sizeError);
    std::FILE* in = sizeError ? nullptr : std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        throw ReplayError("cannot read back the demo file");
    }
    recording.file.resize(static_cast<std::size_t>(size));
    const std::size_t read = std::fread(recording.file.data(), 1, recording.file.size(), in);
    std::fclose(in);
    // A short read counts as a failure, so a partial demo file is never returned.
    if (read != recording.file.size()) {
        throw ReplayError("cannot read back the demo file");
    }
    return recording;
}

} // namespace demogame
