// Arbitrary bytes as a save folder: a list of entries, each a kind and a name, made in a scratch
// folder: kept saves of other games (their rankings' replay numbers from the input), under their
// names in any case, damaged files and FIFOs and folders under those names, links (to nothing, to a
// save elsewhere, to a FIFO), the temporaries cut saves leave, and replay files, folders, FIFOs and
// links at replay names. The save folder reads it as a load does (ZT_SAVE_FOLDER::ReadKeptSaves)
// and takes a fresh replay number for each player type, whose replay it writes. Whatever the
// folder: a whole listing lists exactly what the readable kept saves list; a partial one lets no
// replay take a name a file has; no replay a readable kept save lists is written over, and no
// entry that is not a regular file is replaced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "fuzz_scratch.hpp"
#include "fuzz_steps.hpp"
#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/save_folder/zt_replay_name.hpp"
#include "shell/save_folder/zt_save_folder.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kTitleHash = 0x600d600d;
constexpr std::int32_t kTypes = 2;
constexpr std::int32_t kNumbers = 16;
constexpr std::size_t kMostEntries = 48;

using Input = FuzzSteps;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A save of the game hash whose first ranking lists keys.
void WriteSave(const fs::path& path, std::uint32_t hash, const std::vector<ZT_REPLAY_KEY>& keys) {
    QD_NODE root;
    root.WriteInt("VERSION", ZT_SCORE_VERSION);
    root.WriteInt("HASH", static_cast<std::int32_t>(hash));
    for (std::int32_t k = 0; k < 1000; ++k) {
        QD_NODE& entry = *root.CreateIndexedChild("BUF", k);
        const bool listed = static_cast<std::size_t>(k) < keys.size();
        entry.WriteInt("TYPE", listed ? keys[static_cast<std::size_t>(k)].playerType : 0);
        entry.WriteInt("REPLAY", listed ? keys[static_cast<std::size_t>(k)].number : -1);
    }
    const std::vector<std::uint8_t> image = ZT_SerializeTree(root);
    if (!WriteCompressedFile(path, image.data(), image.size())) FuzzFail("cannot write a save");
}

