// The commands that reach past the game: the player's settings, Steam achievements and
// statistics, leaderboard uploads and the rankings. Settings and Steam go through the host.
#include <algorithm>
#include <climits>
#include <optional>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

constexpr std::int32_t kButtons = 16;
constexpr std::int32_t kCustom = 10;
// In the wrapper's editor mode its own entries come first.
constexpr std::int32_t kEditorAchievements = 16;
constexpr std::int32_t kEditorBoards = 2;

// The items of VAR "Config", by number; numbers past the last do nothing.
enum ConfigItemCode : std::int32_t {
    kConfigPad = 0,      // button `n`'s pad code
    kConfigKeyboard = 1, // button `n`'s key code
    kConfigLanguage = 2,
    kConfigBgmVolume = 3,
    kConfigSeVolume = 4,
    kConfigWindowRatio = 5,
    kConfigFullScreen = 6,
    kConfigVSync = 7,
    kConfigVibration = 8, // the project's
    kConfigAnalogSens = 9,
    kConfigCustom = 10, // custom word `n`
    kConfigCrtEffect = 11,
    kConfigDistortion = 12,
    kConfigColorShift = 13,
    kConfigOverscan = 14,
    kConfigScanline = 15,
    kConfigScanlineType = 16,
    kConfigFlicker = 17,
    kConfigBrightness = 18,
    kConfigContrast = 19,
    kConfigSaturate = 20,
    kConfigAdjustment = 21,
    kConfigMagnifyFilter = 22,
    kConfigEdgeFilter = 23,
    kConfigMonitorResolution = 24, // the project's, as are the two after it
    kConfigNoBackground = 25,
    kConfigPadType = 26,
};

// How an item that only stores a settings word is written and read.
struct ConfigRule {
    ZT_SETTING setting;
    enum Kind : std::uint8_t { kLimitWrite, kLimitRead, kLimitBoth, kFlag } kind;
    std::int32_t hi; // the limits are 0 ... hi
};

// The items that only store a settings word (the others have their own rules).
std::optional<ConfigRule> RuleOf(std::int32_t item) noexcept {
    using R = ConfigRule;
    switch (item) {
    case kConfigBgmVolume: return R{ZT_SETTING_VOL_BGM, R::kLimitRead, 100};
    case kConfigSeVolume: return R{ZT_SETTING_VOL_SE, R::kLimitRead, 100};
    // The window ratio is limited on writing too: it sizes the window.
    case kConfigWindowRatio: return R{ZT_SETTING_SIZE_SCALE, R::kLimitBoth, 8};
    case kConfigFullScreen: return R{ZT_SETTING_FULL_SCREEN, R::kFlag, 1};
    case kConfigAnalogSens: return R{ZT_SETTING_ANALOG_SENS, R::kLimitWrite, 2};
    case kConfigCrtEffect: return R{ZT_SETTING_CRT_EFFECT, R::kFlag, 1};
    case kConfigDistortion: return R{ZT_SETTING_SURFACE_N, R::kLimitWrite, 100};
    case kConfigColorShift: return R{ZT_SETTING_COLOR_SHIFT_N, R::kLimitWrite, 100};
    case kConfigOverscan: return R{ZT_SETTING_OVERSCAN_N, R::kLimitWrite, 100};
    case kConfigScanline: return R{ZT_SETTING_SCANLINE_N, R::kLimitWrite, 100};
    case kConfigScanlineType: return R{ZT_SETTING_SCANLINE_E, R::kLimitWrite, 2};
    case kConfigFlicker: return R{ZT_SETTING_FLICKER, R::kFlag, 1};
    case kConfigBrightness: return R{ZT_SETTING_BRIGHTNESS, R::kLimitWrite, 100};
    case kConfigContrast: return R{ZT_SETTING_CONTRAST, R::kLimitWrite, 100};
    case kConfigSaturate: return R{ZT_SETTING_SATURATE, R::kLimitWrite, 100};
    case kConfigAdjustment: return R{ZT_SETTING_ADJUST, R::kFlag, 1};
    case kConfigMagnifyFilter: return R{ZT_SETTING_FILTER_A, R::kLimitWrite, 1};
    case kConfigEdgeFilter: return R{ZT_SETTING_FILTER_B, R::kLimitWrite, 1};
    default: return std::nullopt;
    }
}

