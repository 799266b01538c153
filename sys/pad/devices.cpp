/*
 * Presents the devices SDL knows through two polled interfaces, one in the manner of WinMM
 * joysticks and one in the manner of XInput pads. Each public call takes g_mutex, and a read then
 * goes through Bound, which starts SDL if needed, refreshes the devices and finds or makes the
 * binding for the requested number. The values read are then converted to the ranges the imitated
 * interface uses. The two interfaces keep separate binding tables, so one pad can be open in both
 * at once. Vibration works on a binding that an earlier state read has made.
 */
#include <SDL.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "sys/pad/joystick.hpp"
#include "sys/pad/xinput.hpp"
#include "sys/win/process_thread.hpp"

namespace hvn::sys::pad {

namespace {

namespace win = sys::win;

// Identifiers bound to SDL devices. Each binding keeps its device open until it is unplugged.
template <class Handle, size_t N>
struct Bindings {
    // A null handle marks a free slot; the instance at the same index means something only while
    // the handle is set.
    std::array<Handle*, N> handles{};
    std::array<SDL_JoystickID, N> instances{};

    // The handle must be tested too: instances start at 0, which is also a valid SDL instance, so
    // an empty slot would otherwise seem to hold the first device.
    bool holds(SDL_JoystickID instance) const {
        for (size_t i = 0; i < N; ++i) {
            if (handles[i] && instances[i] == instance) return true;
        }
        return false;
    }
};

std::mutex g_mutex;
// Records that a start was tried, g_available that it worked. After a failed start the pair stays
// true and false, so later calls report no devices without trying again.
bool g_started = false;
bool g_available = false;
Bindings<SDL_Joystick, MaxJoysticks> g_joysticks;
Bindings<SDL_GameController, XUSER_MAX_COUNT> g_controllers;

// Under g_mutex. The joystick and game-controller layers start on first use; their per-input
// events are switched off (nothing reads them: devices are polled), the device events stay on
// so the window's event pump reports plugging as WM_DEVICECHANGE.
bool Start() {
    if (g_available && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        // SDL was shut down under us: its devices went with it, so do the bindings.
        g_joysticks = {};
        g_controllers = {};
        g_started = g_available = false;
    }
    if (!g_started) {
        g_started = true;
        // WinMM and XInput read pads whether or not a window has the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // SDL's subsystems start where its event pump runs.
        win::RunOnProcessThread([] { g_available = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; });
        if (g_available) {
            for (const Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN,
                                      SDL_JOYBUTTONUP, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN,
                                      SDL_CONTROLLERBUTTONUP}) {
                SDL_EventState(type, SDL_IGNORE);
            }
        }
    }
    return g_available;
}

// These overload pairs let Bound serve both handle types with one body.
SDL_Joystick* JoystickOf(SDL_Joystick* joystick) { return joystick; }
SDL_Joystick* JoystickOf(SDL_GameController* controller) { return SDL_GameControllerGetJoystick(controller); }

void Close(SDL_Joystick* joystick) { SDL_JoystickClose(joystick); }
void Close(SDL_GameController* controller) { SDL_GameControllerClose(controller); }

// The second parameter carries no value; its type alone picks the overload.
SDL_Joystick* Open(int deviceIndex, SDL_Joystick*) { return SDL_JoystickOpen(deviceIndex); }
SDL_GameController* Open(int deviceIndex, SDL_GameController*) {
    // A joystick without a controller mapping gives null, and Bound moves on to the next device.
    return SDL_IsGameController(deviceIndex) ? SDL_GameControllerOpen(deviceIndex) : nullptr;
}

// Under g_mutex: the device bound to `slot` after a fresh read of every device, binding the
// first attached device no slot holds; null when none is there. An unplugged device frees its slot.
template <class Handle, size_t N>
Handle* Bound(Bindings<Handle, N>& bindings, uint32_t slot) {
    // Slots are filled in the order they are asked for, not by device index. With one pad
    // attached, asking for slot 2 first binds the pad there, and slot 0 then gets null until
    // another device appears.
    if (slot >= N || !Start()) return nullptr;
    // Must come before the attached test and the callers' reads, which would otherwise see the
    // state of an earlier poll.
    SDL_JoystickUpdate();
    // A reference into the table, so the assignments below change the binding itself.
    Handle*& handle = bindings.handles[slot];
    // Having freed the slot, the same call goes on to look for another device, so a replacement
    // can be bound at once.
    if (handle && !SDL_JoystickGetAttached(JoystickOf(handle))) {
        Close(handle);
        handle = nullptr;
    }
    if (handle) return handle;
    const int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
        // The instance is negative when the device index is no longer valid. Only this table is
        // searched, so a device held by the other interface can still be taken.
        if (instance < 0 || bindings.holds(instance)) continue;
        if (Handle* opened = Open(device, handle)) {
            handle = opened;
            bindings.instances[slot] = instance;
            return handle;
        }
    }
    return nullptr;
}

