#pragma once
// Message boxes shaped after the Win32 call: type flags in, the pressed button's code out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvn::sys::win {

// Buttons.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_YESNO = 0x4;
// Icons.
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;

// Results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// False without a display, once it is lost (DisplayLost), or when SDL_VIDEODRIVER names a driver
// that has none (offscreen, dummy).
bool CanShowMessageBoxes();

// From now on boxes start no thread: SDL's box (or stderr), never GTK's, whose threads end the
// process when they cannot start. For a process that met a thread or memory it could not have.
// Any thread.
void ShowBoxesWithoutThreads() noexcept;

// Shows a modal box on the process thread and waits for it (any thread may call): GTK's, else
// SDL's (which needs X core fonts or zenity on X11; SDL's alone after ShowBoxesWithoutThreads, or
// when the system would not give GTK's threads now). Returns the button's code; IDCANCEL when an
// OK/Cancel box is closed, IDOK when an OK box is closed, 0 when a Yes/No box is closed; 0 when no
// box could be shown, in which case the caption and text are written to stderr.
int MessageBox(std::string_view textUtf8, std::string_view captionUtf8, uint32_t type);

// What GTK's box shows, read back from the dialog built for it (never shown). Where no window
// manager runs on the display (none draws the box's title bar), the caption heads the box.
struct MessageBoxContent {
    struct Button {
        std::string label;
        int result = 0;
        friend bool operator==(const Button&, const Button&) = default;
    };
    std::string caption;
    std::string text;
    std::vector<std::string> labels; // every text the box shows, top to bottom
    uint32_t icon = 0; // MB_ICON*, 0 for none
    std::vector<Button> buttons;
    int defaultResult = 0; // the button Return presses
};
// None when GTK cannot start (no display). Any thread may call.
std::optional<MessageBoxContent> ReadToolkitMessageBox(std::string_view textUtf8, std::string_view captionUtf8, uint32_t type);

} // namespace hvn::sys::win
