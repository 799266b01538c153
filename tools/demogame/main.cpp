// demogame: builds the demo game's archive "kortemvalise.DAT" into a folder.
//   demogame [--no-audio] [--large N] OUTPUT_FOLDER
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/base/error.hpp"
#include "framework/core/engine/standard_streams.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/game_start/zt_process_start.hpp"
#include "sys/win/debug_output.hpp"
#include "tools/demogame/demo_game.hpp"

namespace {

// Through the writer that never waits, as the runner's (a full stderr never holds the builder).
int Usage() {
    for (const char* line : {"usage: demogame [--no-audio] [--large N] OUTPUT_FOLDER",
                             "  --no-audio  leave the sound and music files out",
                             "  --large N   the large game at size factor N (1, 2 or 4): 26 N sprite sheets",
                             "              of 1024 or 2048 pixels on stage 1, 150 N more sound effects"}) {
        ZT_ProcessText(line);
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Done already, before any initialiser: a closed fd 0 to 2 is on /dev/null, so that no file opened
    // here becomes stdout or stderr.
    hvn::detail::OpenClosedStandardStreams();
    demogame::BuildOptions options;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-audio") == 0) {
            options.audio = false;
        } else if (std::strcmp(argv[i], "--large") == 0) {
            if (i + 1 == argc) {
                return Usage();
            }
            const std::string factor = argv[++i];
            options.large = factor == "1" ? 1 : factor == "2" ? 2 : factor == "4" ? 4 : 0;
            if (options.large == 0) {
                return Usage();
            }
        } else if (argv[i][0] == '-' || !folder.empty()) {
            return Usage();
        } else {
            folder = argv[i];
        }
    }
    if (folder.empty()) {
        return Usage();
    }
    try {
        const std::string path = demogame::WriteDemoArchive(folder, options);
        std::printf("%s\n", path.c_str());
        return 0;
    } catch (const hvn::Error& error) {
        ZT_ProcessText(hvn::Unicode::ToUTF8(error.message()));
    } catch (const std::exception& error) {
        ZT_ProcessLine("demogame", error.what());
    }
    hvn::sys::win::FlushDebugOutput();
    return 1;
}
