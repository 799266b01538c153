/*
 * Lists the XDG font folders and finds a file in them by its exact name. The list's order is the
 * search order: the data home comes first, so a font there hides one of the same name in the later
 * folders. Nothing is cached; each search walks the disk again.
 */
#include "framework/font/system_font_folders.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "framework/core/io/xdg.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn::detail {

namespace fs = std::filesystem;

namespace {

// fonts/<format>/<family>/file is the usual depth; a deeper or huge tree is not walked further.
constexpr int MaxFolderDepth = 4;
constexpr size_t MaxEntriesPerFolder = 100'000;

FilePath FolderPath(const std::string& folder) { return Unicode::FromUTF8(folder + "/fonts/"); }

} // namespace

Array<FilePath> SystemFontDirectories() {
    Array<FilePath> folders;
    if (const std::string dataHome = XdgDataHome(); !dataHome.empty()) folders.push_back(FolderPath(dataHome));
    for (const std::string& dir : XdgDataDirs()) folders.push_back(FolderPath(dir));
    return folders;
}

FilePath FindFontFile(StringView fileName, const Array<FilePath>& folders) {
    const std::string name = String(fileName).narrow();
    if (name.empty()) return {};
    for (const FilePath& folder : folders) {
        std::error_code ec;
        fs::recursive_directory_iterator it(folder.narrow(), fs::directory_options::skip_permission_denied, ec);
        if (ec) continue;
        std::string best;
        size_t visited = 0;
        for (const fs::recursive_directory_iterator end; it != end && visited < MaxEntriesPerFolder; it.increment(ec)) {
            if (ec) break;
            ++visited;
            const fs::directory_entry& entry = *it;
            // Entries right inside the folder have depth 0, so a directory at depth 3 is not
            // entered: a/b/c/file is found, a/b/c/d/file is not.
            if (entry.is_directory(ec) && it.depth() + 1 >= MaxFolderDepth) it.disable_recursion_pending();
            if (entry.path().filename() != name || !entry.is_regular_file(ec)) continue;
            // Directory order is unspecified, so the walk goes on after a match; stopping at the
            // first could give different results on different machines.
            if (best.empty() || entry.path().string() < best) best = entry.path().string();
        }
        if (!best.empty()) return Unicode::FromUTF8(best);
    }
    return {};
}

} // namespace hvn::detail
