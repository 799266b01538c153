/*
 * Writes through a uniquely named temporary file that is renamed onto the target.
 */
#include "framework/core/atomic_write.hpp"

#include <cstdio>

#include "framework/core/file_system.hpp"
#include "framework/core/unicode.hpp"

namespace hvn::FileSystem {

bool WriteAtomically(FilePathView path, const std::function<bool(const FilePath& temporaryPath)>& write) {
    if (path.empty()) return false;
    FilePath fullPath;
    const FilePath folder = ParentPath(path, 0, &fullPath);
    // Using the target's own folder keeps the rename within one directory.
    const FilePath temporary = detail::CreateUniqueFile(folder, FileName(fullPath) + U".part-");
    if (temporary.empty()) return false;
    // A failed write skips the rename, leaving the target as it was.
    if (write(temporary) && std::rename(Unicode::ToUTF8(temporary).c_str(), Unicode::ToUTF8(fullPath).c_str()) == 0) {
        return true;
    }
    Remove(temporary, false);
    return false;
}

} // namespace hvn::FileSystem
