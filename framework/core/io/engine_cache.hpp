#pragma once
// Looking into the engine cache (EngineCacheDirectory(), under $XDG_DATA_HOME). Whatever the
// engine unpacks or copies there it can also do without, so a cache that cannot be looked into
// is said in the log and passed by: it never stops the engine.
#include "framework/core/io/file_path.hpp"

namespace hvn {

enum class CachedFile {
    Present,  // something is there; the caller judges what
    Absent,   // nothing there yet: the caller may put it there
    Unusable, // the cache cannot be looked into there; said in the log
};

// Looks for path, a file or folder inside the engine cache (links followed). When the system
// cannot look at it (a link loop, a folder that cannot be read, a name too long), a warning names
// the cache folder, the part of the path at fault and what goes on without the cache (`without`,
// for example "the system's sound font is used"), and the answer is Unusable.
CachedFile FindCachedFile(FilePathView path, StringView without);

} // namespace hvn
