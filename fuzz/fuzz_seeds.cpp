// fuzz_seeds <corpus folder>: writes valid seeds into <folder>/fuzz_qd_parse,
// <folder>/fuzz_qd_container and <folder>/fuzz_qd_archive, the demo game's project data into
// <folder>/fuzz_qd_project_load and, on a smaller screen and pool, into fuzz_game_play (there also
// as the tests' crafted demos), the language tables into <folder>/fuzz_json_reader, a glyph-info
// file into <folder>/fuzz_sdf_glyph_info, an atlas with its glyph-info file into
// fuzz_sdf_glyph_files, the demo's task scripts into <folder>/fuzz_script_steps, its pictures with
// colour keys into fuzz_sprite_colorkey, a recorded replay into fuzz_replay_playback and
// fuzz_replay_file, score.bin files into fuzz_score_settings, physics scenes into
// fuzz_physics_build, polygons into fuzz_polygon, the language tables in every encoding the text
// reader tells into fuzz_language_table, user-dirs.dirs files into fuzz_user_dirs, save folders
// as games name them into fuzz_game_path, outside texts into fuzz_terminal_text and save folders
// as lists of entries into fuzz_kept_saves_folder. The font faces are fuzz_font_seeds.py's.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <system_error>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_texture.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/core/io/text_writer.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_format_png.hpp"
#include "fuzz/fuzz_physics_layout.hpp"
#include "fuzz/source_root.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_trace.hpp"
#include "tests/support/hostile_arith_demo.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/many_records_demo.hpp"
#include "tools/demogame/demo_game.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Image(const QD_NODE& root) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    return image;
}

void Store(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Store(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    Store(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The demo game's project data (its archive's first entry) for the project load, the same with
// lists stated at their most, and a small project beside it; the demo's pictures, each after a
// colour key, for the sprite sheets.
void WriteProjectSeeds(const fs::path& folder, const fs::path& sprites) {
    fs::create_directories(folder);
    fs::create_directories(sprites);
    for (const auto& [name, bytes] : demogame::BuildDemoEntries({.audio = false, .demo = false})) {
        if (name == demogame::kProjectEntryName) {
            Store(folder / "demo", bytes);
            // The slowest valid loads the target's time limit must stay above: 786,432 shapes or
            // effect settings stated by the demo's characters.
            for (const auto& [seed, countKey] :
                 {std::pair{"many_shapes", "B2_SHAPENUM"}, std::pair{"many_effects", "EFFECTNUM"}}) {
                std::vector<std::uint32_t> image((bytes.size() + 3) / 4);
                std::memcpy(image.data(), bytes.data(), bytes.size());
                QD_NODE root;
                root.Parse(image.data(), bytes.size());
                hvn::test::StateManyRecords(root, countKey);
                Store(folder / seed, Image(root));
            }
        } else if (name.ends_with(".png")) {
            // Opaque black, as a new reference keys, and no key.
            for (const std::uint32_t key : {QD_TEXTURE::kDefaultColorKey, 0u}) {
                std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                                               static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24)};
                seed.insert(seed.end(), bytes.begin(), bytes.end());
                Store(sprites / (fs::path(name).stem().string() + (key != 0 ? "_keyed" : "")), seed);
            }
        }
    }
    QD_NODE root;
    root.WriteString("TITLE", "seed");
    root.WriteInt("MNGNUM_11", 1);
    QD_NODE* group = root.CreateChild("MNG_11_0000");
    group->WriteInt("MNGID", 11);
    group->WriteInt("GUID", 1);
    group->WriteInt("FORMNUM", 2);
    group->CreateIndexedChild("FORM", 1)->WriteInt("DELAY", 5);
    Store(folder / "group", Image(root));
}