// A kept save's name: its game's hash in lower or upper case, sometimes numbered.
std::string KeptName(Input& in) {
    const std::uint8_t form = in.Byte();
    std::string name = ZT_KeptSavePath(ZT_SCORE_FILE_NAME, 0x1000u + in.Byte() % 4, form % 3 == 2 ? 1 + form % 5 : 0).string();
    if (form & 0x10) {
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// What the save at path lists as the game reads it (the rankings it does not hold read as replay 0).
void ListedBy(const fs::path& path, std::set<ZT_REPLAY_KEY>& listed) {
    std::string damage;
    const hvn::FileSystem::FolderHandle folder =
        hvn::FileSystem::FolderHandle::OpenNamed(path.parent_path().string(), false);
    const ZT_FOUND_SAVE found = ZT_FindSave(folder, path, kTitleHash, "fuzz", &damage);
    if (found.kind == ZT_FOUND_SAVE::KIND::Save) {
        const std::vector<ZT_REPLAY_KEY> keys = ZT_SavedReplays(found.tree->root);
        listed.insert(keys.begin(), keys.end());
    }
}

ZT_REPLAY_KEY Key(Input& in) {
    const std::uint8_t byte = in.Byte();
    return {byte % kTypes, (byte / kTypes) % kNumbers};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root = FuzzScratchFolder();
    const fs::path folder = root / "save";
    const fs::path elsewhere = root / "elsewhere";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::remove_all(elsewhere, ignored);
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    Input in{data, size};
    // What the readable kept saves list, and every key the input names.
    std::set<ZT_REPLAY_KEY> readable;
    for (std::size_t n = 0; n < kMostEntries && in.More(); ++n) {
        const std::uint8_t kind = in.Byte() % 12;
        const std::string kept = KeptName(in);
        const fs::path replay = folder / ZT_ReplayFileName(Key(in));
        const fs::path at = folder / kept;
        if (fs::exists(fs::symlink_status(at)) || fs::exists(fs::symlink_status(replay))) {
            continue; // a case-insensitive folder holds one of each name; this one need not
        }
        switch (kind) {
        case 0:
        case 1: { // a kept save listing up to 8 replays
            std::vector<ZT_REPLAY_KEY> keys;
            for (std::uint8_t count = in.Byte() % 9; count > 0; --count) keys.push_back(Key(in));
            WriteSave(at, 0x1000u + n, keys);
            ListedBy(at, readable);
            break;
        }
        case 2: { // damaged
            std::string bytes;
            for (std::uint8_t count = in.Byte() % 24; count > 0; --count) bytes.push_back(static_cast<char>(in.Byte()));
            std::ofstream(at, std::ios::binary) << bytes;
            // A few bytes may still parse as a tree, which lists what its missing entries read as.
            ListedBy(at, readable);
            break;
        }
        case 3: ::mkfifo(at.c_str(), 0644); break;
        case 4: fs::create_directory(at, ignored); break;
        case 5: fs::create_symlink(elsewhere / "nothing", at, ignored); break;
        case 6: { // a link to a save elsewhere: never followed
            const fs::path target = elsewhere / ("save" + std::to_string(n));
            WriteSave(target, 0x2000u + n, {Key(in), Key(in)});
            fs::create_symlink(target, at, ignored);
            break;
        }
        case 7: // a temporary a cut save left
            std::ofstream(folder / (ZT_ReplayFileName(Key(in)) + ".part-" + std::to_string(in.Byte()) + "-1")) << "half";
            break;
        case 8: std::ofstream(replay, std::ios::binary) << "a replay " << n; break;
        case 9: fs::create_directory(replay, ignored); break;
        case 10: ::mkfifo(replay.c_str(), 0644); break;
        case 11: fs::create_symlink("/dev/zero", replay, ignored); break;
        }
    }
    // The replay files the readable saves list, as they are.
    std::map<ZT_REPLAY_KEY, std::string> theirs;
    for (const ZT_REPLAY_KEY& key : readable) {
        const fs::path path = folder / ZT_ReplayFileName(key);
        if (fs::is_regular_file(fs::symlink_status(path))) theirs[key] = Bytes(path);
    }
    ZT_SAVE_FOLDER saves;
    ZT_KEPT_SAVES_BOUNDS bounds;
    bounds.time = std::chrono::hours(1); // the machine's load never decides an input
    saves.SetKeptSavesBounds(bounds);
    saves.ReadKeptSaves(folder / ZT_SCORE_FILE_NAME, kTitleHash);
    const bool whole = saves.ListsAll();
    for (std::int32_t type = 0; type < kTypes; ++type) {
        for (std::int32_t number = 0; number < kNumbers; ++number) {
            const ZT_REPLAY_KEY key{type, number};
            if (whole && saves.Lists(key) != readable.contains(key)) {
                FuzzFail("a whole listing " + std::string(saves.Lists(key) ? "lists" : "misses") + " replay " +
                     std::to_string(type) + "/" + std::to_string(number));
            }
            if (!whole && readable.contains(key) && !saves.Lists(key)) {
                // A partial listing may miss what it did not read; a name a file has is passed over then.
                struct stat info {};
                if (::lstat((folder / ZT_ReplayFileName(key)).c_str(), &info) == 0 &&
                    saves.MayNumber(key, folder / ZT_ReplayFileName(key), false)) {
                    FuzzFail("a partial listing lets a replay take a name a file has");
                }
            }
        }
    }
    for (std::int32_t type = 0; type < kTypes; ++type) {
        const std::int32_t number = saves.FreshNumber(type, {}, folder, false);
        if (number < 0) continue;
        const ZT_REPLAY_KEY key{type, number};
        const fs::path path = folder / ZT_ReplayFileName(key);
        struct stat info {};
        const bool there = ::lstat(path.c_str(), &info) == 0;
        if (readable.contains(key)) FuzzFail("a fresh number a readable kept save lists");
        if (!whole && there) FuzzFail("a partial listing took a name a file has");
        if (there && !S_ISREG(info.st_mode)) FuzzFail("a fresh number whose name holds no regular file");
        const std::vector<std::uint8_t> image = {1, 2, 3};
        if (saves.WriteReplay(folder, image, path, key, false, "fuzz") != ZT_SAVE_FOLDER::REPLAY_WRITE::Written) {
            FuzzFail("the replay of a fresh number was not written");
        }
    }
    for (const auto& [key, bytes] : theirs) {
        if (Bytes(folder / ZT_ReplayFileName(key)) != bytes) FuzzFail("a replay a kept save lists was written over");
    }
    return 0;
}
