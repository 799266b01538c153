/*
 * Finds the folders a replay browser can show, lists them and tests whether a file is a replay.
 * Listing and testing each come in two forms, one by path and one inside a folder already held
 * open, and both forms end in the same sort and the same content test. Listing goes by name and
 * type alone, so a listed file may still fail the content test. Failures come back as an empty
 * list or false, not as an error for the caller.
 */
#include "shell/zt_replay_folder.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "framework/core/io/regular_file.hpp"
#include "framework/core/io/xdg.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_shell_state.hpp"
#include "shell/zt_trace.hpp"

namespace {

// By name, as a user reads the rows (replay0000 first), not in the directory's own order (a hash
// on ext4): ASCII letters of either case together (whatever the locale), then the names' bytes.
std::vector<ZT_REPLAY_ENTRY> SortedByName(std::vector<ZT_REPLAY_ENTRY> entries) {
    // The folded name decides first and the real name breaks ties: "a.bin" comes before "B.bin",
    // although 'B' is the lower byte, and "A.bin" comes before "a.bin".
    const auto key = [](const ZT_REPLAY_ENTRY& entry) {
        std::string name = entry.path.filename().string();
        std::string folded = name;
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return std::pair(std::move(folded), std::move(name));
    };
    std::vector<std::pair<std::pair<std::string, std::string>, std::size_t>> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Each key is built once and sorted with its entry's index, so the entries themselves are
        // moved only once, after the sort.
        order.emplace_back(key(entries[i]), i);
    }
    std::sort(order.begin(), order.end());
    std::vector<ZT_REPLAY_ENTRY> sorted;
    sorted.reserve(entries.size());
    for (const auto& item : order) {
        sorted.push_back(std::move(entries[item.second]));
    }
    return sorted;
}

// Whether the opened file (closed here) is a whole replay; shown names it.
bool IsReplay(const hvn::FileSystem::RegularFile& file, const std::string& shown) {
    // The largest container the recorder can read: its content bound and the frame's overhead.
    constexpr std::size_t kMaxFile = ZT_TRACE::kMaxContent + ZT_TRACE::kMaxContent / 255 + 64;
    if (file.fd < 0) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    // The size is checked before memory is taken for it. Files that are too short, too long or
    // fail to read all leave the buffer empty, so the descriptor is closed in one place before
    // they are refused. The minimum of 8 also keeps the four-byte test below within the buffer.
    if (file.size >= 8 && static_cast<std::uint64_t>(file.size) <= kMaxFile) {
        bytes.resize(static_cast<std::size_t>(file.size));
        if (!hvn::FileSystem::ReadAll(file.fd, bytes.data(), bytes.size())) {
            bytes.clear();
        }
    }
    ::close(file.fd);
    if (bytes.empty()) {
        return false;
    }
    // A stored container begins with the inverted word 0.
    if (!std::all_of(bytes.begin(), bytes.begin() + 4, [](std::uint8_t b) { return b == 0xFF; })) {
        return false;
    }
    std::optional<QD_BYTES> image = DecodeCompressedBuffer(bytes.data(), bytes.size(), ZT_TRACE::kMaxContent);
    if (!image) {
        return false;
    }
    // No damage pointer is passed, so a container that decodes but holds a broken tree is logged
    // as a warning under the shown name.
    std::unique_ptr<ZT_LOADED_TREE> tree = ZT_ParseTree(std::move(image), shown);
    if (!tree) {
        return false;
    }
    const QD_NODE_RECORD* version = tree->root.Find("VERSION");
    const QD_NODE_RECORD* buffer = tree->root.Find("BUFFER");
    // The version must match exactly, and the buffer must have room for at least one record, so a
    // recording without any is refused.
    return version != nullptr && version->Int() == ZT_TRACE::kVersion && buffer != nullptr &&
           buffer->Size() >= sizeof(ZT_TRACE_RECORD);
}

} // namespace

bool ZT_HasReplayExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // Taking the character as unsigned keeps bytes from 0x80 up within the range std::tolower
    // accepts.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // Only the start is compared: "a.BIN" and "a.bin2" pass, while "a.bin.txt" has the extension
    // ".txt" and does not.
    return ext.starts_with(".bin");
}

