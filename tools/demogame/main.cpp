// demogame: builds the demo game's archive "kortemvalise.DAT" into a folder.
//   demogame [--no-audio] OUTPUT_FOLDER
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "tools/demogame/demo_game.hpp"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: demogame [--no-audio] OUTPUT_FOLDER\n"
                         "  --no-audio  leave the sound and music files out\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    demogame::BuildOptions options;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-audio") == 0) {
            options.audio = false;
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
        std::fprintf(stderr, "%s\n", hvn::Unicode::ToUTF8(error.message()).c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "demogame: %s\n", error.what());
    }
    return 1;
}
