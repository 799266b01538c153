#pragma once
// Stand-in for the WinMM joystick interface: joystick identifiers 0 to 15, positions in the
// capability ranges, buttons as a bit word and the first hat as a point-of-view angle.
#include <cstdint>
#include <string>

namespace hvn::sys::pad {

inline constexpr uint32_t JOYERR_NOERROR = 0;
inline constexpr uint32_t JOYERR_PARMS = 165;
inline constexpr uint32_t JOYERR_UNPLUGGED = 167;

inline constexpr uint32_t JOY_RETURNALL = 255;
// dwPOV while the hat is centred.
inline constexpr uint32_t JOY_POVCENTERED = 0xFFFF;

inline constexpr uint32_t JOYCAPS_HASZ = 0x01;
inline constexpr uint32_t JOYCAPS_HASR = 0x02;
inline constexpr uint32_t JOYCAPS_HASU = 0x04;
inline constexpr uint32_t JOYCAPS_HASV = 0x08;
inline constexpr uint32_t JOYCAPS_HASPOV = 0x10;
inline constexpr uint32_t JOYCAPS_POV4DIR = 0x20;
inline constexpr uint32_t JOYCAPS_POVCTS = 0x40;

inline constexpr uint32_t MaxJoysticks = 16;

struct JOYINFOEX {
    uint32_t dwSize = sizeof(JOYINFOEX);
    uint32_t dwFlags = JOY_RETURNALL;
    uint32_t dwXpos = 0, dwYpos = 0, dwZpos = 0, dwRpos = 0, dwUpos = 0, dwVpos = 0;
    uint32_t dwButtons = 0;
    uint32_t dwButtonNumber = 0;
    // Hundredths of a degree clockwise from up, or JOY_POVCENTERED.
    uint32_t dwPOV = JOY_POVCENTERED;
    uint32_t dwReserved1 = 0, dwReserved2 = 0;
};

struct JOYCAPS {
    uint16_t wMid = 0;
    uint16_t wPid = 0;
    // The device's own product name (UTF-8); stands in for the registry's OEM name.
    std::string productName;
    uint32_t wXmin = 0, wXmax = 0, wYmin = 0, wYmax = 0, wZmin = 0, wZmax = 0;
    uint32_t wRmin = 0, wRmax = 0, wUmin = 0, wUmax = 0, wVmin = 0, wVmax = 0;
    uint32_t wNumButtons = 0;
    uint32_t wNumAxes = 0;
    uint32_t wCaps = 0;
};

// Reads the joystick now. An identifier not yet bound to a device takes the first attached
// device that no identifier holds; a bound device that was unplugged frees its identifier.
uint32_t joyGetPosEx(uint32_t id, JOYINFOEX* info);
// The capabilities of the device bound to the identifier (bound as joyGetPosEx binds).
uint32_t joyGetDevCaps(uint32_t id, JOYCAPS* caps);

} // namespace hvn::sys::pad