// The music's volume again after the user's music volume changed; a stream held paused plays on.
void ApplyBgmVolume(ZT_GAME& game) {
    if (game.sound.currentMusic == nullptr || game.sound.musicStream == nullptr) {
        return;
    }
    const QD_MUSIC& m = *game.sound.currentMusic;
    game.sound.musicStream->SetVolume(QD_FloatToInt(static_cast<float>(m.VOLUME) * m.fadeLevel));
    if (!game.project->EXEC.MUTE && !game.pause.paused) {
        game.sound.musicStream->Resume();
    }
}

} // namespace

void ZT_SCRIPT::ConfigItem(std::int32_t item, std::int32_t n, std::int32_t& v, bool write) {
    ZT_HOST* host = Game->host;
    QD_PROJECT& project = *Game->project;
    auto projectFlag = [&](bool& flag) {
        if (write) {
            flag = v != 0;
        } else {
            v = flag ? 1 : 0;
        }
    };
    switch (item) {
    case kConfigPad:
    case kConfigKeyboard:
    case kConfigCustom: {
        const std::int32_t count = item == kConfigCustom ? kCustom : kButtons;
        if (host == nullptr || static_cast<std::uint32_t>(n) >= static_cast<std::uint32_t>(count)) {
            return;
        }
        const ZT_SETTING s = item == kConfigPad        ? ZT_SETTING_PAD
                              : item == kConfigKeyboard ? ZT_SETTING_KEY
                                                        : ZT_SETTING_CUSTOM;
        if (std::int32_t* word = host->SettingWord(s, n)) {
            (write ? *word : v) = write ? v : *word;
        }
        return;
    }
    case kConfigLanguage:
        if (host == nullptr) {
            return;
        }
        if (write) {
            if (std::int32_t* word = host->SettingWord(ZT_SETTING_LANG, 0)) {
                *word = v;
            }
            Game->RequestLanguage(std::clamp(v, -1, 1));
        } else {
            const std::int32_t index = Game->LanguageIndex();
            v = index == -1 ? (host->UserLanguageJapanese() ? 1 : 0) : index;
        }
        return;
    case kConfigVSync:
        if (host == nullptr) {
            return;
        }
        if (std::int32_t* word = host->SettingWord(ZT_SETTING_NO_VSYNC, 0)) {
            if (write) {
                *word = v == 0 ? 1 : 0;
                host->SetVSync(v != 0);
            } else {
                v = *word == 0 ? 1 : 0;
            }
        }
        return;
    case kConfigVibration:
        projectFlag(project.VIBRATION);
        return;
    case kConfigMonitorResolution:
        projectFlag(project.MONITORRES);
        if (write) {
            Game->RequestScreenMode(false, true); // applied when the step ends
        }
        return;
    case kConfigNoBackground:
        projectFlag(project.BACKGROUND);
        return;
    case kConfigPadType:
        if (write) {
            project.TYPEPAD = v;
        }
        project.TYPEPAD = std::clamp(project.TYPEPAD, 0, 1);
        if (!write) {
            v = project.TYPEPAD;
        }
        return;
    default:
        break;
    }
    const std::optional<ConfigRule> rule = RuleOf(item);
    std::int32_t* word = rule && host != nullptr ? host->SettingWord(rule->setting, 0) : nullptr;
    if (word == nullptr) {
        return; // items past the last, and settings the host does not keep
    }
    if (!write) {
        v = rule->kind == ConfigRule::kFlag                                                ? (*word != 0 ? 1 : 0)
            : rule->kind == ConfigRule::kLimitRead || rule->kind == ConfigRule::kLimitBoth ? std::clamp(*word, 0, rule->hi)
                                                                                           : *word;
        return;
    }
    *word = rule->kind == ConfigRule::kFlag                                                 ? (v != 0 ? 1 : 0)
            : rule->kind == ConfigRule::kLimitWrite || rule->kind == ConfigRule::kLimitBoth ? std::clamp(v, 0, rule->hi)
                                                                                            : v;
    if (item == kConfigBgmVolume) {
        ApplyBgmVolume(*Game);
    } else if (item == kConfigWindowRatio || item == kConfigFullScreen) {
        Game->RequestScreenMode(false, true); // applied when the step ends
    }
}

