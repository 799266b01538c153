#include "sys/win/message_box.hpp"

#include <SDL.h>
#include <X11/Xatom.h>
#include <dlfcn.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "sys/win/debug_output.hpp"
#include "sys/win/display_loss.hpp"
#include "sys/win/gtk_toolkit.hpp"
#include "sys/win/process_thread.hpp"

namespace hvn::sys::win {

namespace {

bool IsHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void PrintInstead(std::string_view text, std::string_view caption) {
    std::string out;
    out.append(caption).append(": ").append(text).push_back('\n');
    WriteDebugOutput(out);
}

// The buttons of a box and the results its keys and its closing give; 0 where none is given.
struct Layout {
    MessageBoxContent::Button buttons[2];
    int count = 0;
    int returnResult = 0;
    int escapeResult = 0;
    int closedResult = 0;
};

Layout LayOut(uint32_t type) {
    switch (type & 0xF) {
    case MB_OKCANCEL: return {{{"OK", IDOK}, {"Cancel", IDCANCEL}}, 2, IDOK, IDCANCEL, IDCANCEL};
    case MB_YESNO: return {{{"Yes", IDYES}, {"No", IDNO}}, 2, IDYES, 0, 0};
    default: return {{{"OK", IDOK}}, 1, IDOK, IDOK, IDOK};
    }
}

Uint32 SdlIcon(uint32_t type) {
    switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    case MB_ICONINFORMATION:
    case MB_ICONQUESTION: return SDL_MESSAGEBOX_INFORMATION; // SDL has no question icon
    default: return 0;
    }
}

// Shows SDL's box on the calling thread; none when SDL cannot show it.
std::optional<int> ShowSdl(const std::string& text, const std::string& caption, uint32_t type) {
    const Layout layout = LayOut(type);
    SDL_MessageBoxButtonData buttons[2] = {};
    for (int i = 0; i < layout.count; ++i) {
        const auto& [label, result] = layout.buttons[i];
        Uint32 flags = 0;
        if (result == layout.returnResult) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (result == layout.escapeResult) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i] = {flags, result, label.c_str()};
    }
    const SDL_MessageBoxData data{SdlIcon(type), nullptr, caption.c_str(), text.c_str(), layout.count, buttons, nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) < 0) return std::nullopt;
    return pressed < 0 ? layout.closedResult : pressed;
}

constexpr struct {
    uint32_t icon;
    GtkMessageType gtkType;
} GtkIcons[] = {{MB_ICONERROR, GTK_MESSAGE_ERROR},
                {MB_ICONWARNING, GTK_MESSAGE_WARNING},
                {MB_ICONINFORMATION, GTK_MESSAGE_INFO},
                {MB_ICONQUESTION, GTK_MESSAGE_QUESTION}};

GtkMessageType GtkIcon(uint32_t type) {
    for (const auto& entry : GtkIcons)
        if (entry.icon == (type & 0xF0)) return entry.gtkType;
    return GTK_MESSAGE_OTHER;
}

// GDK's X11 back-end, looked up in the loaded toolkit.
struct GdkX11 {
#define HVN_GDK_X11_FUNCTIONS(X)                                                                           \
    X(gdk_x11_display_get_type) X(gdk_x11_display_get_xdisplay) X(gdk_x11_window_get_xid)                \
    X(gdk_x11_display_error_trap_push) X(gdk_x11_display_error_trap_pop_ignored) X(gdk_x11_display_error_trap_pop)
#define HVN_GDK_X11_POINTER(name) decltype(&::name) name = nullptr;
    HVN_GDK_X11_FUNCTIONS(HVN_GDK_X11_POINTER)
#undef HVN_GDK_X11_POINTER
};

