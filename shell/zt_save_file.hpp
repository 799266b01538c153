#pragma once
// Reading and writing the player's save files ("score.bin", replays): a data tree serialised
// into the compressed container, in the project's save folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QD/codec.hpp"
#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "framework/core/api/logger.hpp"
#include "shell/zt_game_path.hpp"

class QD_PROJECT;

// The save file's name in the save folder.
inline constexpr const char* ZT_SCORE_FILE_NAME = "score.bin";

// The save folder: the folder the running program chose (trustedSaveFolder, taken as it is), else
// the project's SAVEFOLDER read through ZT_GamePath ("." when it is empty), beneath the folder
// HALVERN_SAVE_ROOT names when it is set (ZT_SaveRoot), else beneath the game's folder. Refused when SAVEFOLDER
// would leave the game's folder: a downloaded game must not make the player read or write its saves
// elsewhere, and the player then saves nowhere.
ZT_GAME_PATH ZT_SaveFolderOf(const QD_PROJECT& project);
// ZT_SaveFolderOf's path: empty when it is refused.
std::filesystem::path ZT_SaveFolder(const QD_PROJECT& project);

// Serialises root and writes it to path, creating SAVEFOLDER first when it is set. The old file
// stays whole on failure, and is never replaced when it exists but cannot be read. False, with an
// error log line naming the operation, on any failure.
bool ZT_WriteTree(const QD_PROJECT& project, const QD_NODE& root, const std::filesystem::path& path,
                  const std::string& logName);
// The two halves of ZT_WriteTree: the tree's image, and its write into path after making folder
// (the project's save folder; "." makes none), with the same checks; an empty folder or path (a
// refused save folder) writes nothing. The write takes no project,
// so any thread may run it. With replace, the written file takes path's name through it; flush
// says whether the write waits for the disk (WriteCompressedFile).
std::vector<std::uint8_t> ZT_SerializeTree(const QD_NODE& root);
// The folder is opened as ZT_OpenSaveFolder opens it (a link on the way refused), then written
// through (ZT_WriteImageIn).
bool ZT_WriteImage(const std::filesystem::path& folder, const std::vector<std::uint8_t>& image,
                   const std::filesystem::path& path, const std::string& logName,
                   const COMPRESSED_FILE_REPLACE& replace = {},
                   COMPRESSED_FILE_FLUSH flush = COMPRESSED_FILE_FLUSH::Flushed);
// The write into the held save folder, of path's name there (path names it in the log); replace
// is given the temporary's name and that name.
bool ZT_WriteImageIn(const hvn::FileSystem::FolderHandle& folder, const std::vector<std::uint8_t>& image,
                     const std::filesystem::path& path, const std::string& logName,
                     const COMPRESSED_FILE_REPLACE& replace = {},
                     COMPRESSED_FILE_FLUSH flush = COMPRESSED_FILE_FLUSH::Flushed);

// Most nodes a save, replay or demo tree may have: score.bin holds 1,001, a replay one. About
// 15 MB of nodes, where QD_NODE::kMaxNodes would let a 26 MB replay make over 100 MB.
inline constexpr std::int32_t ZT_MAX_SAVE_NODES = 65536;

// A file image and the tree parsed over it (the tree borrows the image).
struct ZT_LOADED_TREE {
    QD_BYTES image;
    QD_NODE root{QD_NODE::NoBuffer{}};
};

// Parses a decoded container. Null when there is nothing, or (with a warning naming source, or
// the warning's text in *damage when given, for a caller that names only some) when the image is
// not a sound tree or has more than ZT_MAX_SAVE_NODES nodes.
std::unique_ptr<ZT_LOADED_TREE> ZT_ParseTree(std::optional<QD_BYTES> image,
                                             const std::string& source, std::string* damage = nullptr);

// Reads and parses the save file at path, of at most maxContent bytes of content. Null when it
// is missing, empty, too large or damaged, or when it exists but cannot be read; that last case
// is logged as an error (after logName) and reported in *unreadable when given. A damaged tree's
// warning goes into *damage when given (ZT_ParseTree).
std::unique_ptr<ZT_LOADED_TREE> ZT_LoadTree(const std::filesystem::path& path, std::size_t maxContent,
                                            const std::string& logName, bool* unreadable = nullptr,
                                            std::string* damage = nullptr);

// ZT_LoadTree of path's name in the held save folder, a link there never followed.
std::unique_ptr<ZT_LOADED_TREE> ZT_LoadTreeIn(const hvn::FileSystem::FolderHandle& folder,
                                              const std::filesystem::path& path, std::size_t maxContent,
                                              const std::string& logName, bool* unreadable = nullptr,
                                              std::string* damage = nullptr);

// One log entry from UTF-8 text.
void ZT_LogLine(hvn::LogKind kind, const std::string& utf8);
