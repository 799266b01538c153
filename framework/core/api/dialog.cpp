/*
 * Turns the framework's filters and strings into UTF-8 for the system dialog and turns the chosen
 * path back. Opening and saving share Show and differ only in the dialog kind.
 */
#include "framework/core/api/dialog.hpp"

#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/dialog/file_dialog.hpp"

namespace hvn::Dialog {

namespace {

namespace dialog = sys::dialog;

Optional<FilePath> Show(dialog::DialogKind kind, const Array<FileFilter>& filters, const String& defaultPath, const String& title) {
    std::vector<dialog::FilterSpec> specs;
    specs.reserve(filters.size());
    for (const FileFilter& filter : filters) {
        // One spec per filter, in the caller's order; a filter without extensions becomes "*.*"
        // and so still gets an entry.
        specs.push_back({Unicode::ToUTF8(filter.name), Unicode::ToUTF8(detail::FilterPatternText(filter))});
    }
    const std::optional<std::string> chosen = dialog::ShowFileDialog(kind, specs, Unicode::ToUTF8(defaultPath), Unicode::ToUTF8(title));
    // Returning here keeps a cancelled or failed dialog from being turned into a path.
    if (!chosen) return none;
    return FileSystem::FullPath(Unicode::FromUTF8(*chosen));
}

} // namespace

Optional<FilePath> OpenFile(const Array<FileFilter>& filters, const String& defaultPath, const String& title) {
    return Show(dialog::DialogKind::Open, filters, defaultPath, title);
}

Optional<FilePath> SaveFile(const Array<FileFilter>& filters, const String& defaultPath, const String& title) {
    return Show(dialog::DialogKind::Save, filters, defaultPath, title);
}

} // namespace hvn::Dialog
