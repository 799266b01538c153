#pragma once
// Where the save folder is held: opened once, part by part beneath the folder it lies in, no link
// followed (hvn::FileSystem::FolderHandle), and every file of it reached through that handle for
// the run. A game's save folder (its SAVEFOLDER, a path relative to the game's folder) is opened
// beneath the game's folder, the folder the program runs in, held from the start
// (hvn::FileSystem::RunFolder); beneath the folder HALVERN_SAVE_ROOT names instead when the user
// sets it: a user who keeps the saves elsewhere on purpose (a sync folder, another disk) names the
// place there, since a link the user made cannot be told from one a stranger's archive brought. A
// folder the running program chose itself (an absolute path: the demo's under XDG_DATA_HOME) and
// the root the user named are the user's own: links on them are followed.
#include <filesystem>
#include <string>

#include "framework/core/io/folder_handle.hpp"

// The variable that names the folder the game's save folders are made in, in place of the game's
// folder.
inline constexpr const char* ZT_SAVE_ROOT_VARIABLE = "HALVERN_SAVE_ROOT";

// The folder the variable names; empty when it is unset or empty.
std::filesystem::path ZT_SaveRoot();

struct ZT_HELD_FOLDER {
    hvn::FileSystem::SharedFolder folder; // null when it could not be opened
    int error = 0;                        // errno of the step that failed
    std::string reason;                   // why, for a line; empty when held
};

// Opens the save folder named as ZT_SaveFolderOf gives it (relative: beneath the game's folder;
// under ZT_SaveRoot: beneath it; absolute: the program's own), making the missing parts when
// create. A link on the way (ELOOP) is refused with a reason that says how to keep the saves
// elsewhere.
ZT_HELD_FOLDER ZT_OpenSaveFolder(const std::filesystem::path& folder, bool create);
