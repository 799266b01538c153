#pragma once
// The system's font folders, where the engine also looks for the colour-emoji face that its own
// font folder lacks (distributions ship it as a package of its own).
#include "framework/core/base/array.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"

namespace hvn::detail {

// $XDG_DATA_HOME/fonts/, then fonts/ under each folder of $XDG_DATA_DIRS, in that order.
Array<FilePath> SystemFontDirectories();
// The first regular file named fileName under the folders, each searched a few levels deep (the
// smallest path of one folder wins); empty when none holds it.
FilePath FindFontFile(StringView fileName, const Array<FilePath>& folders);

} // namespace hvn::detail