// The demo's task scripts in the layout fuzz_script_steps reads: a mask of the sheets given
// (0-5, 11, 14), then per sheet width - 1, height - 1, gate x, gate y, autostart and its cells.
void WriteScriptSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    QD_PROJECT project;
    demogame::BuildDemoProject(project);
    static constexpr std::int32_t kSheets[] = {0, 1, 2, 3, 4, 5, 11, 14};
    for (const QD_MNG* mng : project.managers) {
        const auto* script = QD_MngCast<QD_SCRIPT>(mng);
        if (script == nullptr) {
            continue;
        }
        std::vector<std::uint8_t> bytes(1, 0);
        for (std::size_t i = 0; i < std::size(kSheets); ++i) {
            const QD_SHEET& sheet = script->sheets[static_cast<std::size_t>(kSheets[i])];
            if (!sheet.HasGate() || sheet.SIZEX > 8 || sheet.SIZEY > 8) {
                continue;
            }
            bytes[0] |= static_cast<std::uint8_t>(1u << i);
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(sheet.SIZEX - 1), static_cast<std::uint8_t>(sheet.SIZEY - 1),
                                       static_cast<std::uint8_t>(sheet.GATEX), static_cast<std::uint8_t>(sheet.GATEY),
                                       static_cast<std::uint8_t>(sheet.AUTOSTART ? 1 : 0)});
            for (const QD_LOGIC& cell : sheet.cells) {
                std::uint8_t record[QD_LOGIC::kRecordSize];
                cell.Encode(record);
                bytes.insert(bytes.end(), record, record + sizeof record);
            }
        }
        if (bytes[0] != 0) {
            Store(folder / ("script" + std::to_string(mng->GUID)), bytes);
        }
    }
}

// Appends a record of fuzz_physics_layout.hpp as its bytes.
template <class T>
void Put(std::vector<std::uint8_t>& bytes, const T& record) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    bytes.insert(bytes.end(), p, p + sizeof record);
}

FUZZ_PHYSICS_SHAPE PhysicsShape(const QD_OBJECT_SHAPE& s) {
    FUZZ_PHYSICS_SHAPE r;
    r.type = s.TYPE;
    r.x = s.X;
    r.y = s.Y;
    r.angle = s.ANGLE;
    r.count = s.NUM;
    std::copy(std::begin(s.SX), std::end(s.SX), r.sx);
    std::copy(std::begin(s.SY), std::end(s.SY), r.sy);
    return r;
}

FUZZ_PHYSICS_CELL PhysicsCell(std::int32_t index, std::initializer_list<std::int32_t> params) {
    FUZZ_PHYSICS_CELL cell;
    cell.index = index;
    std::copy(params.begin(), params.end(), cell.param);
    return cell;
}

