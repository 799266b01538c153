/*
 * Opens a save folder and gives back a shared handle, or an errno with a reason to show.
 * ZT_OpenSaveFolder picks where to start: the root from the environment when the path lies under
 * it, else the path itself when absolute, else the folder the program runs in. Each outcome passes
 * through Held, which wraps the handle or words the failure.
 */
#include "shell/save_folder/zt_save_place.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

namespace fs = std::filesystem;
using hvn::FileSystem::FolderHandle;

// The failure is taken from errno, so a call that changed errno between the failed open and this
// one would change the reason given.
ZT_HELD_FOLDER Held(FolderHandle folder, const fs::path& shown, const std::string& stopped) {
    ZT_HELD_FOLDER held;
    if (folder.Valid()) {
        held.folder = std::make_shared<const FolderHandle>(std::move(folder));
        return held;
    }
    held.error = errno;
    if (held.error == ELOOP) {
        held.reason = stopped + " is a link, which is not followed (a game's folder may bring links that lead "
                      "anywhere): to keep the saves in a folder of your choice, set " + ZT_SAVE_ROOT_VARIABLE +
                      " to that folder";
    } else if (held.error == ENOTDIR) {
        held.reason = stopped + " is not a folder";
    } else {
        held.reason = (stopped.empty() ? shown.string() : stopped) + ": " + std::strerror(held.error);
    }
    return held;
}

// path below root, part by part; false when path is not under root.
bool Below(const fs::path& root, const fs::path& path, fs::path& rest) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        // A root "/a/" iterates as "/", "a" and an empty last part. For path "/a/b" the loop stops
        // at that empty part with p at "b", so rest becomes "b".
        if (r->empty() && std::next(r) == root.end()) {
            break; // root's trailing separator
        }
        if (p == path.end() || *r != *p) {
            return false;
        }
    }
    rest.clear();
    for (; p != path.end(); ++p) {
        rest /= *p;
    }
    return true;
}

} // namespace

fs::path ZT_SaveRoot() {
    const char* root = std::getenv(ZT_SAVE_ROOT_VARIABLE);
    return root != nullptr ? fs::path(root) : fs::path();
}

ZT_HELD_FOLDER ZT_OpenSaveFolder(const fs::path& folder, bool create) {
    std::string stopped;
    const fs::path root = ZT_SaveRoot();
    fs::path rest;
    // Tested before is_absolute: an absolute path under the root would otherwise be opened by
    // name, not beneath the root.
    if (!root.empty() && Below(root, folder, rest)) {
        const FolderHandle base = FolderHandle::OpenNamed(root.string(), create);
        if (!base.Valid()) {
            return Held(FolderHandle(), root, root.string());
        }
        FolderHandle held = base.OpenBeneath(rest.string(), create, &stopped);
        // The root is put in front so the reason shows a full path; an empty stopped stays empty,
        // which lets Held name folder instead.
        return Held(std::move(held), folder, stopped.empty() ? stopped : (root / stopped).string());
    }
    if (folder.is_absolute()) {
        return Held(FolderHandle::OpenNamed(folder.string(), create), folder, folder.string());
    }
    const hvn::FileSystem::SharedFolder game = hvn::FileSystem::RunFolder();
    if (game == nullptr) {
        return Held(FolderHandle(), folder, "the game's folder");
    }
    return Held(game->OpenBeneath(folder.string(), create, &stopped), folder, stopped);
}
