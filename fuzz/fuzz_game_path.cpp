// Arbitrary bytes as a path a game's data names (its SAVEFOLDER), read by ZT_GamePath inside a
// game's folder that holds a real folder, links out of it (to its parent, to the root, one inside
// it) and a file. Whatever the bytes, a path it takes stays inside the folder: relative, no part
// empty, "." or ".." or holding a backslash, and where the disk resolves it (links followed) still
// under the folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_scratch.hpp"
#include "shell/zt_game_path.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& GameFolder() {
    static const fs::path folder = [] {
        const fs::path game = FuzzScratchFolder() / "game";
        fs::create_directories(game / "real/inner");
        fs::create_directory_symlink("..", game / "up");
        fs::create_directory_symlink("/", game / "real/root");
        fs::create_directory_symlink("inner", game / "real/again");
        std::ofstream(game / "file") << "a file";
        return fs::canonical(game);
    }();
    return folder;
}

[[noreturn]] void Fail(std::string_view named, const fs::path& path, const char* why) {
    std::fprintf(stderr, "==fuzz== \"%.*s\" taken as \"%s\": %s\n", static_cast<int>(named.size()), named.data(),
                 path.c_str(), why);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    GameFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view named(reinterpret_cast<const char*>(data), size);
    const fs::path& game = GameFolder();
    const ZT_GAME_PATH taken = ZT_GamePath(named, game);
    if (taken.Refused()) {
        if (!taken.path.empty()) Fail(named, taken.path, "refused, yet with a path");
        return 0;
    }
    if (taken.path.empty() || taken.path.is_absolute() || taken.path.has_root_name()) {
        Fail(named, taken.path, "not a relative path");
    }
    if (taken.path != ".") {
        for (const fs::path& part : taken.path) {
            if (part.empty() || part == "." || part == "..") Fail(named, taken.path, "a part empty, \".\" or \"..\"");
            // The file layer separates at a backslash too (hvn::FileSystem::FullPath).
            if (part.native().find('\\') != std::string::npos) Fail(named, taken.path, "a part holds a backslash");
        }
    }
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(game / taken.path, error);
    if (error) return 0; // a name too long for the system, say: nothing is there to leave by
    const auto [end, at] = std::mismatch(game.begin(), game.end(), resolved.begin(), resolved.end());
    if (end != game.end()) Fail(named, taken.path, "it resolves outside the game's folder");
    return 0;
}