std::filesystem::path ZT_ReplayHome(const QD_PROJECT& project) {
    // The running game's save folder as its score store names it for the run, not walked again.
    const ZT_SHELL_STATE& shell = ZT_Shell();
    if (shell.host != nullptr && shell.project == &project) {
        return ZT_ReplayHomeOf(shell.host->SaveFolder());
    }
    return ZT_ReplayHomeOf(ZT_SaveFolder(project));
}

std::filesystem::path ZT_ReplayHomeOf(const std::filesystem::path& named) {
    std::filesystem::path saves = named;
    // A refused save folder holds no replays of the game's: the browser starts in the game's folder.
    if (saves.empty()) {
        saves = ".";
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(saves, ec);
    // If no absolute path can be made, the folder is used as named. Normalising works on the text
    // only and does not resolve links.
    return (ec ? saves : folder).lexically_normal();
}

std::vector<ZT_REPLAY_PLACE> ZT_ReplayPlaces(const QD_PROJECT& project) {
    const std::string home = hvn::detail::HomeDirectory();
    std::filesystem::path save = ZT_ReplayHome(project);
    // A normalised "/games/x/." becomes "/games/x/", whose file name is empty, so the parent's
    // name "x" is taken. For "/" both are empty, and the label falls back to "/".
    const std::string saveName = (save.has_filename() ? save.filename() : save.parent_path().filename()).string();
    return {{"/", "/"}, {"~", home.empty() ? std::filesystem::path("/") : std::filesystem::path(home)},
            {saveName.empty() ? "/" : saveName, std::move(save)}};
}

std::vector<ZT_REPLAY_ENTRY> ZT_ListReplayFolder(const std::filesystem::path& folder, std::size_t maxEntries) {
    std::vector<ZT_REPLAY_ENTRY> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        return {};
    }
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            return {};
        }
        // The limit counts entries kept, not entries skipped, and cuts before the sort.
        if (entries.size() >= maxEntries) {
            break;
        }
        // This follows links, so a link to a folder is listed as a folder.
        const std::filesystem::file_status status = it->status(ec);
        // An entry that has vanished, or a link without a target, does not end the listing and
        // goes on to the name test. Any other error discards the whole list.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            return {};
        }
        ec.clear();
        if (std::filesystem::is_directory(status)) {
            entries.push_back({it->path(), true});
        } else if (ZT_HasReplayExtension(it->path().filename()) && it->path().filename() != ZT_SCORE_FILE_NAME) {
            entries.push_back({it->path(), false});
        }
    }
    // A failed increment turns the iterator into the end iterator and so leaves the loop; its
    // error is caught here, and a partly walked folder gives an empty list.
    if (ec) {
        return {};
    }
    return SortedByName(std::move(entries));
}

std::vector<ZT_REPLAY_ENTRY> ZT_ListReplayFolderIn(const hvn::FileSystem::FolderHandle& held,
                                                   const std::filesystem::path& folder, std::size_t maxEntries) {
    std::vector<ZT_REPLAY_ENTRY> entries;
    const bool listed = held.List([&](std::string_view name, unsigned char type) {
        // Unlike the directory iterator above, this listing can hand over the two dot names.
        if (name == "." || name == "..") {
            return true;
        }
        if (entries.size() >= maxEntries) {
            return false;
        }
        struct stat info {};
        // Some file systems do not report a type, so the entry is queried. Anything neither folder
        // nor regular file is marked as a link, which the tests below leave out; if the query
        // fails, the type stays unknown and the entry is left out too.
        if (type == DT_UNKNOWN && held.Stat(name, info)) {
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        const std::filesystem::path path = folder / std::string(name);
        if (type == DT_DIR) {
            entries.push_back({path, true});
        } else if (type == DT_REG && ZT_HasReplayExtension(path.filename()) && name != ZT_SCORE_FILE_NAME) {
            entries.push_back({path, false});
        }
        return true;
    });
    return listed ? SortedByName(std::move(entries)) : std::vector<ZT_REPLAY_ENTRY>();
}

bool ZT_IsReplayFile(const std::filesystem::path& path) {
    return IsReplay(hvn::FileSystem::OpenRegularFile(path.c_str()), path.string());
}

bool ZT_IsReplayFileIn(const hvn::FileSystem::FolderHandle& held, const std::string& name) {
    return IsReplay(hvn::FileSystem::OpenRegularFileIn(held, name), name);
}