// Null unless GDK runs on X11 (on Wayland the compositor places, frames and focuses the box).
// Process thread only.
const GdkX11* X11Of(const GtkToolkit& gtk) {
    static bool tried = false;
    static bool complete = true;
    static GdkX11 x11;
    if (!tried) {
        tried = true;
#define HVN_GDK_X11_LOOKUP(name)                                                               \
    x11.name = reinterpret_cast<decltype(&::name)>(::dlsym(gtk.library, #name));              \
    complete = complete && x11.name;
        HVN_GDK_X11_FUNCTIONS(HVN_GDK_X11_LOOKUP)
#undef HVN_GDK_X11_LOOKUP
    }
    if (!complete) return nullptr;
    GdkDisplay* display = gtk.gdk_display_get_default();
    if (!display || !gtk.g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(display), x11.gdk_x11_display_get_type()))
        return nullptr;
    return &x11;
}

// Our X calls on GDK's connection, whose errors (a window gone meanwhile) GDK would otherwise
// treat as fatal.
class X11Calls {
public:
    X11Calls(const GtkToolkit& gtk, const GdkX11& x11)
        : m_x11(x11), m_display(gtk.gdk_display_get_default()), m_x(x11.gdk_x11_display_get_xdisplay(m_display)) {
        m_x11.gdk_x11_display_error_trap_push(m_display);
    }
    ~X11Calls() {
        if (m_display) m_x11.gdk_x11_display_error_trap_pop_ignored(m_display);
    }
    X11Calls(const X11Calls&) = delete;
    X11Calls& operator=(const X11Calls&) = delete;
    ::Display* x() const { return m_x; }
    // Waits until the server has done the calls; the code of their first error, 0 for none.
    int finish() { return m_x11.gdk_x11_display_error_trap_pop(std::exchange(m_display, nullptr)); }

private:
    const GdkX11& m_x11;
    GdkDisplay* m_display;
    ::Display* m_x;
};

// The window a window's _NET_SUPPORTING_WM_CHECK names; 0 when it names none or is gone.
::Window CheckWindowOf(::Display* x, ::Window window) {
    const ::Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window named = 0;
    if (XGetWindowProperty(x, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = static_cast<::Window>(*reinterpret_cast<const unsigned long*>(data));
    if (data) XFree(data);
    return named;
}

// Whether a window manager frames, places and focuses our windows. On X11 a manager names a
// window of its own on the root, which names itself (a name a manager left behind when it went
// fails the second look). Process thread only.
bool WindowManagerRuns(const GtkToolkit& gtk) {
    const GdkX11* x11 = X11Of(gtk);
    if (!x11) return true;
    const X11Calls calls(gtk, *x11);
    const ::Window named = CheckWindowOf(calls.x(), DefaultRootWindow(calls.x()));
    return named != 0 && CheckWindowOf(calls.x(), named) == named;
}

// The window that has the keyboard; 0 when none does or the keys follow the pointer.
::Window FocusedWindow(const GtkToolkit& gtk) {
    const GdkX11* x11 = X11Of(gtk);
    if (!x11) return 0;
    const X11Calls calls(gtk, *x11);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(calls.x(), &focus, &revert);
    return focus == PointerRoot || focus == DefaultRootWindow(calls.x()) ? 0 : focus;
}

// Without a window manager no one gives a new window the keyboard: the box takes it as it shows,
// or its keys would still go to the game's window.
gboolean TakeFocusWhenMapped(GtkWidget* widget, GdkEvent*, gpointer toolkit) {
    const auto& gtk = *static_cast<const GtkToolkit*>(toolkit);
    const GdkX11* x11 = X11Of(gtk);
    GdkWindow* window = gtk.gtk_widget_get_window(widget);
    if (!x11 || !window) return FALSE;
    X11Calls calls(gtk, *x11);
    XSetInputFocus(calls.x(), x11->gdk_x11_window_get_xid(window), RevertToParent, CurrentTime);
    if (const int error = calls.finish()) {
        static bool told = false;
        if (!std::exchange(told, true))
            PrintInstead("could not take the keyboard (X error " + std::to_string(error) + "); a click answers it", "MessageBox");
    }
    return FALSE;
}

// A window manager is asked for the focus, and decides.
gboolean PresentWhenMapped(GtkWidget* widget, GdkEvent*, gpointer toolkit) {
    static_cast<const GtkToolkit*>(toolkit)->gtk_window_present(reinterpret_cast<GtkWindow*>(widget));
    return FALSE;
}

// The box had the keyboard and went: the window that had it before gets it back, unless another
// has taken it meanwhile (a window manager does this itself).
void GiveFocusBack(const GtkToolkit& gtk, ::Window previous) {
    const GdkX11* x11 = X11Of(gtk);
    if (!x11 || FocusedWindow(gtk) != 0) return;
    const X11Calls calls(gtk, *x11);
    XSetInputFocus(calls.x(), previous, RevertToParent, CurrentTime);
    // Done before the box's answer is: the caller's next key goes where it went before.
    XSync(calls.x(), False);
}

// GTK's box for the arguments, built but not shown. Without a window manager nothing draws its
// title bar, so the caption heads the box instead. Process thread only.
GtkDialog* BuildGtk(const GtkToolkit& gtk, const std::string& text, const std::string& caption, uint32_t type, bool windowManager) {
    const bool headed = !windowManager && !caption.empty();
    GtkWidget* widget =
        gtk.gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GtkIcon(type), GTK_BUTTONS_NONE, "%s", headed ? caption.c_str() : text.c_str());
    if (!widget) return nullptr;
    auto* dialog = reinterpret_cast<GtkDialog*>(widget);
    auto* window = reinterpret_cast<GtkWindow*>(widget);
    if (headed) gtk.gtk_message_dialog_format_secondary_text(reinterpret_cast<GtkMessageDialog*>(widget), "%s", text.c_str());
    gtk.gtk_window_set_title(window, caption.c_str());
    // No window of ours is its parent: it must not open behind the game's, nor in a corner.
    gtk.gtk_window_set_keep_above(window, TRUE);
    gtk.gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk.g_signal_connect_data(widget, "map-event",
                              reinterpret_cast<GCallback>(windowManager ? &PresentWhenMapped : &TakeFocusWhenMapped),
                              const_cast<GtkToolkit*>(&gtk), nullptr, GConnectFlags{});
    const Layout layout = LayOut(type);
    for (int i = 0; i < layout.count; ++i) gtk.gtk_dialog_add_button(dialog, layout.buttons[i].label.c_str(), layout.buttons[i].result);
    gtk.gtk_dialog_set_default_response(dialog, layout.returnResult);
    return dialog;
}

// Shows GTK's box and waits; none when it cannot be built. Process thread only.
std::optional<int> ShowGtk(const GtkToolkit& gtk, const std::string& text, const std::string& caption, uint32_t type) {
    const bool windowManager = WindowManagerRuns(gtk);
    GtkDialog* dialog = BuildGtk(gtk, text, caption, type, windowManager);
    if (!dialog) return std::nullopt;
    const ::Window previous = windowManager ? 0 : FocusedWindow(gtk);
    const int response = gtk.gtk_dialog_run(dialog);
    gtk.gtk_widget_destroy(reinterpret_cast<GtkWidget*>(dialog));
    FlushClosedDialogs(gtk);
    if (previous) GiveFocusBack(gtk, previous);
    // Escape, the close button or the window's end give GTK's own responses, all below 0.
    return response > 0 ? response : LayOut(type).closedResult;
}

MessageBoxContent ReadGtk(const GtkToolkit& gtk, GtkDialog* dialog) {
    MessageBoxContent content;
    auto* window = reinterpret_cast<GtkWindow*>(dialog);
    if (const char* title = gtk.gtk_window_get_title(window)) content.caption = title;
    gchar* text = nullptr;
    GtkMessageType gtkType = GTK_MESSAGE_OTHER;
    gtk.g_object_get(dialog, "text", &text, "message-type", &gtkType, nullptr);
    gchar* secondary = nullptr;
    gtk.g_object_get(dialog, "secondary-text", &secondary, nullptr);
    // A box headed by its caption holds the message as its second text.
    if (secondary) content.text = secondary;
    else if (text) content.text = text;
    gtk.g_free(text);
    gtk.g_free(secondary);
    GtkWidget* area = gtk.gtk_message_dialog_get_message_area(reinterpret_cast<GtkMessageDialog*>(dialog));
    GList* children = area ? gtk.gtk_container_get_children(reinterpret_cast<GtkContainer*>(area)) : nullptr;
    for (GList* child = children; child; child = child->next) {
        auto* widget = static_cast<GtkWidget*>(child->data);
        if (!gtk.g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(widget), gtk.gtk_label_get_type()) ||
            !gtk.gtk_widget_get_visible(widget))
            continue;
        const char* label = gtk.gtk_label_get_text(reinterpret_cast<GtkLabel*>(widget));
        content.labels.emplace_back(label ? label : "");
    }
    gtk.g_list_free(children);
    for (const auto& entry : GtkIcons)
        if (entry.gtkType == gtkType) content.icon = entry.icon;
    // Every result a box may give, in the order the buttons are laid out.
    for (const int result : {IDOK, IDCANCEL, IDYES, IDNO}) {
        GtkWidget* button = gtk.gtk_dialog_get_widget_for_response(dialog, result);
        if (!button) continue;
        const char* label = gtk.gtk_button_get_label(reinterpret_cast<GtkButton*>(button));
        content.buttons.push_back({label ? label : "", result});
    }
    if (GtkWidget* byDefault = gtk.gtk_window_get_default_widget(window))
        content.defaultResult = gtk.gtk_dialog_get_response_for_widget(dialog, byDefault);
    return content;
}

} // namespace