// fuzz_physics_build's inputs: the spiked square of the tests at density 3, and at density 1 with a
// script asking for 3; and a scene of a box, a circle and a polygon on a dynamic body pushed by
// every PHYSICS command, a static floor, and a kinematic body whose joint chain is made of the
// first, objects made and killed along the way.
void WritePhysicsSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    constexpr std::int32_t kParams = 1, kForce = 2, kImpulse = 3, kTorque = 4, kDensity = 0x1;
    const auto f = [](float v) { return std::bit_cast<std::int32_t>(v); };
    for (const bool denser : {false, true}) {
        std::vector<std::uint8_t> bytes;
        Put(bytes, FUZZ_PHYSICS_HEAD{.gravityY = 9.8f});
        FUZZ_PHYSICS_CHARACTER spiked{.density = denser ? 1.0f : 3.0f, .shapes = 1, .cells = denser ? 1 : 0};
        Put(bytes, spiked);
        Put(bytes, PhysicsShape(hvn::test::SpikedSquare()));
        if (denser) {
            Put(bytes, PhysicsCell(kParams, {kDensity, 0, 0, f(3.0f)}));
        }
        Put(bytes, FUZZ_PHYSICS_OBJECT{.x = 100.0f, .y = 100.0f});
        Store(folder / (denser ? "spiked_square_made_denser" : "spiked_square_at_density_3"), bytes);
    }
    using S = QD_OBJECT_SHAPE;
    std::vector<std::uint8_t> bytes;
    Put(bytes, FUZZ_PHYSICS_HEAD{.gravityY = 320.0f, .scrollY = 1.0f, .characters = 2, .objects = 4});
    Put(bytes, FUZZ_PHYSICS_CHARACTER{.flags = FUZZ_PHYSICS_CHARACTER::kNeverRemoved, .shapes = 3, .cells = 4});
    Put(bytes, PhysicsShape(hvn::test::ShapeOf(S::kRectangle, 0, 0, {{32, 16}})));
    Put(bytes, PhysicsShape(hvn::test::ShapeOf(S::kCircle, 16, 8, {{12, 0}})));
    Put(bytes, PhysicsShape(hvn::test::ShapeOf(S::kPolygon, -16, 0, {{0, 0}, {16, 0}, {24, 12}, {8, 20}, {-4, 10}})));
    Put(bytes, PhysicsCell(kParams, {kDensity | 0x2 | 0x20 | 0x100, 0, -2, f(2.5f), f(0.2f), 0, 0, 0, 0, 1}));
    Put(bytes, PhysicsCell(kForce, {4, 0, f(0.5f), f(-2.0f), 1}));
    Put(bytes, PhysicsCell(kImpulse, {-4, 8, f(0.01f), f(0.02f)}));
    Put(bytes, PhysicsCell(kTorque, {f(0.3f)}));
    Put(bytes, FUZZ_PHYSICS_CHARACTER{.rigid = 0, .shapes = 1});
    Put(bytes, PhysicsShape(hvn::test::ShapeOf(S::kRectangle, 0, 0, {{640, 32}})));
    Put(bytes, FUZZ_PHYSICS_CHARACTER{.rigid = 1,
                                      .flags = FUZZ_PHYSICS_CHARACTER::kJoints | FUZZ_PHYSICS_CHARACTER::kDriven,
                                      .shapes = 1,
                                      .joints = 3,
                                      .segment = 0,
                                      .control = 1});
    Put(bytes, PhysicsShape(hvn::test::ShapeOf(S::kCircle, 0, 0, {{8, 0}})));
    Put(bytes, FUZZ_PHYSICS_OBJECT{.character = 1, .x = 192.0f, .y = 400.0f});
    Put(bytes, FUZZ_PHYSICS_OBJECT{.character = 0, .x = 150.0f, .y = 100.0f, .vx = 2.0f});
    Put(bytes, FUZZ_PHYSICS_OBJECT{.character = 0, .step = 30, .life = 60, .x = 200.0f, .y = 80.0f});
    Put(bytes, FUZZ_PHYSICS_OBJECT{.character = 2, .step = 10, .x = 100.0f, .y = 200.0f, .vy = -1.0f, .angle = 8192});
    Put(bytes, FUZZ_PHYSICS_OBJECT{.character = 0, .step = 60, .x = 190.0f, .y = 300.0f});
    Store(folder / "scene", bytes);
}

void WriteJsonSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(fs::path(HvnSourceRoot()) / "resources" / "strres")) {
        if (entry.path().extension() == ".json") {
            fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
}

// The language tables as they are (UTF-8 with a byte-order mark), and the English one in each
// other encoding the text reader tells: UTF-8 without the mark, UTF-16 of either byte order (with
// theirs), and with a Latin-1 byte in a text, which makes it no UTF-8.
void WriteLanguageSeeds(const fs::path& folder) {
    WriteJsonSeeds(folder);
    std::ifstream in(folder / "en.json", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    Store(folder / "en_utf8.json", text);
    for (const auto& [name, encoding] : {std::pair{"en_utf16le.json", hvn::TextEncoding::UTF16LE},
                                         std::pair{"en_utf16be.json", hvn::TextEncoding::UTF16BE}}) {
        hvn::TextWriter writer(hvn::Unicode::FromUTF8((folder / name).string()), hvn::OpenMode::Trunc, encoding);
        writer.write(text);
    }
    const std::size_t quote = text.find(": \"");
    text.insert(quote == std::string::npos ? 0 : quote + 3, "caf\xE9 ");
    Store(folder / "en_latin1.json", text);
}

// user-dirs.dirs as xdg-user-dirs writes it, and one of odd lines: an absolute path, a relative
// one, a name without its closing quote, a value of nothing but $HOME, CR LF line ends.
void WriteUserDirsSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string usual = "# This file is written by xdg-user-dirs-update\n"
                              "# If you want to change or add directories, just edit the line you're\n"
                              "# interested in. All local changes will be retained on the next run.\n"
                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                              "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\nXDG_PUBLICSHARE_DIR=\"$HOME/Public\"\n"
                              "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n"
                              "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n";
    Store(folder / "usual", usual);
    const std::string odd = "XDG_DESKTOP_DIR=\"/srv/desk top\"\r\nXDG_DOCUMENTS_DIR=\"Documents\"\r\n"
                            "XDG_MUSIC_DIR=\"$HOME/Mu\"sic\"\r\nXDG_PICTURES_DIR=\"$HOME\r\nXDG_VIDEOS_DIR=\"$HOME\"\r\n"
                            "XDG_DOWNLOAD_DIR=\"\"\r\n";
    Store(folder / "odd", odd);
}

// Save folders as games name them, and the spellings out of the game's folder (fuzz_game_path's
// folder holds "up", a link to its parent, and "real/root", one to the root).
void WriteGamePathSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    const std::pair<const char*, std::string> seeds[] = {
        {"savedata", "savedata"},        {"nested", "save\\data\\"},  {"dots", ".\\..\\.\\."},
        {"up_link", "up\\saves"},       {"inner_link", "real/again/x"}, {"drive", "C:\\saves"},
        {"share", "\\\\server\\share"}, {"cp932", "\x83\x5C" "data\\\x95\x5C"},
    };
    for (const auto& [name, text] : seeds) {
        Store(folder / name, text);
    }
}