// In Enter, reads a player setting into a local variable, or writes it (and applies it) from one; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarConfig(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kItem = 0,
        kNumber = 1, // button or custom number
        kVar = 2,
        kWrite = 3,  // nonzero: into the setting; 0: into the variable
        kUseVar = 4, // take the number from a variable
        kVarNumber = 5,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t n = p[kUseVar] != 0 ? Var(p[kVarNumber]) : p[kNumber];
    if (std::int32_t* v = VarSlot(p[kVar])) {
        ConfigItem(p[kItem], n, *v, p[kWrite] != 0);
    }
    return ZT_CMD_NEXT;
}

// In Enter, reads or reports an achievement and its statistic through the host (never in a replay); waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarAchiev(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kHandles = 0,  // bytes: unlocked, stats, write unlocked, write stats
        kVars = 1,     // low half the unlocked flag's variable, high half the stat's
        kIndex = 2,    // low half the list index; high half: take it from a variable
        kVarIndex = 3, // low half
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    ZT_HOST* host = Game->host;
    if (task.Phase != ZT_PHASE_ENTER || Game->replay.replaying || host == nullptr) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t mode = host->SteamMode();
    if (mode < 0) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const auto byte = [&](std::int32_t n) { return (static_cast<std::uint32_t>(p[kHandles]) >> (8 * n)) & 0xFFu; };
    std::int64_t index = ZT_High16(p[kIndex]) != 0 ? Var(ZT_Low16(p[kVarIndex])) : ZT_Low16(p[kIndex]);
    index += mode == 1 ? kEditorAchievements : 0;
    ZT_ACHIEVEMENT record;
    const bool exists = mode != 0 && index >= 0 && index <= INT32_MAX &&
                        host->SteamAchievement(static_cast<std::int32_t>(index), record);
    if (!exists) {
        record = {};
    }
    const auto at = static_cast<std::int32_t>(exists ? index : 0);
    if (byte(0) != 0) {
        if (std::int32_t* v = VarSlot(ZT_Low16(p[kVars]))) {
            if (byte(2) == 0) {
                *v = record.achieved ? 1 : 0;
            } else if (*v != 0 && exists) {
                host->SteamUnlock(at);
            }
        }
    }
    if (byte(1) != 0) {
        if (std::int32_t* v = VarSlot(ZT_High16(p[kVars]))) {
            if (byte(3) == 0) {
                *v = record.statValue;
            } else if (exists) {
                const std::int32_t value =
                    std::max(record.statMin, std::min(*v, record.statMax)); // a reversed range gives the minimum
                if (value != record.statValue) {
                    host->SteamSetStat(at, value);
                }
            }
        }
    }
    return ZT_CMD_NEXT;
}

// In Enter, uploads a score to a leaderboard (never in a replay) and may clear the rankings; waits by WAIT.
// A clear is charged to the step's script work as the cells its time is worth; where the step has
// no room left for it, the task waits on the cell and clears in a later step.
std::int32_t ZT_SCRIPT::CmdVarRanking(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kUpload = 0,     // byte 0: upload; high half: the score's variable
        kBoardClear = 1, // low half the leaderboard index; high half: clear every ranking
    };
    ZT_HOST* host = Game->host;
    // task.Scratch: a clear is owed.
    const auto clear = [&] {
        if (Game->scriptWork.Room(m_visits) < ZT_SCRIPT_WORK::kRankingClearCells) {
            task.Scratch = 1;
            return;
        }
        task.Scratch = 0;
        m_visits += static_cast<std::int32_t>(ZT_SCRIPT_WORK::kRankingClearCells);
        host->ScoreClear();
    };
    if (task.Phase == ZT_PHASE_RUN) {
        if (task.Scratch != 0 && host != nullptr) {
            clear();
            if (task.Scratch != 0) {
                return ZT_CMD_WAIT;
            }
        }
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER || host == nullptr) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    // A replay or demo never uploads: its score is not a new run.
    const std::int32_t mode = host->SteamMode();
    if (!Game->replay.replaying && mode > 0 && (p[kUpload] & 0xFF) != 0) {
        const std::int32_t board = ZT_Low16(p[kBoardClear]) + (mode == 1 ? kEditorBoards : 0);
        host->SteamUploadScore(board, Var(ZT_High16(p[kUpload])));
    }
    if (ZT_High16(p[kBoardClear]) != 0) {
        clear();
    }
    return ZT_CMD_NEXT;
}
