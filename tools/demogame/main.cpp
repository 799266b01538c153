// demogame: builds the demo game's archive "kortemvalise.DAT" into a folder.
//   demogame [--no-audio] [--large N] OUTPUT_FOLDER
// It starts as the player and the runner do (shell/game_start/zt_process_start.hpp): a write past
// the file-size limit fails with its reason instead of ending it at SIGXFSZ, with no temporary
// left; an error ends it with status 1 and a line.
#include <cstring>
#include <optional>
#include <string>

#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/game_start/zt_process_start.hpp"
#include "tools/demogame/demo_game.hpp"

namespace {

constexpr const char* kName = "demogame";

// Through the writer that never waits, as the runner's (a full stderr never holds the builder).
int Usage() {
    for (const char* line : {"usage: demogame [--no-audio] [--large N] [--] OUTPUT_FOLDER",
                             "  --no-audio  leave the sound and music files out",
                             "  --large N   the large game at size factor N (1, 2 or 4): 26 N sprite sheets",
                             "              of 1024 or 2048 pixels on stage 1, 150 N more sound effects"}) {
        ZT_ProcessText(line);
    }
    return 2;
}

std::optional<int> ReadArguments(int argc, char** argv, demogame::BuildOptions& options, std::string& folder) {
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        if (!optionsEnd && std::strcmp(argv[i], "--") == 0) {
            optionsEnd = true;
        } else if (!optionsEnd && std::strcmp(argv[i], "--no-audio") == 0) {
            options.audio = false;
        } else if (!optionsEnd && std::strcmp(argv[i], "--large") == 0) {
            if (i + 1 == argc) {
                return Usage();
            }
            const std::string factor = argv[++i];
            options.large = factor == "1" ? 1 : factor == "2" ? 2 : factor == "4" ? 4 : 0;
            if (options.large == 0) {
                return Usage();
            }
        } else if ((!optionsEnd && argv[i][0] == '-') || !folder.empty()) {
            return Usage();
        } else {
            folder = argv[i];
        }
    }
    if (folder.empty()) {
        return Usage();
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    demogame::BuildOptions options;
    std::string folder;
    ZT_PROCESS process;
    process.name = kName;
    process.starter = ZT_STARTER::DemoBuilder;
    // Nothing of a user's to save: an end signal ends it at once, as any build tool.
    process.catchEndSignals = false;
    process.arguments = [&] { return ReadArguments(argc, argv, options, folder); };
    process.run = [&] {
        try {
            return ZT_PrintOut(kName, demogame::WriteDemoArchive(folder, options) + "\n") ? 0 : 1;
        } catch (const hvn::Error& error) {
            // Its texts name the builder already.
            ZT_ProcessText(hvn::Unicode::ToUTF8(error.message()));
            return 1;
        }
    };
    return ZT_RunProcess(process);
}
