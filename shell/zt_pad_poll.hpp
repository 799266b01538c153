#pragma once
// Reading the pads and the keyboard into button words, and the pad control held now for the key
// configuration. Pad control codes: 0 none, 1-4 A B X Y, 5 L, 6 R, 7 SELECT, 8 START, 9 and 10
// the stick presses, 11-14 up down left right, 15-18 the right stick's up down left right.
// Codes and key numbers outside their ranges (settings and game data carry them) press nothing.
#include <cstdint>
#include <span>

#include "shell/zt_input_words.hpp"
#include "shell/zt_pad_state.hpp"
#include "shell/zt_player_settings.hpp"

inline constexpr std::int32_t ZT_PAD_CODE_COUNT = 19;

// The stick dead zone of an AnalogSens value: 0 0.3, 1 0.5, 2 0.6; others take 1's.
double ZT_DeadZone(std::int32_t analogSens) noexcept;

struct ZT_PAD_OPTIONS {
    double deadZone = 0.5;
    bool useXInput = true;
    bool useDInput = true;
};

// Pads 0 to 3: an XInput pad when used and connected, else the joystick-API pad.
std::uint32_t ZT_PollPads(const ZT_INPUT_SOURCE& input, std::span<const ZT_BUTTON_CONFIG> buttons,
                          const ZT_PAD_OPTIONS& options);
// The configured keys of the enabled buttons and the movement keys of MOVEKEY (0 arrows and
// numeric keypad, 1 W A S D, other values none).
std::uint32_t ZT_PollKeys(const ZT_INPUT_SOURCE& input, std::span<const ZT_BUTTON_CONFIG> buttons,
                          std::int32_t moveKey);
// The pad control code held now, 0 when none; later pads override earlier ones.
std::int32_t ZT_GetPressedPadButton(const ZT_INPUT_SOURCE& input, const ZT_PAD_OPTIONS& options);

// True while A, B, X and Y are held together on an XInput pad, or the first four buttons on a
// joystick-API pad that has at least four (the options window's Reset chord).
bool ZT_ResetChordHeld(const ZT_INPUT_SOURCE& input, const ZT_PAD_OPTIONS& options);
