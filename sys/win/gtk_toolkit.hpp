#pragma once
// GTK, loaded when the first system dialog opens, never at start-up: only its headers are used
// at build time. The file dialogs and the message boxes share the one loaded library.
#include <gtk/gtk.h>

#include <functional>

namespace hvn::sys::win {

// The GTK functions the dialogs use, looked up when GTK is loaded.
struct GtkToolkit {
#define HVN_GTK_FUNCTIONS(X)                                                                                         \
    X(gtk_disable_setlocale) X(gtk_init_check) X(gtk_file_chooser_native_new) X(gtk_native_dialog_run)             \
    X(gtk_file_chooser_add_filter) X(gtk_file_filter_new) X(gtk_file_filter_set_name) X(gtk_file_filter_add_pattern) \
    X(gtk_file_chooser_set_current_folder) X(gtk_file_chooser_set_do_overwrite_confirmation)                        \
    X(gtk_file_chooser_get_filename) X(gtk_events_pending) X(gtk_main_iteration_do) X(g_object_unref) X(g_free)    \
    X(gdk_display_get_default) X(gdk_display_sync) X(gtk_message_dialog_new) X(gtk_window_set_title)               \
    X(gtk_window_get_title) X(gtk_dialog_add_button) X(gtk_dialog_set_default_response) X(gtk_dialog_run)          \
    X(gtk_widget_destroy) X(gtk_window_set_keep_above) X(gtk_dialog_get_widget_for_response)                       \
    X(gtk_dialog_get_response_for_widget) X(gtk_window_get_default_widget) X(gtk_button_get_label) X(g_object_get)   \
    X(gtk_window_set_position) X(gtk_window_present) X(g_signal_connect_data) X(gtk_widget_get_window)             \
    X(gtk_message_dialog_format_secondary_text) X(gtk_message_dialog_get_message_area)                             \
    X(gtk_container_get_children) X(g_list_free) X(gtk_widget_get_visible) X(gtk_label_get_type)                  \
    X(gtk_label_get_text) X(g_type_check_instance_is_a)
#define HVN_GTK_POINTER(name) decltype(&::name) name = nullptr;
    HVN_GTK_FUNCTIONS(HVN_GTK_POINTER)
#undef HVN_GTK_POINTER
    // The loaded library, for the back-end functions only some callers look up (GDK's X11 ones,
    // whose header brings Xlib's macros).
    void* library = nullptr;
};

// Whether DISPLAY or WAYLAND_DISPLAY names a display.
bool HasDisplay();

// On the process thread (waiting for it from any other): loads and starts GTK once and passes it
// to use. False, use not called, when there is no display or GTK cannot start (then it is never
// tried again), or, before it has started, when the system would not give GTK's threads now or
// RefuseToolkit was called.
bool RunWithToolkit(const std::function<void(const GtkToolkit&)>& use);

// Lets closed dialogs leave the screen now, not at the next dialog. Process thread only.
void FlushClosedDialogs(const GtkToolkit& gtk);

// Whether GTK has been started in this process.
bool IsToolkitStarted();

// GTK is not started from now on: the process met a thread or memory it could not have, and GTK
// ends the process when one of its threads cannot start. Boxes are then SDL's, which start no
// thread, or lines on stderr. Any thread.
void RefuseToolkit() noexcept;

} // namespace hvn::sys::win
