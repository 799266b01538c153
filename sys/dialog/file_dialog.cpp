#include "sys/dialog/file_dialog.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "sys/win/process_thread.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace hvn::sys::dialog {

namespace {

// The GTK functions the dialogs use, looked up when GTK is loaded.
struct Gtk {
#define HVN_GTK_FUNCTIONS(X)                                                                                         \
    X(gtk_disable_setlocale) X(gtk_init_check) X(gtk_file_chooser_native_new) X(gtk_native_dialog_run)             \
    X(gtk_file_chooser_add_filter) X(gtk_file_filter_new) X(gtk_file_filter_set_name) X(gtk_file_filter_add_pattern) \
    X(gtk_file_chooser_set_current_folder) X(gtk_file_chooser_set_do_overwrite_confirmation)                        \
    X(gtk_file_chooser_get_filename) X(gtk_events_pending) X(gtk_main_iteration_do) X(g_object_unref) X(g_free)    \
    X(gdk_display_get_default) X(gdk_display_sync)
#define HVN_GTK_POINTER(name) decltype(&::name) name = nullptr;
    HVN_GTK_FUNCTIONS(HVN_GTK_POINTER)
#undef HVN_GTK_POINTER
};

std::atomic<bool> s_started{false};

// Loads and starts GTK once; null when there is no display or GTK cannot start (then it is never
// tried again). Process thread only.
const Gtk* StartToolkit() {
    static bool tried = false;
    static Gtk gtk;
    if (tried) return s_started ? &gtk : nullptr;
    tried = true;
    void* library = ::dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    bool complete = true;
#define HVN_GTK_LOOKUP(name)                                                           \
    gtk.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));          \
    complete = complete && gtk.name;
    HVN_GTK_FUNCTIONS(HVN_GTK_LOOKUP)
#undef HVN_GTK_LOOKUP
    // The library stays loaded: GTK cannot be unloaded once started.
    if (!complete) return nullptr;
    // GTK would otherwise switch the whole process to the user's locale (number formats included).
    gtk.gtk_disable_setlocale();
    if (!gtk.gtk_init_check(nullptr, nullptr)) return nullptr;
    s_started = true;
    return &gtk;
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// "*.png" as a pattern matching either case ("*.[pP][nN][gG]"), as the system's dialogs do;
// "*.*" matches every name, with a dot or not.
std::string CaseFreePattern(std::string_view pattern) {
    if (pattern == "*.*") return "*";
    std::string out;
    for (const char c : pattern) {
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

void AddFilter(const Gtk& gtk, GtkFileChooser* chooser, const FilterSpec& spec) {
    GtkFileFilter* filter = gtk.gtk_file_filter_new();
    gtk.gtk_file_filter_set_name(filter, spec.name.c_str());
    std::string_view rest = spec.patterns;
    while (true) {
        const size_t end = rest.find(';');
        const std::string_view pattern = rest.substr(0, end);
        if (!pattern.empty()) gtk.gtk_file_filter_add_pattern(filter, CaseFreePattern(pattern).c_str());
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // The chooser takes the filter's floating reference.
    gtk.gtk_file_chooser_add_filter(chooser, filter);
}

std::optional<std::string> Show(const Gtk& gtk, DialogKind kind, const std::vector<FilterSpec>& filters, std::string_view startFolder,
                                std::string_view title) {
    const bool save = kind == DialogKind::Save;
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
        if (char* name = gtk.gtk_file_chooser_get_filename(chooser)) {
            chosen = std::string(name);
            gtk.g_free(name);
        }
    }
    gtk.g_object_unref(native);
    // Let the closed dialog leave the screen now, not at the next dialog. Handling the pending
    // events alone now and then left its unmap unsent, the window up with no one to answer it:
    // the sync sends every request and waits until the display has done them.
    for (int i = 0; i < 1000 && gtk.gtk_events_pending(); ++i) gtk.gtk_main_iteration_do(FALSE);
    if (GdkDisplay* display = gtk.gdk_display_get_default()) gtk.gdk_display_sync(display);
    return chosen;
}

} // namespace

std::optional<std::string> ShowFileDialog(DialogKind kind, const std::vector<FilterSpec>& filters, std::string_view startFolder,
                                          std::string_view title) {
    if (!HasDisplay()) return std::nullopt;
    std::optional<std::string> chosen;
    win::RunOnProcessThread([&] {
#if defined(__SANITIZE_ADDRESS__)
        // GTK, once started, keeps its process-wide state (fonts, themes, caches) to the end.
        __lsan_disable();
#endif
        if (const Gtk* gtk = StartToolkit()) chosen = Show(*gtk, kind, filters, startFolder, title);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    });
    return chosen;
}

bool IsToolkitStarted() { return s_started; }

} // namespace hvn::sys::dialog
