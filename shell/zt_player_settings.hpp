#pragma once
// The user's lasting choices that "score.bin" carries, held by the shell's device record
// (ZT_SHELL_DEVICE::Settings). Initial values are the record's static values.
#include <array>
#include <cstdint>
#include <string>

inline constexpr std::int32_t ZT_BUTTON_COUNT = 16;
inline constexpr std::int32_t ZT_CUSTOM_COUNT = 10;
// The largest window ratio (SizeScale; 0 takes the project's SCREENR + 1, which is also limited).
inline constexpr std::int32_t ZT_MAX_SIZE_SCALE = 8;

// One configured game button.
struct ZT_BUTTON_CONFIG {
    std::string FuncName0; // function name, language 0 (Shift-JIS bytes)
    std::string FuncName1; // function name, language 1
    std::int32_t Pad = 0;  // pad control code, 0 = none
    std::int32_t Key = 0;  // virtual-key code, 0 = none
    std::uint8_t Enabled = 0;

    bool operator==(const ZT_BUTTON_CONFIG&) const = default;
};

struct ZT_PLAYER_SETTINGS {
    std::array<ZT_BUTTON_CONFIG, ZT_BUTTON_COUNT> Buttons;
    std::int32_t FullScreen = 0;
    std::int32_t NoVSync = 0;
    std::int32_t CrtEffect = 0;
    std::int32_t Flicker = 0;
    std::int32_t ColorShiftN = 0;
    std::int32_t OverscanN = 0;
    std::int32_t SurfaceN = 0;
    std::int32_t ScanlineN = 0;
    std::int32_t ScanlineE = 0;
    std::int32_t Adjust = 0;
    std::int32_t Brightness = 50;
    std::int32_t Contrast = 50;
    std::int32_t Saturate = 50;
    std::int32_t FilterA = 0;
    std::int32_t FilterB = 0;
    std::int32_t SizeScale = 0;
    std::int32_t VolBgm = 40;
    std::int32_t VolSe = 40;
    std::int32_t VolMaster = 100;
    std::int32_t Lang = -1;
    std::int32_t AnalogSens = 1;
    std::array<std::int32_t, ZT_CUSTOM_COUNT> Custom{};

    bool operator==(const ZT_PLAYER_SETTINGS&) const = default;
};