void ShowBoxesWithoutThreads() noexcept { RefuseToolkit(); }

bool CanShowMessageBoxes() {
    // Nobody is there to answer after a log-out, nor where our window was taken away.
    if (DisplayLost()) return false;
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (IsHeadlessDriver(driver)) return false;
    return HasDisplay();
}

int MessageBox(std::string_view textUtf8, std::string_view captionUtf8, uint32_t type) {
    std::optional<int> result;
    if (CanShowMessageBoxes()) {
        const std::string text(textUtf8);
        const std::string caption(captionUtf8);
        RunWithToolkit([&](const GtkToolkit& gtk) { result = ShowGtk(gtk, text, caption, type); });
        if (!result) RunOnProcessThread([&] { result = ShowSdl(text, caption, type); });
    }
    if (!result) PrintInstead(textUtf8, captionUtf8);
    return result.value_or(0);
}

std::optional<MessageBoxContent> ReadToolkitMessageBox(std::string_view textUtf8, std::string_view captionUtf8, uint32_t type) {
    std::optional<MessageBoxContent> content;
    RunWithToolkit([&](const GtkToolkit& gtk) {
        GtkDialog* dialog = BuildGtk(gtk, std::string(textUtf8), std::string(captionUtf8), type, WindowManagerRuns(gtk));
        if (!dialog) return;
        content = ReadGtk(gtk, dialog);
        gtk.gtk_widget_destroy(reinterpret_cast<GtkWidget*>(dialog));
    });
    return content;
}

} // namespace hvn::sys::win
