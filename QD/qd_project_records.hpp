#pragma once
// Records held by the project object: Steam achievements and leaderboards, button assignments
// and the editor's test-play settings. Texts are code page 932 bytes.
#include <array>
#include <cstdint>
#include <string>

#include "QD/qd_mng.hpp"

// One Steam achievement (keys A_LIST_STATS%02d, A_LIST_ACHIV%02d).
struct QD_ACHIEVEMENT {
    std::string stats;
    std::string achievement;
};

// One Steam leaderboard (keys L_LIST_NAME%02d, L_LIST_DISP%02d, L_LIST_HIDE%02d).
struct QD_LEADERBOARD {
    std::string name;
    std::string display;
    bool hidden = false;
};

// One of the 16 button assignments (keys BTN_FUNC_0_%02d, BTN_FUNC_1_%02d, BTN_PAD%02d,
// BTN_KEY%02d, BTN_EN%02d).
struct QD_BUTTON {
    std::string nameEnglish;
    std::string nameJapanese;
    std::int32_t pad = 0; // pad button number, 0 for none
    std::int32_t key = 0; // Windows virtual-key code, 0 for none
    bool enabled = true;
};
inline constexpr std::int32_t QD_BUTTON_COUNT = 16;

// The test-play settings that the kit's editor hands the player (keys of the EXEC child).
struct QD_EXEC {
    static constexpr std::size_t kWatchBytes = 512;

    bool ENABLED = false;
    bool DISPLAY = false;
    bool DISPDEBUG = false;
    bool UPDATENO = false;
    bool MUTEKI = false;
    bool MUTE = false;
    bool HIT = false;
    bool KEY = false;
    bool SCRIPTCMD = false;
    bool LOGEN = false;
    bool WATCHEN = false;
    std::int32_t APPEARPOS = 0;
    std::int32_t WINDOWX = 0;
    std::int32_t WINDOWY = 0;
    std::int32_t WINDOWW = 0;
    std::int32_t WINDOWH = 0;
    std::int32_t DEBUGX = 0;
    std::int32_t DEBUGY = 0;
    std::int32_t DEBUGW = 0;
    std::int32_t DEBUGH = 0;
    std::int32_t SYSTEMX = 0;
    std::int32_t SYSTEMY = 0;
    std::int32_t SYSTEMW = 0;
    std::int32_t SYSTEMH = 0;
    std::int32_t BUILDX = 0;
    std::int32_t BUILDY = 0;
    std::int32_t BUILDW = 0;
    std::int32_t BUILDH = 0;
    std::int32_t DEBUGHEX = 0;
    std::int32_t DEBUGNUM = 8;
    std::int32_t DEBUGSCALE = 0;
    std::int32_t STARTTIME = 0; // always 0 after loading
    std::int32_t ENDTIME = 0;
    std::int32_t DEBUGMODE = 0;
    QD_MNG_REF STAGEGUID;
    QD_MNG_REF CHARAGUID;
    QD_MNG_REF GROUPGUID;
    QD_MNG_REF DANMAKGUID;
    std::array<std::uint8_t, kWatchBytes> WATCH{};
};
