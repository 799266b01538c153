/*
 * ShowFileDialog passes a callback to RunWithToolkit, and the callback runs Show with the GTK
 * function table. Show builds a native chooser, applies filters, folder and title, runs it, and
 * copies the chosen name out before releasing the chooser. The callback captures the caller's
 * arguments and result by reference, so it must finish before ShowFileDialog returns.
 */
#include "sys/dialog/file_dialog.hpp"

#include <cctype>
#include <filesystem>

#include "sys/win/gtk_toolkit.hpp"

namespace hvn::sys::dialog {

namespace {

using Gtk = win::GtkToolkit;

// "*.png" as a pattern matching either case ("*.[pP][nN][gG]"), as the system's dialogs do;
// "*.*" matches every name, with a dot or not.
std::string CaseFreePattern(std::string_view pattern) {
    if (pattern == "*.*") return "*";
    std::string out;
    for (const char c : pattern) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for UTF-8 bytes.
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// Splits the patterns at ';' and skips empty pieces, so "*.jpg;;*.png" adds two patterns.
void AddFilter(const Gtk& gtk, GtkFileChooser* chooser, const FilterSpec& spec) {
    GtkFileFilter* filter = gtk.gtk_file_filter_new();
    gtk.gtk_file_filter_set_name(filter, spec.name.c_str());
    std::string_view rest = spec.patterns;
    while (true) {
        const size_t end = rest.find(';');
        const std::string_view pattern = rest.substr(0, end);
        if (!pattern.empty()) gtk.gtk_file_filter_add_pattern(filter, CaseFreePattern(pattern).c_str());
        // Must come before the removal: npos + 1 wraps to 0, so nothing would be removed and the
        // loop would never end.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // The chooser takes the filter's floating reference.
    gtk.gtk_file_chooser_add_filter(chooser, filter);
}

std::optional<std::string> Show(const Gtk& gtk, DialogKind kind, const std::vector<FilterSpec>& filters, std::string_view startFolder,
                                std::string_view title) {
    const bool save = kind == DialogKind::Save;
    // Copied because a string_view need not end in a null, which GTK's C strings require.
    const std::string titleText(title.empty() ? (save ? "Save File" : "Open File") : title);
    GtkFileChooserNative* native = gtk.gtk_file_chooser_native_new(
        titleText.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    if (!native) return std::nullopt;
    auto* chooser = reinterpret_cast<GtkFileChooser*>(native);
    for (const FilterSpec& spec : filters) AddFilter(gtk, chooser, spec);
    if (!startFolder.empty()) {
        std::error_code error;
        const std::string folder(startFolder);
        // A folder that does not exist opens the dialog where it would open anyway.
        if (std::filesystem::is_directory(folder, error)) gtk.gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    }
    if (save) gtk.gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);

    std::optional<std::string> chosen;
    if (gtk.gtk_native_dialog_run(reinterpret_cast<GtkNativeDialog*>(native)) == GTK_RESPONSE_ACCEPT) {
        // Can be null even after acceptance, when the choice has no local path; the result then
        // stays empty. The returned string is the caller's to free, hence the copy and g_free.
        if (char* name = gtk.gtk_file_chooser_get_filename(chooser)) {
            chosen = std::string(name);
            gtk.g_free(name);
        }
    }
    gtk.g_object_unref(native);
    win::FlushClosedDialogs(gtk);
    return chosen;
}

} // namespace

std::optional<std::string> ShowFileDialog(DialogKind kind, const std::vector<FilterSpec>& filters, std::string_view startFolder,
                                          std::string_view title) {
    // Stays empty if the callback does not run, so that case looks the same to the caller as a
    // cancelled dialog.
    std::optional<std::string> chosen;
    win::RunWithToolkit([&](const Gtk& gtk) { chosen = Show(gtk, kind, filters, startFolder, title); });
    return chosen;
}

bool IsToolkitStarted() { return win::IsToolkitStarted(); }

} // namespace hvn::sys::dialog
