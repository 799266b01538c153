#pragma once
// The demo game: a small two-stage shooting game built entirely from code. BuildDemoProject makes
// every asset with the project's factory and fills it in memory; WriteDemoProjectTree writes the
// project data (root keys and the STAGE and ETC children, then each asset by its own Save);
// BuildDemoArchive packs that tree as entry 0 with the pictures it names.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/demogame/demo_canvas.hpp"

class QD_NODE;
class QD_PROJECT;

namespace demogame {

// The archive's file name: the project's EXENAME + ".DAT", as the player checks it.
inline constexpr const char* kExeName = "kortemvalise";
inline constexpr const char* kArchiveName = "kortemvalise.DAT";
// Name of entry 0 (the player reads it by position).
inline constexpr const char* kProjectEntryName = "kortemvalise.qdd";
// QDDVER: shows as "Ver 1.0.0".
inline constexpr std::int32_t kDataVersion = 0x1000;
// The GUID the project hands out next; above every GUID of the demo.
inline constexpr std::int32_t kGuidCounter = 1500;

// GUIDs of the demo's assets.
namespace guid {
inline constexpr std::int32_t SPR_MAIN = 101, SPR_FONT = 102;
inline constexpr std::int32_t SE_SHOT = 201, SE_ESHOT = 202, SE_EXPL = 203, SE_BIGEXPL = 204, SE_ITEM = 205,
                              SE_BOMB = 206, SE_PAUSE = 207, SE_CURSOR = 208, SE_OK = 209, SE_CANCEL = 210,
                              SE_DEATH = 211;
inline constexpr std::int32_t BGM_TITLE = 301, BGM_STAGE = 302, BGM_BOSS = 303;
inline constexpr std::int32_t PL_FIGHTER = 401;
inline constexpr std::int32_t MAP_SEA = 501, MAP_FORT = 502;
inline constexpr std::int32_t ST_TITLE = 601, ST_STAGE1 = 602, ST_STAGE2 = 603, ST_RANKING = 604, ST_ENDING = 605;
inline constexpr std::int32_t DM_FAN3 = 801, DM_RING12 = 802, DM_SPIRAL = 803;
inline constexpr std::int32_t SC_BASE = -1, SC_SHIP = 901, SC_PSHOT = 902, SC_BOMB = 903, SC_EBULLET = 904,
                              SC_POPCORN = 905, SC_FIGHTER = 906, SC_TURRET = 907, SC_BOSS = 908, SC_ITEM = 909,
                              SC_RANKCTL = 910;
inline constexpr std::int32_t CH_SHIP = 1001, CH_PSHOT = 1002, CH_BOMB = 1003, CH_EBUL_S = 1004, CH_EBUL_L = 1005,
                              CH_POPCORN = 1006, CH_FIGHTER = 1007, CH_TURRET = 1008, CH_BOSS = 1009,
                              CH_ITEM_P = 1010, CH_ITEM_B = 1011, CH_RANKCTL = 1012;
inline constexpr std::int32_t GR_SWOOP = 1101, GR_LINE = 1102;
inline constexpr std::int32_t FONT_MAIN = 1201;
inline constexpr std::int32_t LY_MAIN = 1301, LY_TITLE = 1302, LY_RANKING = 1303, LY_ENDING = 1304;
inline constexpr std::int32_t PATH_SWOOP_L = 1401, PATH_SWOOP_R = 1402;
// The large game's (demo_large.hpp): its sound player, then the first of each run of numbers.
inline constexpr std::int32_t SC_LARGE_SOUNDS = 911, CH_LARGE_SOUNDS = 1013;
inline constexpr std::int32_t SPR_LARGE = 2001, CH_LARGE = 3001, SE_LARGE = 4001;
} // namespace guid
// The large game's GUIDCOUNTER: above its factor 4's last sound.
inline constexpr std::int32_t kLargeGuidCounter = 5000;

struct BuildOptions {
    // Sound and music files are packed only when set; their assets are in the project either way.
    bool audio = true;
    // The attract-mode replay "demo00.bin" is recorded and packed only when set.
    bool demo = true;
    // The size factor of the large game (demo_large.hpp): 1, 2 or 4; 0 builds the plain demo.
    std::int32_t large = 0;
};

// Frames of stage play the demo replay holds: the project's DEMOSEC (30 s) and a second more, so
// the title's demo ends by its time limit rather than by running out of recording.
inline constexpr std::int32_t kDemoFrames = 31 * 60;

// Fills a new, empty project (editor mode) with the demo's settings and every asset; with a size
// factor `large`, the large game's too.
void BuildDemoProject(QD_PROJECT& project, std::int32_t large = 0);

// Kind reading order of the project data; the managers are written in it, so that a project
// loaded from the tree writes the same tree again.
extern const std::int32_t kKindOrder[15];

// Writes the project data of a project into an empty root: the root keys, QDDVER, the STAGE and
// ETC children, every manager by its own Save (kind by kind, MNGNUM_%02d counts) and GUIDCOUNTER.
void WriteDemoProjectTree(const QD_PROJECT& project, QD_NODE& root);

// The archive's entries in order: the project data, then the media files the assets name and
// the builder makes (the pictures; sound and music only with options.audio). The demo replay is
// not among them: it is recorded on the built archive. Throws hvn::Error for a large factor other
// than 0, 1, 2 or 4.
std::vector<std::pair<std::string, Bytes>> BuildDemoEntries(const BuildOptions& options);

// Builds the archive into `folder` (made when missing) and returns the archive's path; with
// options.demo, records the demo replay on it and packs it as a last entry, and hands the
// recorded frames' state hashes to demoHashes when given. Throws hvn::Error when it cannot be
// written.
std::string WriteDemoArchive(const std::string& folder, const BuildOptions& options,
                             std::vector<std::uint64_t>* demoHashes = nullptr);

} // namespace demogame
