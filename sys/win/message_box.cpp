#include "sys/win/message_box.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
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

// GTK's box for the arguments, built but not shown. Process thread only.
GtkDialog* BuildGtk(const GtkToolkit& gtk, const std::string& text, const std::string& caption, uint32_t type) {
    GtkWidget* widget = gtk.gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GtkIcon(type), GTK_BUTTONS_NONE, "%s", text.c_str());
    if (!widget) return nullptr;
    auto* dialog = reinterpret_cast<GtkDialog*>(widget);
    gtk.gtk_window_set_title(reinterpret_cast<GtkWindow*>(widget), caption.c_str());
    // No window of ours is its parent: it must not open behind the game's.
    gtk.gtk_window_set_keep_above(reinterpret_cast<GtkWindow*>(widget), TRUE);
    const Layout layout = LayOut(type);
    for (int i = 0; i < layout.count; ++i) gtk.gtk_dialog_add_button(dialog, layout.buttons[i].label.c_str(), layout.buttons[i].result);
    gtk.gtk_dialog_set_default_response(dialog, layout.returnResult);
    return dialog;
}

// Shows GTK's box and waits; none when it cannot be built. Process thread only.
std::optional<int> ShowGtk(const GtkToolkit& gtk, const std::string& text, const std::string& caption, uint32_t type) {
    GtkDialog* dialog = BuildGtk(gtk, text, caption, type);
    if (!dialog) return std::nullopt;
    const int response = gtk.gtk_dialog_run(dialog);
    gtk.gtk_widget_destroy(reinterpret_cast<GtkWidget*>(dialog));
    FlushClosedDialogs(gtk);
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
    if (text) content.text = text;
    gtk.g_free(text);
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

bool CanShowMessageBoxes() {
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
        GtkDialog* dialog = BuildGtk(gtk, std::string(textUtf8), std::string(captionUtf8), type);
        if (!dialog) return;
        content = ReadGtk(gtk, dialog);
        gtk.gtk_widget_destroy(reinterpret_cast<GtkWidget*>(dialog));
    });
    return content;
}

} // namespace hvn::sys::win