// Shifts the signed range to start at zero: -32768 gives 0, the centre 0 gives 32768 and 32767
// gives 65535. The sum is done in int, so it cannot overflow.
uint32_t AxisPosition(SDL_Joystick* joystick, int axis) {
    return static_cast<uint32_t>(SDL_JoystickGetAxis(joystick, axis) + 32768);
}

// The first hat in hundredths of a degree clockwise from up.
uint32_t HatAngle(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_POVCENTERED;
    }
}

// ~v equals -v - 1, which avoids the overflow of negating -32768; a centred 0 becomes -1.
int16_t FlipY(Sint16 v) { return static_cast<int16_t>(~v); }  // -32768 <-> 32767: full range both ways

// Scales 0..32767 to 0..255, rounding to nearest by adding half the divisor: 64 gives 0, 65 gives
// 1, 16384 gives 128 and 32767 gives 255. Negative values count as released.
uint8_t TriggerByte(Sint16 v) {
    return static_cast<uint8_t>((std::clamp<int>(v, 0, 32767) * 255 + 16383) / 32767);
}

uint32_t GetState(uint32_t userIndex, XINPUT_STATE* state) {
    if (!state) return ERROR_BAD_ARGUMENTS;
    std::lock_guard lock{g_mutex};
    if (userIndex >= XUSER_MAX_COUNT) return ERROR_BAD_ARGUMENTS;
    SDL_GameController* controller = Bound(g_controllers, userIndex);
    if (!controller) return ERROR_DEVICE_NOT_CONNECTED;
    // The index is the bit number in wButtons, so the order must match the XINPUT_GAMEPAD
    // constants: A stands at index 12 and sets 1 << 12 = 0x1000. Bits 10 and 11 have no button and
    // are skipped.
    static constexpr SDL_GameControllerButton Buttons[16] = {
        SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,   SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,   SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y};
    XINPUT_GAMEPAD& pad = state->Gamepad;
    pad = XINPUT_GAMEPAD{};
    for (int bit = 0; bit < 16; ++bit) {
        if (Buttons[bit] != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(controller, Buttons[bit])) {
            pad.wButtons = static_cast<uint16_t>(pad.wButtons | (1u << bit));
        }
    }
    pad.bLeftTrigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.bRightTrigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.sThumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's y axis grows downwards while the record's grows upwards, so only the two y values are
    // flipped.
    pad.sThumbLY = FlipY(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    pad.sThumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    pad.sThumbRY = FlipY(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    ++state->dwPacketNumber;
    return ERROR_SUCCESS;
}

uint32_t SetState(uint32_t userIndex, XINPUT_VIBRATION* vibration) {
    if (!vibration) return ERROR_BAD_ARGUMENTS;
    std::lock_guard lock{g_mutex};
    if (userIndex >= XUSER_MAX_COUNT) return ERROR_BAD_ARGUMENTS;
    // Looks the binding up without making one, so an index GetState has not yet bound reports
    // ERROR_DEVICE_NOT_CONNECTED even with a pad attached. An unplugged pad stays in its slot here
    // until the next GetState frees it.
    SDL_GameController* controller = g_controllers.handles[userIndex];
    if (!controller || !SDL_GameControllerGetAttached(controller)) return ERROR_DEVICE_NOT_CONNECTED;
    // XInput motors run until changed; SDL caps a rumble's length, so ask for the longest.
    SDL_GameControllerRumble(controller, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed, 0xFFFFFFFFu);
    return ERROR_SUCCESS;
}

} // namespace

// Fills every position, button and hat field whatever dwFlags asks for; neither dwFlags nor dwSize
// is read.
uint32_t joyGetPosEx(uint32_t id, JOYINFOEX* info) {
    if (!info) return JOYERR_PARMS;
    std::lock_guard lock{g_mutex};
    if (id >= MaxJoysticks) return JOYERR_PARMS;
    SDL_Joystick* joystick = Bound(g_joysticks, id);
    if (!joystick) return JOYERR_UNPLUGGED;
    uint32_t* const positions[] = {&info->dwXpos, &info->dwYpos, &info->dwZpos,
                                   &info->dwRpos, &info->dwUpos, &info->dwVpos};
    const int axes = std::min(SDL_JoystickNumAxes(joystick), 6);
    // Axes the device lacks read as centred. SDL reports a negative axis count on failure, which
    // centres all six.
    for (int axis = 0; axis < 6; ++axis) *positions[axis] = axis < axes ? AxisPosition(joystick, axis) : 32768;
    // dwButtons has 32 bits, so later buttons are left out; shifting by 32 or more would be
    // undefined.
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
    info->dwButtons = 0;
    info->dwButtonNumber = 0;
    for (int button = 0; button < buttons; ++button) {
        if (SDL_JoystickGetButton(joystick, button)) {
            info->dwButtons |= 1u << button;
            // Counts the buttons held down: with buttons 0 and 3 pressed, dwButtons is 9 and
            // dwButtonNumber is 2.
            ++info->dwButtonNumber;
        }
    }
    info->dwPOV = SDL_JoystickNumHats(joystick) > 0 ? HatAngle(SDL_JoystickGetHat(joystick, 0)) : JOY_POVCENTERED;
    return JOYERR_NOERROR;
}

uint32_t joyGetDevCaps(uint32_t id, JOYCAPS* caps) {
    if (!caps) return JOYERR_PARMS;
    std::lock_guard lock{g_mutex};
    if (id >= MaxJoysticks) return JOYERR_PARMS;
    SDL_Joystick* joystick = Bound(g_joysticks, id);
    if (!joystick) return JOYERR_UNPLUGGED;
    *caps = JOYCAPS{};
    caps->wMid = SDL_JoystickGetVendor(joystick);
    caps->wPid = SDL_JoystickGetProduct(joystick);
    const char* name = SDL_JoystickName(joystick);
    // SDL may return null for the name, which a std::string must not be assigned from.
    caps->productName = name ? name : "";
    const int axes = std::min(SDL_JoystickNumAxes(joystick), 6);
    caps->wNumAxes = static_cast<uint32_t>(std::max(axes, 0));
    uint32_t* const maxima[] = {&caps->wXmax, &caps->wYmax, &caps->wZmax, &caps->wRmax, &caps->wUmax, &caps->wVmax};
    // Indexed by axis in the order of maxima. X and Y have no capability bit, hence the zeros.
    static constexpr uint32_t AxisBits[] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
    // X and Y always report a range, as WinMM's do; the rest only when present.
    for (int axis = 0; axis < 6; ++axis) {
        // The minima stay 0, matching the 0..65535 that AxisPosition yields. A device with one
        // axis still gets a Y maximum of 65535, but wNumAxes is 1; with three axes Z gets its
        // maximum and JOYCAPS_HASZ.
        if (axis < 2 || axis < axes) *maxima[axis] = 65535;
        if (axis < axes) caps->wCaps |= AxisBits[axis];
    }
    caps->wNumButtons = static_cast<uint32_t>(std::clamp(SDL_JoystickNumButtons(joystick), 0, 32));
    if (SDL_JoystickNumHats(joystick) > 0) caps->wCaps |= JOYCAPS_HASPOV;
    return JOYERR_NOERROR;
}

// Success depends on SDL starting, not on a pad being attached; the returned functions report a
// missing pad themselves. They take g_mutex on their own, so they must not be called with it held.
XInputLibrary LoadXInput() {
    std::lock_guard lock{g_mutex};
    if (!Start()) return {};
    return {&GetState, &SetState};
}

} // namespace hvn::sys::pad