// Names and texts with what a terminal or a bidi page acts on: escapes, C1, bidi overrides and
// isolates, zero-width characters, the log's own emoji, bytes of no UTF-8.
void WriteTerminalTextSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    Store(folder / "osc_title", std::string("score.bin.game-\x1B]0;PWNED\x07\x1B[2J\n"));
    Store(folder / "bidi_name", std::string("score.bin.game-\u202Etxt.exe\u202C \u2066a\u2069 \u200B\u00AD\uFEFF"));
    Store(folder / "emoji_log", std::string("\n0: \u2139\uFE0F CWindow \u267B\uFE0F\u200D\U000E0001\u2028end\n"));
    Store(folder / "bad_utf8", std::string("\xC2\x9B" "2J \x9B \xC0\x9B \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x80"));
}

// Save folders as fuzz_kept_saves_folder reads them: entries of a kind byte, a kept name's form
// and game, a replay key, then what the kind takes (a save's count of keys and the keys).
void WriteKeptSavesFolderSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    const auto store = [&](const char* name, std::vector<std::uint8_t> bytes) { Store(folder / name, bytes); };
    store("two_saves", {0, 0, 0, 9, 3, 0, 2, 4, 1, 1, 1, 12, 2, 6, 8, 8, 0, 0, 0, 2, 8, 0, 2, 30});
    store("a_dangling_link", {0, 0, 0, 7, 2, 0, 2, 5, 1, 9, 8, 3, 0, 8, 0, 4, 8, 0, 3, 6});
    store("capitals_and_fifos", {1, 0x10, 0, 1, 3, 0, 2, 4, 3, 0, 1, 5, 10, 0, 2, 0, 9, 0, 3, 2, 11, 0, 3, 4});
    store("damaged_and_temporaries", {2, 0, 0, 3, 4, 0x51, 0x44, 0x01, 0x00, 7, 0, 1, 6, 0, 33, 3, 1, 2, 9, 4, 0, 2, 11});
    store("a_linked_save_elsewhere", {6, 0, 0, 2, 4, 6, 0, 0, 0, 2, 1, 1, 0, 8, 0, 2, 0});
}

// A distance-field font's glyph-info file as the font saves it.
void WriteGlyphInfoSeed(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string text = "\xEF\xBB\xBF{\r\n  \"format\": \"OpenHalvern MSDF Font\",\r\n  \"version\": 1,\r\n"
                             "  \"Property\": {\r\n    \"familyName\": \"M+ 1p\",\r\n    \"styleName\": \"Regular\",\r\n"
                             "    \"baseSize\": 32,\r\n    \"penPos\": \"(30, 1)\",\r\n    \"nullCharacterIndex\": 1\r\n"
                             "  },\r\n  \"CodePoints\": {\r\n    \"65\": 0,\r\n    \"57344\": 1\r\n  },\r\n"
                             "  \"Glyphs\": [\r\n    {\r\n      \"index\": 0,\r\n      \"bitmapRect\": \"(1, 1, 27, 31)\",\r\n"
                             "      \"offset\": \"(-3.072, 0.928)\",\r\n      \"bearingY\": 23.36,\r\n"
                             "      \"xAdvance\": 22.368,\r\n      \"yAdvance\": 32.0\r\n    },\r\n    {\r\n"
                             "      \"index\": 1,\r\n      \"bitmapRect\": \"(30, 1, 6, 6)\",\r\n"
                             "      \"offset\": \"(-3.072, 24.04)\"\r\n    }\r\n  ]\r\n}\r\n";
    Store(folder / "saved", text);
}

