// Arbitrary bytes as a game's folder that changes under the player: each step makes damaged files
// kept beside score.bin (some of them folders or links), links at its names or on the way, swaps
// the save folder for a link to a folder outside and back (RENAME_EXCHANGE), opens paths beneath
// the game's folder part by part, writes score.bin through the held save folder and keeps what is
// there aside as a damaged file (ZT_KeepDamagedFile, which removes the oldest past the newest ten).
// Whatever the steps: nothing outside the game's folder is made, changed or removed, a path with a
// link or ".." on the way is never opened, and no more than ten damaged files stay after a keep.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "framework/core/io/atomic_write.hpp"
#include "framework/core/io/folder_handle.hpp"
#include "fuzz_scratch.hpp"
#include "fuzz_steps.hpp"
#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/zt_save_file.hpp"

namespace {

namespace fs = std::filesystem;
using hvn::FileSystem::FolderHandle;

using Input = FuzzSteps;

// Every entry below folder (links not followed) with a regular file's bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        std::string bytes;
        if (it->is_regular_file(/*no link*/) && !it->is_symlink()) {
            std::ifstream in(it->path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        entries[it->path().lexically_relative(folder).string()] = it->is_symlink() ? "link" : bytes;
    }
    return entries;
}

// A path of parts the input picks, some of them a link, "..", or a name with backslashes.
std::string PathOf(Input& in) {
    static const char* const parts[] = {"savedata", "link", "..", "a\\..\\b", "sub", ".", "out"};
    std::string path;
    for (std::uint8_t n = in.Byte() % 4 + 1; n > 0; --n) {
        path += (path.empty() ? "" : "/") + std::string(parts[in.Byte() % std::size(parts)]);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path root = FuzzScratchFolder() / "run";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    const fs::path game = root / "game";
    const fs::path outside = root / "outside";
    fs::create_directories(game / "savedata");
    fs::create_directories(outside);
    std::ofstream(outside / "score.bin") << "the user's";
    std::ofstream(outside / "score.bin.bad.1") << "the user's damaged";
    fs::create_symlink(outside, game / "link");
    fs::create_symlink(outside, game / "out");
    const std::map<std::string, std::string> before = Snapshot(outside);

    const FolderHandle held = FolderHandle::OpenNamed(game.string(), false);
    const FolderHandle saves = held.OpenBeneath("savedata", false);
    if (!held.Valid() || !saves.Valid()) FuzzFail("the scratch folder cannot be opened");
    const fs::path score = fs::path("savedata") / ZT_SCORE_FILE_NAME;
    Input in{data, size};
    bool swapped = false;
    for (int step = 0; step < 64 && in.More(); ++step) {
        const std::uint8_t op = in.Byte() % 7;
        const std::string damaged = ZT_DamagedFilePath(ZT_SCORE_FILE_NAME, in.Byte() % 16).string();
        switch (op) {
        case 0: {
            const std::string text = "damaged " + std::to_string(step);
            hvn::FileSystem::WriteAtomicallyIn(saves, damaged, [&](int fd) {
                return hvn::FileSystem::WriteAll(fd, text.data(), text.size());
            });
            break;
        }
        case 1: saves.MakeFolder(damaged); break;
        case 2: ::symlinkat((outside / "score.bin").c_str(), saves.Fd(), (in.Byte() & 1) ? damaged.c_str() : "score.bin"); break;
        case 3: // the save folder exchanged for a link outside, or back
            if (::renameat2(AT_FDCWD, (game / "link").c_str(), AT_FDCWD, (game / "savedata").c_str(), RENAME_EXCHANGE) == 0) {
                swapped = !swapped;
            }
            break;
        case 4: {
            const std::string path = PathOf(in);
            const FolderHandle opened = held.OpenBeneath(path, (in.Byte() & 1) != 0);
            // The parts as the walk meets them: a ".." or a link (one at the game's folder, or the
            // swapped save folder) anywhere refuses the whole path.
            bool refused = false;
            bool first = true;
            for (std::size_t start = 0; start <= path.size();) {
                std::size_t end = path.find('/', start);
                if (end == std::string::npos) end = path.size();
                const std::string part = path.substr(start, end - start);
                start = end + 1;
                if (part.empty() || part == ".") continue;
                refused = refused || part == ".." ||
                          (first && (part == "out" || part == (swapped ? "savedata" : "link")));
                first = false;
            }
            if (opened.Valid() && refused) {
                FuzzFail("opened a path through a link or \"..\": " + path);
            }
            break;
        }
        case 5:
        case 6: {
            // A save written, then kept aside as a damaged file, the oldest past ten removed.
            const std::string text = "save " + std::to_string(step);
            hvn::FileSystem::WriteAtomicallyIn(saves, ZT_SCORE_FILE_NAME, [&](int fd) {
                return hvn::FileSystem::WriteAll(fd, text.data(), text.size());
            });
            const ZT_KEPT_FILE kept = ZT_KeepDamagedFile(saves, score);
            if (!kept.error) {
                int regular = 0;
                saves.List([&](std::string_view name, unsigned char type) {
                    regular += name.starts_with("score.bin.bad") && type != DT_DIR ? 1 : 0;
                    return true;
                });
                if (regular > ZT_KEPT_DAMAGED_FILES) FuzzFail("more than ten damaged files stay");
            }
            break;
        }
        }
        if (Snapshot(outside) != before) FuzzFail("something outside the game's folder changed at step " + std::to_string(step));
    }
    fs::remove_all(root, ignored);
    return 0;
}
