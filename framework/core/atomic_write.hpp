#pragma once
// Replacing a file only with a complete new one: the content goes to a new file beside the
// target, which takes the target's name once it is written whole. A failed write leaves the old
// file (or none) and no partial file.
#include <functional>

#include "framework/core/file_path.hpp"

namespace hvn::FileSystem {

// write(temporaryPath) fills the temporary file and says whether it succeeded. Missing parent
// folders are created. False when the temporary cannot be made, write fails or the rename does.
bool WriteAtomically(FilePathView path, const std::function<bool(const FilePath& temporaryPath)>& write);

} // namespace hvn::FileSystem