// The demo as fuzz_game_play plays it: a quarter of its screen and an eighth of its pool. Most of
// an input's time went into zeroing the pool's 2,000 slots at the start and into the tiles the
// background draws a frame; the frames played fill neither, and the paths stay the same. The
// mutations raise both again.
void PlayOnLess(QD_PROJECT& project) {
    project.SCREENW = 320;
    project.SCREENH = 240;
    project.MAXNORMAL = 256;
}

// fuzz_game_play's -max_len (fuzz_game_play.options): libFuzzer cuts a longer input there, and a
// cut project does not parse.
constexpr std::size_t kPlayMaxLen = 262144;

// A crafted demo as a seed of fuzz_game_play, which a run plays before it mutates anything: its
// paths at less cost. Pools of `pool` (filling both pools of 10,000 took minutes an input under
// the sanitizers; 256 took two to three times as long as 64 on the same paths), the small screen
// also where the demo asks for the largest (the same paths too), and its longest lists cut to
// fit -max_len at lengths the run-time budget still refuses (its limit is 6 M units of a step's
// work): 128 effect settings over 64 x 64 divisions are 6.5 M, an inverse chain of 800 joints
// 6.4 M, a body of 768 shapes 21 M in pairs of its own.
void PlayCrafted(QD_PROJECT& project, std::int32_t pool) {
    project.MAXNORMAL = std::min(project.MAXNORMAL, pool);
    project.MAXCRITICAL = std::min(project.MAXCRITICAL, pool);
    project.SCREENW = std::min(project.SCREENW, 320);
    project.SCREENH = std::min(project.SCREENH, 240);
    for (QD_MNG* mng : project.managers) {
        auto* character = QD_MngCast<QD_OBJECT>(mng);
        if (character == nullptr) {
            continue;
        }
        if (character->effects.size() > 128) {
            character->effects.resize(128);
        }
        if (character->BORN.joints.size() > 800) {
            character->BORN.joints.resize(800);
        }
        std::int32_t shapes = 0;
        character->shapes.RemoveIf([&shapes](const QD_OBJECT_SHAPE&) { return ++shapes > 768; });
    }
}

// Copiers whose every copy runs 16 tasks that each run `cell` once a frame, as the engines, alarms
// and monitor screens of a busy stage would ask for a sound or a capture's picture: ordinary data,
// which the saturating mutations make ask at every cell of every task of a full pool.
hvn::test::COPIERS EachFrame(QD_PROJECT& project, const QD_LOGIC& cell) {
    hvn::test::COPIERS copiers = hvn::test::Copiers(project);
    for (std::int32_t n = 0; n < 16; ++n) {
        std::vector<QD_LOGIC> cells = n == 0 ? copiers.children : std::vector<QD_LOGIC>{};
        cells.push_back(cell);
        cells.push_back(hvn::test::FrameWait());
        QD_SHEET& sheet = copiers.script->sheets[static_cast<std::size_t>(n)];
        hvn::test::WriteColumn(sheet, cells);
        sheet.AUTOSTART = true;
    }
    return copiers;
}

void SoundsEachFrame(QD_PROJECT& project) {
    EachFrame(project, hvn::test::ScriptCell(QD_LOGIC_SOUND, 0, {{0, demogame::guid::SE_SHOT}})); // "SE"
}

// A route chosen again every frame, as a boss whose end may lead elsewhere keeps choosing: CTRL
// "Next" naming the second stage, this one going on.
void NextStageEachFrame(QD_PROJECT& project) {
    EachFrame(project, hvn::test::ScriptCell(QD_LOGIC_CTRL, 17, {{0, demogame::guid::ST_STAGE2}})); // "Next"
}

// A capture that was never written, so its file is looked for.
void CapturesEachFrame(QD_PROJECT& project) {
    for (QD_OBJECT* copier : EachFrame(project, hvn::test::ScriptCell(QD_LOGIC_DRAW, 11, {{0, 997}})).characters) {
        copier->ENABLECAPTURE = true; // "CaptID" above
    }
}

