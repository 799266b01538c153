/*
 * Carries node trees to and from compressed files in the game's save folder. Saving picks the
 * folder, serialises the tree to bytes, opens the folder that holds the file and writes inside it;
 * loading reads the bytes back and parses them into an object that owns both bytes and tree. An
 * empty folder path means the folder was refused, and nothing is written then. Failures are
 * reported by return value, with a log line or a text handed to the caller, depending on the call.
 */
#include "shell/zt_save_file.hpp"

#include <system_error>

#include "QD/compressed_file.hpp"
#include "QD/qd_project.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/save_folder/zt_save_place.hpp"

void ZT_LogLine(hvn::LogKind kind, const std::string& utf8) {
    hvn::Logger.write(kind, hvn::Unicode::FromUTF8(utf8));
}

ZT_GAME_PATH ZT_SaveFolderOf(const QD_PROJECT& project) {
    // This folder wins over both the save root and SAVEFOLDER and is used as it stands.
    if (!project.trustedSaveFolder.empty()) {
        return {project.trustedSaveFolder, {}};
    }
    const std::filesystem::path root = ZT_SaveRoot();
    if (root.empty()) {
        return ZT_GamePath(project.SAVEFOLDER);
    }
    // The user's folder in place of the game's: the game's SAVEFOLDER still beneath it.
    ZT_GAME_PATH named = ZT_GamePath(project.SAVEFOLDER, root);
    if (!named.Refused()) {
        // With the root "/saves", a game folder "x" gives "/saves/x" and "." gives "/saves"
        // itself. A refused name is not joined, since an empty path joined to the root would no
        // longer look refused to ZT_WriteImage.
        named.path = named.path == "." ? root : root / named.path;
    }
    return named;
}

std::filesystem::path ZT_SaveFolder(const QD_PROJECT& project) { return ZT_SaveFolderOf(project).path; }

bool ZT_WriteTree(const QD_PROJECT& project, const QD_NODE& root, const std::filesystem::path& path,
                  const std::string& logName) {
    return ZT_WriteImage(ZT_SaveFolder(project), ZT_SerializeTree(root), path, logName);
}

std::vector<std::uint8_t> ZT_SerializeTree(const QD_NODE& root) {
    // Serialize receives only a pointer, so this size is the sole bound on what it writes; the
    // tree must not change between the two calls.
    const std::int32_t size = root.GetSize();
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size), 0);
    root.Serialize(image.data());
    root.Log("FINALIZE (size = %d)\n", size);
    return image;
}

bool ZT_WriteImage(const std::filesystem::path& folder, const std::vector<std::uint8_t>& image,
                   const std::filesystem::path& path, const std::string& logName,
                   const COMPRESSED_FILE_REPLACE& replace, COMPRESSED_FILE_FLUSH flush) {
    if (folder.empty() || path.empty()) {
        ZT_LogLine(hvn::LogKind::Error, logName + ": not saved, the game's save folder is refused");
        return false;
    }
    // The folder made, then the file's own folder held (the same one, for every save of the player).
    ZT_HELD_FOLDER held = ZT_OpenSaveFolder(folder, true);
    // A bare "score.bin" has no parent, so its folder is the current one.
    const std::filesystem::path own = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The paths are compared as written, so two spellings of one folder just cause a second open.
    // When the first open failed this is skipped, which keeps its reason for the log line below.
    if (held.folder != nullptr && own != folder) {
        held = ZT_OpenSaveFolder(own, false);
    }
    if (held.folder == nullptr) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + path.string() + ": not saved, the save folder cannot be opened: " +
                                            held.reason);
        return false;
    }
    return ZT_WriteImageIn(*held.folder, image, path, logName, replace, flush);
}

bool ZT_WriteImageIn(const hvn::FileSystem::FolderHandle& folder, const std::vector<std::uint8_t>& image,
                     const std::filesystem::path& path, const std::string& logName,
                     const COMPRESSED_FILE_REPLACE& replace, COMPRESSED_FILE_FLUSH flush) {
    // Only the last part of the path is looked up, inside the held folder; the full path serves
    // the messages.
    const std::string name = path.filename().string();
    ZT_LogLine(hvn::LogKind::App, logName + " " + path.string());
    std::string error;
    // A file that is there but cannot be opened may still hold the player's data: keep it. (No
    // content is allowed, so the check opens the file without reading it.)
    ReadCompressedFileIn(folder, name, path.string(), 0, &error);
    // The content read is ignored and only the error text counts. Stopping here leaves the old
    // file untouched.
    if (!error.empty()) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + path.string() + ": not saved over a file that cannot be read: " + error);
        return false;
    }
    if (!WriteCompressedFileIn(folder, name, path.string(), image.data(), image.size(), &error, replace, flush)) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + path.string() + ": " + error);
        return false;
    }
    return true;
}

std::unique_ptr<ZT_LOADED_TREE> ZT_LoadTree(const std::filesystem::path& path, std::size_t maxContent,
                                            const std::string& logName, bool* unreadable, std::string* damage) {
    std::string error;
    std::optional<QD_BYTES> image = ReadCompressedFile(path, maxContent, &error);
    // Set on success too, so a caller can tell the null results apart: true means the file could
    // not be read, false means there was no content or its tree was damaged.
    if (unreadable != nullptr) {
        *unreadable = !error.empty();
    }
    if (!error.empty()) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + path.string() + ": " + error);
        return nullptr;
    }
    return ZT_ParseTree(std::move(image), path.string(), damage);
}

std::unique_ptr<ZT_LOADED_TREE> ZT_LoadTreeIn(const hvn::FileSystem::FolderHandle& folder,
                                              const std::filesystem::path& path, std::size_t maxContent,
                                              const std::string& logName, bool* unreadable, std::string* damage) {
    std::string error;
    // The file is found by its name in the held folder, whatever parent the path gives.
    std::optional<QD_BYTES> image =
        ReadCompressedFileIn(folder, path.filename().string(), path.string(), maxContent, &error);
    if (unreadable != nullptr) {
        *unreadable = !error.empty();
    }
    if (!error.empty()) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + path.string() + ": " + error);
        return nullptr;
    }
    return ZT_ParseTree(std::move(image), path.string(), damage);
}

std::unique_ptr<ZT_LOADED_TREE> ZT_ParseTree(std::optional<QD_BYTES> image,
                                             const std::string& source, std::string* damage) {
    // No content is not damage: null is returned with nothing logged and the damage text left
    // alone.
    if (!image || image->empty()) {
        return nullptr;
    }
    auto tree = std::make_unique<ZT_LOADED_TREE>();
    // The bytes move into the result before parsing, because the tree is read in place and they
    // must live as long as its root.
    tree->image = std::move(*image);
    try {
        tree->root.Parse(tree->image.data(), tree->image.size(), ZT_MAX_SAVE_NODES);
    } catch (const QD_NODE_ERROR& error) {
        const std::string line = "damaged file " + source + ": " + error.what();
        // The message goes to one place only: a caller that passes a damage pointer gets the text
        // and has to report it, as nothing is logged then.
        if (damage != nullptr) {
            *damage = line;
        } else {
            ZT_LogLine(hvn::LogKind::Warning, line);
        }
        return nullptr;
    }
    return tree;
}
