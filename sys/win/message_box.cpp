#include "sys/win/message_box.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sys/win/process_thread.hpp"

namespace hvn::sys::win {

namespace {

bool IsHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool NonEmpty(const char* value) {
    return value && *value;
}

void PrintInstead(std::string_view text, std::string_view caption) {
    std::string out;
    out.append(caption).append(": ").append(text).push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

Uint32 IconFlags(uint32_t type) {
    switch (type & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    case MB_ICONINFORMATION:
    case MB_ICONQUESTION: return SDL_MESSAGEBOX_INFORMATION; // SDL has no question icon
    default: return 0;
    }
}

// Shows the box on the calling thread; 0 when SDL cannot show it.
int ShowHere(const std::string& text, const std::string& caption, uint32_t type) {
    SDL_MessageBoxButtonData buttons[2] = {};
    int count = 0;
    int closedResult = 0;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        count = 2;
        closedResult = IDCANCEL;
        break;
    case MB_YESNO:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {0, IDNO, "No"};
        count = 2;
        break;
    default:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        count = 1;
        closedResult = IDOK;
        break;
    }
    const SDL_MessageBoxData data{IconFlags(type), nullptr, caption.c_str(), text.c_str(), count, buttons, nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) < 0) return 0;
    return pressed < 0 ? closedResult : pressed;
}

} // namespace

bool CanShowMessageBoxes() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (IsHeadlessDriver(driver)) return false;
    return NonEmpty(std::getenv("DISPLAY")) || NonEmpty(std::getenv("WAYLAND_DISPLAY"));
}

int MessageBox(std::string_view textUtf8, std::string_view captionUtf8, uint32_t type) {
    int result = 0;
    if (CanShowMessageBoxes()) {
        const std::string text(textUtf8);
        const std::string caption(captionUtf8);
        RunOnProcessThread([&] { result = ShowHere(text, caption, type); });
    }
    if (result == 0) PrintInstead(textUtf8, captionUtf8);
    return result;
}

} // namespace hvn::sys::win