// The demo's project as fuzz_game_play plays it, and changed as the tests' crafted demos change it
// (the ship drawn through a raster effect, a physics body of odd shapes or densities, a negative
// score cap, values that wrap the game's integers or leave the range of its conversions), so that
// the game played from it reaches drawing effects, physics bodies and those sums whose values the
// mutations then vary.
bool WritePlaySeeds(const fs::path& play) {
    fs::create_directories(play);
    std::vector<hvn::test::HostileDemo> demos = hvn::test::RunTimeHostileDemos();
    demos.insert(demos.begin(), {"demo", {}, {}});
    const std::vector<hvn::test::HostileDemo> wrapping = hvn::test::ArithmeticHostileDemos();
    demos.insert(demos.end(), wrapping.begin(), wrapping.end());
    demos.push_back({"sounds_each_frame", SoundsEachFrame, {}});
    demos.push_back({"captures_each_frame", CapturesEachFrame, {}});
    demos.push_back({"next_stage_each_frame", NextStageEachFrame, {}});
    for (const hvn::test::HostileDemo& demo : demos) {
        // Its cells remake targets of the largest screen every step: minutes an input under the
        // sanitizers, and the parts it joins are seeds of their own.
        if (std::string(demo.name) == "everything_asks_at_once") {
            continue;
        }
        QD_PROJECT project;
        demogame::BuildDemoProject(project);
        PlayOnLess(project);
        if (demo.change) {
            demo.change(project);
            // The copiers of every_cost_at_once, bodies at one point, pass the budget's physics
            // and hit-box limits only past 180 of them.
            PlayCrafted(project, std::string(demo.name) == "every_cost_at_once" ? 256 : 64);
        }
        QD_NODE root;
        demogame::WriteDemoProjectTree(project, root);
        if (demo.tree) {
            demo.tree(root);
        }
        const std::vector<std::uint8_t> image = Image(root);
        if (image.size() > kPlayMaxLen) {
            std::fprintf(stderr, "fuzz_seeds: the play seed %s has %zu bytes, past the %zu fuzz_game_play reads\n",
                         demo.name, image.size(), kPlayMaxLen);
            return false;
        }
        Store(play / demo.name, image);
    }
    return true;
}

// An atlas picture and its glyph-info file in the layout fuzz_sdf_glyph_files reads: the picture's
// length (4 bytes, little-endian), the picture, the glyph-info file for the null font.
void WriteGlyphFilesSeed(const fs::path& folder) {
    fs::create_directories(folder);
    hvn::MemoryWriter writer;
    if (!hvn::ImageFormat_PNG().encode(hvn::Image(64, 32, hvn::Color(255, 0, 0, 255)), writer)) {
        return;
    }
    const hvn::ByteArray picture = writer.takeByteArray();
    const auto size = static_cast<std::uint32_t>(picture.size());
    std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                                   static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)};
    const auto* bytes = static_cast<const std::uint8_t*>(picture.data());
    seed.insert(seed.end(), bytes, bytes + picture.size());
    const std::string text = "{\"format\": \"OpenHalvern MSDF Font\", \"version\": 1, \"Property\": {\"familyName\": \"\", "
                             "\"styleName\": \"\", \"baseSize\": 0, \"penPos\": \"(30, 1)\", \"nullCharacterIndex\": 1}, "
                             "\"CodePoints\": {\"65\": 0, \"122\": 0, \"57344\": 1}, \"Glyphs\": [{\"index\": 0, "
                             "\"bitmapRect\": \"(1, 1, 27, 31)\", \"offset\": \"(-3.072, 0.928)\", \"bearingY\": 23.36, "
                             "\"xAdvance\": 22.368, \"yAdvance\": 32.0}, {\"index\": 1, \"bitmapRect\": \"(30, 1, 6, 6)\", "
                             "\"offset\": \"(-3.072, 24.04)\"}]}";
    seed.insert(seed.end(), text.begin(), text.end());
    Store(folder / "atlas", seed);
}

