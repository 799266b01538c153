#pragma once
// Two games played through the runner in one save folder: what a save's rankings list and the
// bytes at their names, and a game played from its title to its ranking.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "QD/qd_node_read.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_trace.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tools/runner/game_runner.hpp"

namespace shared_save_folder {

namespace fs = std::filesystem;

inline constexpr std::uint32_t kFireZ = 1u << 0;
inline constexpr std::uint32_t kHeldLeft = 1u << 18;

// A replay a save's rankings name, by player type and number, and its file's size and digest.
using REPLAYS = std::map<std::pair<std::int32_t, std::int32_t>, std::string>;

inline std::string FileDigest(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
}

// The replays the save at path lists, with the bytes now at their names.
inline REPLAYS ListedReplays(runner::GameRunner& run, const fs::path& path) {
    REPLAYS listed;
    const auto tree = ZT_LoadTree(path, std::size_t{1} << 20, "test");
    if (tree == nullptr) {
        ADD_FAILURE() << "no save at " << path;
        return listed;
    }
    for (std::int32_t type = 0; type < 10; ++type) {
        for (std::int32_t k = 0; k < 100; ++k) {
            const QD_NODE& entry = *tree->root.FindIndexedChild("BUF", type * 1000 + k);
            const std::int32_t replay = QD_ReadInt(entry, "REPLAY", 0);
            const std::int32_t player = QD_ReadInt(entry, "TYPE", 0);
            if (replay >= 0) {
                listed[{player, replay}] = FileDigest(ZT_TRACE::ReplayPath(run.Project(), replay, player));
            }
        }
    }
    return listed;
}

// Plays one game from the title to its ranking, the ship firing and holding `held` too, so that
// each game's replay holds input of its own; false when the game was not ranked. atFrame, when
// given, runs before each frame with its number.
inline bool PlayToTheRanking(runner::GameRunner& run, std::uint32_t held,
                             const std::function<void(std::int32_t)>& atFrame = {}) {
    ZT_GAME& game = run.Game();
    bool ranked = false;
    bool played = false;
    for (std::int32_t f = 0; f < 20000 && !(game.scene.current == ZT_SCENE::Title && played); ++f) {
        std::uint32_t word = 0;
        if (game.scene.current == ZT_SCENE::Title) {
            word = game.stage.frame == 5 ? kFireZ : 0u;
        } else if (game.scene.current == ZT_SCENE::Stage && !game.continueScreen.showing) {
            word = kFireZ | held;
            played = true;
        } else if (game.scene.current == ZT_SCENE::Stage && game.continueScreen.phase == 2 &&
                   game.continueScreen.counter == 1) {
            word = kFireZ;
        }
        if (atFrame) {
            atFrame(f);
        }
        run.Frame(word);
        ranked = ranked || game.scene.current == ZT_SCENE::NameEntry;
    }
    return ranked && game.scene.current == ZT_SCENE::Title;
}

// The demo titled title, written under dir/game, saving in save.
inline runner::RunnerOptions GameIn(const fs::path& dir, const char* game, const std::string& title, const fs::path& save) {
    runner::RunnerOptions o;
    o.archive = hvn::test::WriteChangedDemo(dir / game, [&](QD_PROJECT& p) { p.TITLE = title; }).string();
    o.tick = 0x1234u;
    o.saveFolder = save.string();
    return o;
}

} // namespace shared_save_folder
