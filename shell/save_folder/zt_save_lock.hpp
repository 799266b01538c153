#pragma once
// The save folder's lock: one player at a time for a save folder. Two players started on one
// folder (a double click, a second terminal) would each write the rankings and settings they read
// at their start, and the one that ends last would replace the other's without a word. The lock is
// flock on ZT_SAVE_LOCK_NAME in the folder, held while the object lives; the system drops it when
// the process ends, however it ends, so it is never left behind. The file is opened without
// following a link and without waiting (anything but a regular file there is refused), kept from
// the programs the player starts (close-on-exec), and never removed: a removed lock file would let
// a third player lock a new one beside a holder of the old.
#include <filesystem>
#include <string>

#include "framework/core/io/folder_handle.hpp"

// The lock file's name in the save folder.
inline constexpr const char* ZT_SAVE_LOCK_NAME = "score.bin.lock";

class ZT_SAVE_LOCK {
public:
    enum class STATE {
        Held,          // this player writes the folder
        HeldElsewhere, // another process holds it: another player runs with this folder
        Failed,        // the folder or its lock file cannot be made or opened (Error says why)
    };

    // Opens the save folder (ZT_OpenSaveFolder: a link on the way refused), making it and its
    // missing parents as a save would, then takes the lock in it without waiting.
    explicit ZT_SAVE_LOCK(const std::filesystem::path& folder);
    ~ZT_SAVE_LOCK();
    ZT_SAVE_LOCK(const ZT_SAVE_LOCK&) = delete;
    ZT_SAVE_LOCK& operator=(const ZT_SAVE_LOCK&) = delete;

    STATE State() const noexcept { return m_state; }
    // The lock file's path.
    const std::filesystem::path& Path() const noexcept { return m_path; }
    // When the lock is not held: the step that failed and the system's reason.
    const std::string& Error() const noexcept { return m_error; }
    // The save folder the lock is held in, for the run: null unless Held.
    const hvn::FileSystem::SharedFolder& Folder() const noexcept { return m_folder; }

private:
    std::filesystem::path m_path;
    hvn::FileSystem::SharedFolder m_folder;
    int m_fd = -1;
    STATE m_state = STATE::Failed;
    std::string m_error;
};