// fuzz_polygon's inputs: a flag byte (bit 0: check validity), the hole count, the outer ring's
// share of the points (byte % 128 + 128, in 256ths), then the points as float pairs.
std::vector<std::uint8_t> PolygonSeed(std::uint8_t flags, std::uint8_t holes, std::uint8_t share,
                                      std::initializer_list<std::pair<float, float>> points) {
    std::vector<std::uint8_t> bytes{flags, holes, share};
    for (const auto& [x, y] : points) {
        Put(bytes, x);
        Put(bytes, y);
    }
    return bytes;
}

// A checked square; an L with a square hole (6 of 10 points outer); a hexagon with two triangular
// holes, whose points alternate (half outer); a bow tie that crosses itself, unchecked; repeated,
// collinear, huge, infinite and NaN points, checked; and a circle of 100 points, past the size up
// to which the boolean operations and buffers run.
void WritePolygonSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    Store(folder / "square", PolygonSeed(1, 0, 0, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    Store(folder / "l_with_hole", PolygonSeed(1, 1, 26, {{0, 0}, {120, 0}, {120, 40}, {40, 40}, {40, 120}, {0, 120},
                                                         {10, 10}, {30, 10}, {30, 30}, {10, 30}}));
    Store(folder / "hexagon_two_holes",
          PolygonSeed(1, 2, 0, {{50, 0}, {100, 25}, {100, 75}, {50, 100}, {0, 75}, {0, 25},
                                {30, 30}, {60, 60}, {40, 30}, {70, 60}, {35, 45}, {65, 75}}));
    Store(folder / "bow_tie", PolygonSeed(0, 0, 0, {{0, 0}, {100, 100}, {100, 0}, {0, 100}}));
    Store(folder / "odd_values", PolygonSeed(1, 1, 64, {{0, 0}, {0, 0}, {50, 0}, {100, 0}, {1e30f, 5}, {inf, 0},
                                                        {-inf, nan}, {nan, 1}, {3, 3}}));
    std::vector<std::uint8_t> circle{0, 0, 0};
    for (int i = 0; i < 100; ++i) {
        const double angle = 2 * std::numbers::pi * i / 100;
        Put(circle, static_cast<float>(200 * std::cos(angle)));
        Put(circle, static_cast<float>(200 * std::sin(angle)));
    }
    Store(folder / "circle_100", circle);
}

// A replay as the player saves one, and its plain tree: two stages' markers, runs of held
// buttons, the end marker. For the replay browser's check also the container of a recorder's tree
// of another version.
bool WriteReplaySeeds(const fs::path& playback, const fs::path& check) {
    fs::create_directories(playback);
    fs::create_directories(check);
    ZT_TRACE trace;
    trace.SetMode(2);
    std::int64_t analog = 0;
    for (std::int32_t stage = 1; stage <= 2; ++stage) {
        trace.PutMarker(stage, 0x12345678u * static_cast<std::uint32_t>(stage));
        for (std::int32_t step = 0; step < 600; ++step) {
            trace.Step((step / 40) % 3 == 0 ? 1 : (1 | (1 << 18)), 0, analog);
        }
    }
    trace.End();
    QD_NODE root;
    root.WriteInt("PLAYER", 0);
    root.WriteInt("HIGHSCORE", 5000);
    root.WriteInt("STAGESKIP", 1);
    trace.Write(root);
    const std::vector<std::uint8_t> image = Image(root);
    for (const fs::path& folder : {playback, check}) {
        Store(folder / "replay_tree", image); // read as it is when it does not decode
        if (!WriteCompressedFile(folder / "replay", image.data(), image.size())) {
            return false;
        }
    }
    root.WriteInt("VERSION", ZT_TRACE::kVersion + 1);
    const std::vector<std::uint8_t> other = Image(root);
    return WriteCompressedFile(check / "replay_other_version", other.data(), other.size());
}

// score.bin of the demo game, in its container and as the plain tree the player also reads: ranked
// runs, and the options with the screen effects off and on.
bool WriteScoreSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    QD_PROJECT project;
    demogame::BuildDemoProject(project);
    for (const bool effects : {false, true}) {
        ZT_PLAYER_SETTINGS settings{};
        ZT_GLOBAL_FLAGS flags{};
        ZT_SCORE score(project, settings, flags);
        for (std::int32_t run = 0; run < 12; ++run) {
            ZT_SCORE_ENTRY entry;
            entry.SCORE = 1000 * (run + 1);
            entry.STAGE = run % 3;
            std::snprintf(entry.NAME.data(), entry.NAME.size(), "RUN%02d", run);
            std::int32_t position = 0;
            score.Insert(run % 2, entry, position);
        }
        if (effects) {
            settings.CrtEffect = settings.Flicker = settings.Adjust = 1;
            settings.SurfaceN = settings.OverscanN = settings.ColorShiftN = settings.ScanlineN = 50;
            settings.ScanlineE = 1;
            settings.SizeScale = 2;
            settings.FullScreen = 1;
        }
        QD_NODE root;
        score.Write(root);
        const std::vector<std::uint8_t> image = Image(root);
        const std::string name = effects ? "effects" : "options";
        Store(folder / (name + "_tree"), image);
        if (!WriteCompressedFile(folder / name, image.data(), image.size())) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path parse = fs::path(argv[1]) / "fuzz_qd_parse";
    const fs::path container = fs::path(argv[1]) / "fuzz_qd_container";
    const fs::path archive = fs::path(argv[1]) / "fuzz_qd_archive";
    fs::create_directories(parse);
    fs::create_directories(container);
    fs::create_directories(archive);

    std::vector<std::vector<std::uint8_t>> trees;
    trees.push_back(Image(QD_NODE()));
    QD_NODE root;
    root.WriteInt("SIZEX", 640);
    root.WriteFloat("SPEED", 2.5f);
    root.WriteBool("FLAG", true);
    root.WriteString("NAME", "seed");
    const unsigned char bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    root.WriteArray("abc", bytes, 9);
    for (int i = 0; i < 3; ++i) {
        QD_NODE* form = root.CreateIndexedChild("FORM", i);
        form->WriteInt("MODE", i);
        form->CreateChild("SPEED")->WriteInt("MAX", i * 10);
    }
    trees.push_back(Image(root));

    QD_ARCHIVE_WRITER writer;
    Store(archive / "empty", writer.Image());
    for (std::size_t i = 0; i < trees.size(); ++i) {
        writer.Add(i == 0 ? "project" : "tree" + std::to_string(i), trees[i]);
    }
    writer.Add("project", {bytes, 9});
    Store(archive / "trees", writer.Image());

    for (std::size_t i = 0; i < trees.size(); ++i) {
        Store(parse / ("tree" + std::to_string(i)), trees[i]);
        const fs::path path = container / ("tree" + std::to_string(i));
        if (!WriteCompressedFile(path, trees[i].data(), trees[i].size())) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    WriteProjectSeeds(fs::path(argv[1]) / "fuzz_qd_project_load", fs::path(argv[1]) / "fuzz_sprite_colorkey");
    if (!WritePlaySeeds(fs::path(argv[1]) / "fuzz_game_play")) {
        return 1;
    }
    WriteGlyphFilesSeed(fs::path(argv[1]) / "fuzz_sdf_glyph_files");
    if (!WriteReplaySeeds(fs::path(argv[1]) / "fuzz_replay_playback", fs::path(argv[1]) / "fuzz_replay_file") ||
        !WriteScoreSeeds(fs::path(argv[1]) / "fuzz_score_settings")) {
        std::fprintf(stderr, "fuzz_seeds: cannot write the replay or score seeds\n");
        return 1;
    }
    WriteJsonSeeds(fs::path(argv[1]) / "fuzz_json_reader");
    WriteGlyphInfoSeed(fs::path(argv[1]) / "fuzz_sdf_glyph_info");
    WriteScriptSeeds(fs::path(argv[1]) / "fuzz_script_steps");
    WritePhysicsSeeds(fs::path(argv[1]) / "fuzz_physics_build");
    WritePolygonSeeds(fs::path(argv[1]) / "fuzz_polygon");
    WriteLanguageSeeds(fs::path(argv[1]) / "fuzz_language_table");
    WriteUserDirsSeeds(fs::path(argv[1]) / "fuzz_user_dirs");
    WriteGamePathSeeds(fs::path(argv[1]) / "fuzz_game_path");
    WriteTerminalTextSeeds(fs::path(argv[1]) / "fuzz_terminal_text");
    WriteKeptSavesFolderSeeds(fs::path(argv[1]) / "fuzz_kept_saves_folder");
    return 0;
}
