#pragma once
// The demo's archive with its project changed, as a hostile game author would change it: the
// crafted archives that the player and the runner must play (or refuse) within bounds.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QD/lz4_codec.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_danmak.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_object_eff.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/mp4_craft.hpp"
#include "tests/support/qd_shape.hpp"
#include "tests/support/webp_lossless_craft.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_large.hpp"

namespace hvn::test {

using ProjectChange = std::function<void(QD_PROJECT&)>;
using TreeChange = std::function<void(QD_NODE& root)>; // on the written project data
using ArchiveFiles = std::vector<std::pair<std::string, demogame::Bytes>>;

// The demo's entries, made once a test program: encoding its music and pictures is most of the
// time of writing an archive, and many tests write one.
inline const ArchiveFiles& DemoEntries() {
    static const ArchiveFiles entries = demogame::BuildDemoEntries({});
    return entries;
}

// The large game's entries at size factor 1 (tools/demogame/demo_large.hpp), made once a test
// program: its 26 sheets and 150 sounds take seconds of every core.
inline const ArchiveFiles& LargeDemoEntries() {
    static const ArchiveFiles entries = [] {
        demogame::BuildOptions options;
        options.large = 1;
        return demogame::BuildDemoEntries(options);
    }();
    return entries;
}

// The entries of the large game at size `factor` whose added files repeat those of factor 1: each
// sheet holds the bytes of a factor-1 sheet of its side, sound n those of factor-1 sound n % 150,
// which lasts as long. The game asks for the memory its factor's own files ask for, and is made
// in the time of factor 1's (twice that for factor 2's own).
inline ArchiveFiles RepeatedLargeDemoEntries(std::int32_t factor) {
    const ArchiveFiles& one = LargeDemoEntries();
    std::map<std::string, const demogame::Bytes*> byName;
    for (const auto& [name, data] : one) byName.emplace(name, &data);
    ArchiveFiles entries;
    for (const auto& [name, data] : one) {
        if (!name.starts_with("img/large/") && !name.starts_with("se/large/")) entries.emplace_back(name, data);
    }
    const std::vector<demogame::LargeSheet> sheets = demogame::LargeSheets(1);
    std::map<std::int32_t, std::vector<std::string>> sheetsOfSide;
    for (const demogame::LargeSheet& sheet : sheets) sheetsOfSide[sheet.side].push_back(sheet.name);
    std::map<std::int32_t, std::size_t> used;
    for (const demogame::LargeSheet& sheet : demogame::LargeSheets(factor)) {
        const std::vector<std::string>& same = sheetsOfSide.at(sheet.side);
        entries.emplace_back(sheet.name, *byName.at(same[used[sheet.side]++ % same.size()]));
    }
    const std::vector<std::string> sounds = demogame::LargeSoundNames(1);
    const std::vector<std::string> names = demogame::LargeSoundNames(factor);
    for (std::size_t n = 0; n < names.size(); ++n) {
        entries.emplace_back(names[n], *byName.at(sounds[n % sounds.size()]));
    }
    return entries;
}

// Writes the archive of `base` (the demo's entries, or the large game's of size factor `large`)
// into `folder` (made when missing), its project changed by `change` and then its project data by
// `tree` (either may be empty), with `files` added to its entries; returns the archive's path.
inline std::filesystem::path WriteChangedEntries(const std::filesystem::path& folder, const ArchiveFiles& base,
                                                 std::int32_t large, const ProjectChange& change,
                                                 const TreeChange& tree = {}, const ArchiveFiles& files = {}) {
    std::filesystem::create_directories(folder);
    ArchiveFiles entries = base;
    entries.insert(entries.end(), files.begin(), files.end());
    if (change || tree) {
        QD_PROJECT project;
        demogame::BuildDemoProject(project, large);
        if (change) {
            change(project);
        }
        QD_NODE root;
        demogame::WriteDemoProjectTree(project, root);
        if (project.APPID != 0) {
            root.WriteInt("APPID", project.APPID); // the demo's tree leaves it out
        }
        if (tree) {
            tree(root);
        }
        demogame::Bytes image(static_cast<std::size_t>(root.GetSize()));
        root.Serialize(image.data());
        entries.front().second = std::move(image);
    }
    QD_ARCHIVE_WRITER writer;
    for (const auto& [name, data] : entries) writer.Add(name, data);
    const std::filesystem::path path = folder / demogame::kArchiveName;
    writer.Write(path.string());
    return path;
}

// The demo's archive so changed.
inline std::filesystem::path WriteChangedDemo(const std::filesystem::path& folder, const ProjectChange& change,
                                              const TreeChange& tree = {}, const ArchiveFiles& files = {}) {
    return WriteChangedEntries(folder, DemoEntries(), 0, change, tree, files);
}

// The large game's archive so changed: at size factor 1, or at `factor` with its files repeated
// (RepeatedLargeDemoEntries).
inline std::filesystem::path WriteChangedLargeDemo(const std::filesystem::path& folder, const ProjectChange& change,
                                                   std::int32_t factor = 1) {
    return factor == 1 ? WriteChangedEntries(folder, LargeDemoEntries(), 1, change)
                       : WriteChangedEntries(folder, RepeatedLargeDemoEntries(factor), factor, change);
}

// CTRL "Nop" waiting a frame: the last cell of a sheet whose cells run once a frame.
inline QD_LOGIC FrameWait() {
    QD_LOGIC wait;
    wait.GROUP = QD_LOGIC_CTRL;
    wait.WAIT = 2;
    wait.FRAME = 1;
    return wait;
}

// Places `object` at (x, y) on the title and on the first stage, at their second frame.
inline void PlaceOnTitleAndFirstStage(QD_PROJECT& project, std::int32_t object, std::int32_t x, std::int32_t y) {
    for (const std::int32_t stage : {demogame::guid::ST_TITLE, demogame::guid::ST_STAGE1}) {
        auto place = std::make_unique<QD_STAGE_PLACE>();
        place->TIME = 2;
        place->OBJECTGUID = {object, nullptr};
        place->POSX = x;
        place->POSY = y;
        project.FindMngAs<QD_STAGE>(stage)->places.push_back(std::move(place));
    }
}

// Shows `sprite`'s first 32-pixel corner on the title and the first stage from their second frame,
// at (x, 32): a pattern of it, and an object that never vanishes by itself drawing it.
inline void ShowSpriteCorner(QD_PROJECT& project, QD_SPRITE& sprite, std::int32_t x) {
    QD_SPRITE_PATTERN shown;
    shown.RW = shown.RH = 32.0f;
    sprite.patterns.push_back(std::move(shown));
    auto* object = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
    object->role = QD_OBJKIND_USER;
    object->ATTRIB = 1u << 7; // never vanishes by itself
    object->PARAM[QD_OBJPARAM_PATTERN] = 1;
    object->PARAM[QD_OBJPARAM_LIFE] = 1;
    object->sprites.Add({sprite.GUID, nullptr});
    object->STRENABLED = false;
    object->FONTGUID = 0;
    PlaceOnTitleAndFirstStage(project, object->GUID, x, 32);
}

// The ship's character, also placed on the title at its second frame: the player, which plays
// the title without input, spawns it too.
inline QD_OBJECT& DemoShip(QD_PROJECT& project) {
    auto place = std::make_unique<QD_STAGE_PLACE>();
    place->TIME = 1;
    place->OBJECTGUID = {demogame::guid::CH_SHIP, nullptr};
    place->POSX = 192;
    place->POSY = 240;
    project.FindMngAs<QD_STAGE>(demogame::guid::ST_TITLE)->places.push_back(std::move(place));
    return *project.FindMngAs<QD_OBJECT>(demogame::guid::CH_SHIP);
}

// The ship drawn through one raster effect on a grid of the given divisions.
inline ProjectChange EffectGrid(std::int32_t divX, std::int32_t divY) {
    return [divX, divY](QD_PROJECT& project) {
        QD_OBJECT& ship = DemoShip(project);
        ship.effects.push_back(QD_OBJECT_EFF::Create(QD_OBJECT_EFF::kRasX));
        ship.EFFDIVX = divX;
        ship.EFFDIVY = divY;
    };
}

// The ship with 8,000 effect settings over 64 x 64 divisions and an inverse chain of 65,536
// joints.
inline QD_OBJECT& EffectGridsAndChain(QD_PROJECT& project) {
    QD_OBJECT& ship = DemoShip(project);
    for (std::int32_t i = 0; i < 8000; ++i) {
        ship.effects.push_back(QD_OBJECT_EFF::Create(QD_OBJECT_EFF::kRasX));
    }
    ship.EFFDIVX = 64;
    ship.EFFDIVY = 64;
    ship.ATTRIB |= 1u << 4; // joints
    ship.BORN.CONTROL = 0;
    ship.BORN.joints.assign(65536, QD_OBJECT_JOINT{});
    return ship;
}

// The ship as a dynamic physics body of the given shapes and density.
// The shapes are shared: every process that lists the cases copies each change several times.
inline ProjectChange ShipBody(std::vector<QD_OBJECT_SHAPE> shapes, float density = 1.0f) {
    return [shapes = std::make_shared<const std::vector<QD_OBJECT_SHAPE>>(std::move(shapes)),
            density](QD_PROJECT& project) {
        QD_OBJECT& ship = DemoShip(project);
        ship.B2_ENABLE = true;
        ship.B2_RIGID = 2;
        ship.B2_DENSITY = density;
        for (const QD_OBJECT_SHAPE& shape : *shapes) ship.shapes.Add(shape);
    };
}


// Every kind of run-time cost at once: full pools filled in a few steps by a character that
// copies itself twice a step at one point (dense hits, a pile of physics bodies, serial look-ups),
// its pattern 60 boxes of 4096 pixels, and a ship of 8,000 effect grids, an inverse chain of
// 65,536 joints and 500 overlapping circles, on a screen of the largest size.
inline void EveryCostAtOnce(QD_PROJECT& project) {
    project.MAXNORMAL = 10000;
    project.MAXCRITICAL = 10000;
    project.SCREENW = 0x7fffffff;
    project.SCREENH = 0x7fffffff;
    QD_OBJECT& ship = EffectGridsAndChain(project);
    ship.B2_ENABLE = true;
    for (std::int32_t i = 0; i < 500; ++i) {
        ship.shapes.Add(ShapeOf(QD_OBJECT_SHAPE::kCircle, 0, 0, {{256, 0}}));
    }

    auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
    QD_SPRITE_PATTERN huge = sprite->patterns.front();
    huge.att.assign(60, QD_SPRITE_BOX{-2048, -2048, 4096, 4096});
    huge.def.assign(60, QD_SPRITE_BOX{-2048, -2048, 4096, 4096});
    sprite->patterns.push_back(huge);

    auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    auto* copier = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
    QD_SHEET& sheet = script->sheets[0];
    sheet.Reset(1, 3);
    sheet.GATEX = 0;
    sheet.GATEY = 0;
    for (std::int32_t y = 0; y < 2; ++y) { // "Child" of itself, twice
        QD_LOGIC& child = *sheet.Cell(0, y);
        child.GROUP = 5;
        child.INDEX = 3;
        child.PARAM[1] = copier->GUID;
    }
    *sheet.Cell(0, 2) = FrameWait(); // then back to the gate
    copier->role = QD_OBJKIND_OBSTACLE; // they hit each other
    copier->ATTRIB = 3;                 // can attack, can defend
    copier->PARAM[0] = static_cast<std::int32_t>(sprite->patterns.size());
    copier->PARAM[1] = 1000;
    copier->sprites.Add(QD_GUIDREF{sprite->GUID, sprite});
    copier->scripts.Add(QD_GUIDREF{script->GUID, script});
    copier->B2_ENABLE = true;
    copier->shapes.Add(ShapeOf(QD_OBJECT_SHAPE::kCircle, 0, 0, {{16, 0}}));
    PlaceOnTitleAndFirstStage(project, copier->GUID, 192, 200);
}

// Ten characters on the title and on the first stage whose task starts a barrage of endless life
// and a formation at every cell, a thousand cells a step each. The formation's group has one
// member without a character: finished at once, it waits for a member to die that never comes.
inline void EmittersAndFormationsAtEveryCell(QD_PROJECT& project) {
    auto* barrage = static_cast<QD_DANMAK*>(project.CreateMng(QD_KIND_DANMAK));
    barrage->LIFEFRAME = 0x7fffffff;
    auto* group = static_cast<QD_GROUP*>(project.CreateMng(QD_KIND_GROUP));
    group->members.resize(1);
    auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    QD_SHEET& sheet = script->sheets[0];
    sheet.Reset(1, 2);
    sheet.GATEX = 0;
    sheet.GATEY = 0;
    QD_LOGIC& start = *sheet.Cell(0, 0); // ATTACK "Barrage"
    start.GROUP = 5;
    start.INDEX = 1;
    start.PARAM[0] = barrage->GUID;
    QD_LOGIC& form = *sheet.Cell(0, 1); // ATTACK "Formation"
    form.GROUP = 5;
    form.INDEX = 5;
    form.PARAM[0] = group->GUID;
    auto* starter = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
    starter->role = QD_OBJKIND_OBSTACLE;
    starter->scripts.Add(QD_GUIDREF{script->GUID, script});
    for (std::int32_t i = 0; i < 10; ++i) {
        PlaceOnTitleAndFirstStage(project, starter->GUID, 100 + 16 * i, 200);
    }
}

// A character placed on the title and the first stage that makes `perStep` children a step until
// the normal pool (10,000) is full of them; their draw priorities cycle through all ten of the
// "Child" command when `mixedPriorities` is set, else all share one.
inline ProjectChange ManyChildren(std::int32_t perStep, bool mixedPriorities) {
    return [perStep, mixedPriorities](QD_PROJECT& project) {
        project.MAXNORMAL = 10000;
        auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
        auto* child = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        child->role = QD_OBJKIND_ENEMY_AIR;
        child->ATTRIB = 1u << 7; // never removed
        child->PARAM[0] = 1;
        child->PARAM[1] = 1;
        child->sprites.Add(QD_GUIDREF{sprite->GUID, sprite});

        auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
        QD_SHEET& sheet = script->sheets[0];
        sheet.Reset(1, perStep + 1);
        sheet.GATEX = 0;
        sheet.GATEY = 0;
        for (std::int32_t y = 0; y < perStep; ++y) { // "Child", into slot y % 16
            QD_LOGIC& cell = *sheet.Cell(0, y);
            cell.GROUP = 5;
            cell.INDEX = 3;
            cell.PARAM[0] = y % 16;
            cell.PARAM[1] = child->GUID;
            cell.PARAM[4] = y % 64 - 32;
            cell.PARAM[5] = mixedPriorities ? y % 10 : 4;
        }
        *sheet.Cell(0, perStep) = FrameWait(); // then back to the gate

        auto* parent = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        parent->role = QD_OBJKIND_ENEMY_AIR;
        parent->ATTRIB = (1u << 7) | (1u << 21); // never removed, in the other pool
        parent->PARAM[0] = 1;
        parent->PARAM[1] = 1;
        parent->sprites.Add(QD_GUIDREF{sprite->GUID, sprite});
        parent->scripts.Add(QD_GUIDREF{script->GUID, script});
        PlaceOnTitleAndFirstStage(project, parent->GUID, 192, 120);
    };
}

// Fills all 16 tasks of `script` to start at once: task 0 runs `first` (a no-wait cell each); then
// each task loops over `body`, no-wait cells, up to a task's cell limit, and waits a frame: 999
// cells a frame in all.
inline void LoopingTasks(QD_SCRIPT& script, const std::vector<QD_LOGIC>& body, const std::vector<QD_LOGIC>& first = {}) {
    auto cell = [](QD_SHEET& sheet, std::int32_t y, std::int8_t group, std::int8_t index) -> QD_LOGIC& {
        QD_LOGIC& c = *sheet.Cell(0, y);
        c.GROUP = group;
        c.INDEX = index;
        return c;
    };
    const auto size = static_cast<std::int32_t>(body.size());
    for (std::int32_t n = 0; n < 16; ++n) {
        const std::int32_t firsts = n == 0 ? static_cast<std::int32_t>(first.size()) : 0;
        QD_SHEET& sheet = script.sheets[static_cast<std::size_t>(n)];
        sheet.Reset(1, firsts + size + 3);
        sheet.GATEX = 0;
        sheet.GATEY = 0;
        sheet.AUTOSTART = true;
        for (std::int32_t y = 0; y < firsts; ++y) {
            *sheet.Cell(0, y) = first[static_cast<std::size_t>(y)];
        }
        QD_LOGIC& loop = cell(sheet, firsts, 3, 2); // CTRL "Loop in", loop 0
        loop.PARAM[1] = (998 - firsts) / (size + 1);
        for (std::int32_t i = 0; i < size; ++i) {
            *sheet.Cell(0, firsts + 1 + i) = body[static_cast<std::size_t>(i)];
        }
        cell(sheet, firsts + size + 1, 3, 3); // "Loop out"
        *sheet.Cell(0, firsts + size + 2) = FrameWait();
    }
}

// Two characters (one of each pool) of one new script, placed on the title and the first stage,
// and the ATTACK "Child" cells that make one of each.
struct COPIERS {
    QD_SCRIPT* script = nullptr;
    std::array<QD_OBJECT*, 2> characters{};
    std::vector<QD_LOGIC> children;
};
inline COPIERS Copiers(QD_PROJECT& project) {
    auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
    auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    QD_OBJECT* copiers[2];
    for (QD_OBJECT*& copier : copiers) {
        copier = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        copier->role = QD_OBJKIND_OBSTACLE;
        copier->PARAM[0] = 1;
        copier->PARAM[1] = 1000;
        copier->sprites.Add(QD_GUIDREF{sprite->GUID, sprite});
        copier->scripts.Add(QD_GUIDREF{script->GUID, script});
    }
    copiers[1]->ATTRIB |= 1u << 21; // "important": the other pool
    std::vector<QD_LOGIC> children(2);
    for (std::size_t y = 0; y < children.size(); ++y) { // ATTACK "Child"
        children[y].GROUP = 5;
        children[y].INDEX = 3;
        children[y].PARAM[1] = copiers[y]->GUID;
    }
    PlaceOnTitleAndFirstStage(project, copiers[0]->GUID, 192, 200);
    return {script, {copiers[0], copiers[1]}, children};
}

// Both pools filled by two characters (one of each pool) whose every copy makes a child of each
// every frame its script runs and keeps all 16 of its tasks looping over `body`, no-wait cells,
// up to a task's cell limit: 320 M cells a step at full pools.
inline void LoopingCopiers(QD_PROJECT& project, const std::vector<QD_LOGIC>& body) {
    project.MAXNORMAL = 10000;
    project.MAXCRITICAL = 10000;
    const COPIERS copiers = Copiers(project);
    LoopingTasks(*copiers.script, body, copiers.children);
}

// A cell of GROUP and INDEX with the given PARAM slots set.
inline QD_LOGIC ScriptCell(std::int32_t group, std::int32_t index,
                           std::initializer_list<std::pair<std::int32_t, std::int32_t>> params = {}) {
    QD_LOGIC c;
    c.GROUP = static_cast<std::int8_t>(group);
    c.INDEX = static_cast<std::int8_t>(index);
    for (const auto& [slot, value] : params) c.PARAM[slot] = value;
    return c;
}

// A physics body that is never removed, with a script of its own to fill; `rigid` is B2_RIGID.
inline std::pair<QD_SCRIPT*, QD_OBJECT*> ScriptedPhysicsBody(QD_PROJECT& project, std::int32_t rigid) {
    auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    auto* body = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
    body->role = QD_OBJKIND_OBSTACLE;
    body->ATTRIB = 1u << 7; // never removed
    body->scripts.Add(QD_GUIDREF{script->GUID, script});
    body->B2_ENABLE = true;
    body->B2_RIGID = rigid;
    return {script, body};
}

// A static body of 200 circles at one point, on the title and the first stage, whose 16 tasks
// change its collision group, mask and category at every cell (PHYSICS "Params."): 16,000
// changes a step, each of which once listed every fixture in Box2D's move buffer twice.
inline void FilterChangesAtEveryCell(QD_PROJECT& project) {
    const auto [script, body] = ScriptedPhysicsBody(project, 0);
    for (std::int32_t i = 0; i < 200; ++i) {
        body->shapes.Add(ShapeOf(QD_OBJECT_SHAPE::kCircle, 0, 0, {{16, 0}}));
    }
    constexpr std::int32_t kFilter = 0x20 | 0x40 | 0x80; // group, mask, category
    LoopingTasks(*script, {ScriptCell(11, 1, {{0, kFilter}, {2, -1}, {7, 2}, {8, 0xFFFF}}),
                           ScriptCell(11, 1, {{0, kFilter}, {2, 1}, {7, 1}, {8, 0x00FF}})});
    PlaceOnTitleAndFirstStage(project, body->GUID, 192, 200);
}

// One dynamic body of 17,000 circles at one point: as many fixtures as the run-time budget pays
// for, but 144 M pairs among them, which Box2D's broad phase listed whenever they moved.
// Made when played, not when the cases are listed.
inline ProjectChange BodyOfSeventeenThousandCircles() {
    return [](QD_PROJECT& project) {
        ShipBody(std::vector<QD_OBJECT_SHAPE>(17000, ShapeOf(QD_OBJECT_SHAPE::kCircle, 0, 0, {{16, 0}})))(project);
    };
}

// Two 16-bit halves of one PARAM word, as CTRL "Display" takes a size.
constexpr std::int32_t Pack(std::int32_t low, std::int32_t high) { return (low & 0xFFFF) | (high << 16); }

// Makes `sheet` one column of `cells` that starts at its top.
inline void WriteColumn(QD_SHEET& sheet, const std::vector<QD_LOGIC>& cells) {
    sheet.Reset(1, static_cast<std::int32_t>(cells.size()));
    sheet.GATEX = 0;
    sheet.GATEY = 0;
    std::int32_t y = 0;
    for (const QD_LOGIC& cell : cells) *sheet.Cell(0, y++) = cell;
}

// Two dynamic bodies of 110 circles at one point, on the title and the first stage, whose script
// sets their collision category every step (PHYSICS "Params."): 2 and 1 by turns, or with `alike`
// 1, the value they have. Each change listed every fixture in Box2D's broad phase, whose 12,100
// pairs of the two bodies each walked one body's 12,100 contacts: a second a step.
inline ProjectChange TwoBodiesRefilteredEachStep(bool alike) {
    return [alike](QD_PROJECT& project) {
        const auto [script, body] = ScriptedPhysicsBody(project, 2);
        for (std::int32_t i = 0; i < 110; ++i) {
            body->shapes.Add(ShapeOf(QD_OBJECT_SHAPE::kCircle, 0, 0, {{16, 0}}));
        }
        constexpr std::int32_t kCategory = 0x80;
        const QD_LOGIC first = ScriptCell(11, 1, {{0, kCategory}, {7, 1}});
        const QD_LOGIC second = ScriptCell(11, 1, {{0, kCategory}, {7, alike ? 1 : 2}});
        WriteColumn(script->sheets[0], {first, FrameWait(), second, FrameWait()});
        PlaceOnTitleAndFirstStage(project, body->GUID, 192, 200);
        PlaceOnTitleAndFirstStage(project, body->GUID, 192, 200);
    };
}

// A dynamic body of the spiked square at density 1, on the title and the first stage, whose
// script asks for density 3 every frame (PHYSICS "Params."), at which Box2D's mass redo asserted.
inline void SpikedSquareMadeDenser(QD_PROJECT& project) {
    const auto [script, body] = ScriptedPhysicsBody(project, 2);
    body->shapes.Add(SpikedSquare());
    constexpr std::int32_t kDensity = 0x1;
    WriteColumn(script->sheets[0], {ScriptCell(11, 1, {{0, kDensity}, {3, std::bit_cast<std::int32_t>(3.0f)}}), FrameWait()});
    PlaceOnTitleAndFirstStage(project, body->GUID, 192, 200);
}

// The title's ranking object runs `cells` from the title's first frame, then `last` (a wait that
// starts them again, or one that halts).
inline void RunOnTheTitle(QD_PROJECT& project, std::vector<QD_LOGIC> cells, const QD_LOGIC& last) {
    cells.push_back(last);
    WriteColumn(project.FindMngAs<QD_SCRIPT>(demogame::guid::SC_RANKCTL)->sheets[0], cells);
    auto place = std::make_unique<QD_STAGE_PLACE>();
    place->OBJECTGUID = {demogame::guid::CH_RANKCTL, nullptr};
    project.FindMngAs<QD_STAGE>(demogame::guid::ST_TITLE)->places.push_back(std::move(place));
}

inline void ScriptLoopsFillPools(QD_PROJECT& project) { LoopingCopiers(project, {ScriptCell(3, 0)}); }

// The loops of ScriptLoopsFillPools whose every cell sets the screen's width to -1 (CTRL
// "Display"): a correction the game says once and then counts, thousands of times a step.
inline void ScreenWidthCorrectedAtEveryCell(QD_PROJECT& project) {
    LoopingCopiers(project, {ScriptCell(3, 21, {{0, 1}, {1, Pack(-1, 480)}})});
}

// The loops of ScriptLoopsFillPools whose every cell clears the rankings (VAR "Ranking"): the
// score store's ten tables rewritten at each.
inline void RankingsClearedAtEveryCell(QD_PROJECT& project) {
    LoopingCopiers(project, {ScriptCell(10, 12, {{1, Pack(0, 1)}})});
}

// The loops of ScriptLoopsFillPools, whose every cell flips the screen and play sizes between
// the largest and a small one, restarts the music, starts a barrage of endless life or queues a
// formation that never ends.
inline void EverythingAsksAtOnce(QD_PROJECT& project) {
    auto* barrage = static_cast<QD_DANMAK*>(project.CreateMng(QD_KIND_DANMAK));
    barrage->LIFEFRAME = 0x7fffffff;
    auto* group = static_cast<QD_GROUP*>(project.CreateMng(QD_KIND_GROUP));
    group->members.resize(1);
    constexpr std::int32_t kBig = 4096 | (2304 << 16), kSmall = 320 | (240 << 16);
    constexpr std::int32_t kSizes = 0x00010001; // CTRL "Display": resolution and region size
    LoopingCopiers(project, {
        ScriptCell(3, 21, {{0, kSizes}, {1, kBig}, {3, kBig}}),
        ScriptCell(7, 1, {{0, demogame::guid::BGM_TITLE}, {4, 1}}),
        ScriptCell(3, 21, {{0, kSizes}, {1, kSmall}, {3, kSmall}}),
        ScriptCell(7, 1, {{0, demogame::guid::BGM_STAGE}, {4, 1}}),
        ScriptCell(5, 1, {{0, barrage->GUID}}),
        ScriptCell(5, 5, {{0, group->GUID}}),
    });
}

// Both pools full of copies (two children of each a frame) that show a caption of 64 characters
// each, with banks of the main sprite sheet naming one picture of each given size: every bound of
// a game's memory asked at once. 1,280,000 glyphs a frame ask more geometry than a frame may hold,
// as captions of 1,023 would, at a sixteenth of the work.
inline ProjectChange CaptionsFillPoolsWithPictures(std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes) {
    return [sizes = std::move(sizes)](QD_PROJECT& project) {
        project.MAXNORMAL = 10000;
        project.MAXCRITICAL = 10000;
        const COPIERS copiers = Copiers(project);
        std::vector<QD_LOGIC> cells = copiers.children;
        cells.push_back(FrameWait());
        WriteColumn(copiers.script->sheets[0], cells);
        for (QD_OBJECT* copier : copiers.characters) {
            copier->STRENABLED = true;
            copier->STRING.assign(64, 'W');
        }
        auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            sprite->Bank(2 + static_cast<std::int32_t>(i)).IMAGENAME = "img/big" + std::to_string(i) + ".png";
        }
    };
}

// The pictures CaptionsFillPoolsWithPictures names.
inline ArchiveFiles BigPictures(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& sizes) {
    ArchiveFiles files;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        files.emplace_back("img/big" + std::to_string(i) + ".png", BlackBitmapPng(sizes[i].first, sizes[i].second));
    }
    return files;
}

// Appends `count` children to the list of the manager `mng` (a manager node of the project
// data) named by countKey and childName, each filled by `fill`, after those already there.
inline void AddListChildren(QD_NODE& mng, const char* countKey, const char* childName, std::int32_t count,
                            const std::function<void(QD_NODE&)>& fill) {
    const std::int32_t first = QD_ReadInt(mng, countKey, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        fill(*mng.CreateIndexedChild(childName, first + i));
    }
    mng.WriteInt(countKey, first + count);
}

struct HostileDemo {
    const char* name;
    ProjectChange change;
    TreeChange tree;
    const char* logLine = nullptr; // what the player's log says of the data, when anything
    // Added to the archive; made when the case is written, not when the list is (each test
    // process makes the list, and a file may be large to make).
    std::function<ArchiveFiles()> files = {};
    bool logOnce = false; // the line is written once, however often the data asks
};

// Writes the case's archive into `folder`; returns its path.
inline std::filesystem::path WriteHostileDemo(const std::filesystem::path& folder, const HostileDemo& demo) {
    return WriteChangedDemo(folder, demo.change, demo.tree, demo.files ? demo.files() : ArchiveFiles{});
}

// Names the case in a test's parameter line.
inline void PrintTo(const HostileDemo& demo, std::ostream* out) { *out << demo.name; }

// The picture that six banks of the main sprite sheet name: 8 KB of file, 256 MiB decoded.
inline constexpr const char* kHugePicture = "img/huge.png";

// The main sheet's six unused banks name one genuine 8192 x 8192 picture.
inline void SixBanksOfAHugePicture(QD_PROJECT& project) {
    auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
    for (std::int32_t b = 2; b < QD_SPRITE::kBankCount; ++b) sprite->Bank(b).IMAGENAME = kHugePicture;
}

// A demo container (inverted LZ4, as the player saves it) whose tree has one node more than a
// save or demo may: it decodes, and its parse refuses it.
inline demogame::Bytes DamagedDemoContainer() {
    constexpr std::size_t kChildren = 65536; // ZT_MAX_SAVE_NODES
    CODEC_BUFFER tree;
    tree.bytes.assign(16 * (kChildren + 1), 0);
    const std::int32_t header[4] = {0, static_cast<std::int32_t>(tree.Size()), static_cast<std::int32_t>(kChildren), 0};
    std::memcpy(tree.bytes.data(), header, sizeof header);
    for (std::size_t at = 16; at < tree.Size(); at += 16) {
        tree.bytes[at + 4] = 16; // each child an empty node
    }
    CODEC_BUFFER stored;
    LZ4().Encode(tree, stored);
    demogame::Bytes bytes(stored.bytes.begin(), stored.bytes.end());
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
    return bytes;
}

// The name of demo number `demo` in an archive.
inline std::string DemoName(std::int32_t demo) {
    char name[16];
    std::snprintf(name, sizeof name, "demo%02d.bin", demo);
    return name;
}

// All 100 demo names the title tries, each naming the damaged container.
inline ArchiveFiles DamagedDemos() {
    const demogame::Bytes damaged = DamagedDemoContainer();
    ArchiveFiles files;
    for (std::int32_t demo = 0; demo < 100; ++demo) {
        files.emplace_back(DemoName(demo), damaged);
    }
    return files;
}

// Archives whose game data once made the game crash or exhaust memory while it played.
inline std::vector<HostileDemo> RunTimeHostileDemos() {
    using S = QD_OBJECT_SHAPE;
    return {
        // 65536 x 65537 vertices wrap a 32-bit product; 46341 squared is negative in one;
        // 4001 squared is a gigabyte of grid and seconds a frame.
        {"effect_grid_wraps", EffectGrid(65535, 65536), {}, "EFFDIVX 65535 is outside 0 to 64; read as 64"},
        {"effect_grid_negative", EffectGrid(46340, 46340), {}, "EFFDIVY 46340 is outside 0 to 64; read as 64"},
        {"effect_grid_huge", EffectGrid(4000, 4000), {}, "EFFDIVX 4000 is outside 0 to 64; read as 64"},
        // Box2D asserts a positive area and inertia: a box of width 0, a box of negative width
        // (wound backwards), a circle of radius 0, three points on a line, a clockwise triangle,
        // and a tiny box far from the centre.
        {"physics_degenerate_shapes",
         ShipBody({ShapeOf(S::kRectangle, 0, 0, {{0, 16}}), ShapeOf(S::kRectangle, 0, 0, {{-16, 16}}),
                   ShapeOf(S::kCircle, 0, 0, {{0, 0}}), ShapeOf(S::kPolygon, 0, 0, {{0, 0}, {8, 8}, {16, 16}}),
                   ShapeOf(S::kPolygon, 0, 0, {{0, 0}, {0, 16}, {16, 0}})}),
         {}, "A physics shape is skipped: it has no area"},
        {"physics_far_tiny_shape", ShipBody({ShapeOf(S::kRectangle, 1000000, 0, {{1, 1}})}), {},
         "A physics shape is skipped: it is too small for its distance from the body's centre"},
        // Box2D asserts that a turning body keeps an inertia about its centre above 0, which the
        // spiked square has at density 1 and not at 3: made at 3, and changed to 3 by a script.
        {"physics_spiked_square_at_density_3", ShipBody({SpikedSquare()}, 3.0f), {},
         "A physics shape is skipped: it is too small for its distance from the body's centre"},
        {"physics_spiked_square_made_denser", SpikedSquareMadeDenser, {},
         "A physics density change is refused: at it the body's shapes keep no inertia about its centre"},
        // Mass and inertia of a 2 x 2 metre box at this density overflow a float.
        {"physics_huge_density", ShipBody({ShapeOf(S::kRectangle, 96, 0, {{64, 64}})}, 3.0e38f), {},
         "A physics density outside 0 and 1e-6 to 1e6 is brought into that range"},
        {"every_cost_at_once", EveryCostAtOnce, {}, "The run-time budget refuses"},
        {"physics_body_of_17000_circles", BodyOfSeventeenThousandCircles(), {},
         "The run-time budget refuses physics shapes"},
        {"physics_filter_changes_at_every_cell", FilterChangesAtEveryCell, {}},
        {"physics_two_bodies_refiltered_each_step", TwoBodiesRefilteredEachStep(false), {},
         "The run-time budget refuses physics shapes"},
        {"physics_two_bodies_filter_set_alike", TwoBodiesRefilteredEachStep(true), {},
         "The run-time budget refuses physics shapes"},
        {"emitters_and_formations_at_every_cell", EmittersAndFormationsAtEveryCell, {}, "The run-time budget refuses"},
        // 10,000 children of one parent, 100 more a step, in all ten priorities.
        {"children_of_one_parent", ManyChildren(100, true), {}},
        {"script_loops_fill_pools", ScriptLoopsFillPools, {}, "The scripts ask for more than a step's cells"},
        // Games whose steps took 41 ms and 57 to 75 ms in the runner within the step's cell limit:
        // the texts of warnings only counted were formatted, a clear of the rankings was charged
        // as one cell.
        {"screen_width_corrected_at_every_cell", ScreenWidthCorrectedAtEveryCell, {},
         "SCREENW -1 is outside 1 to 4096; read as 1"},
        {"rankings_cleared_at_every_cell", RankingsClearedAtEveryCell, {}, "The scripts ask for more than a step's cells"},
        // All of the above a cell asks at once, at full pools.
        {"everything_asks_at_once", EverythingAsksAtOnce, {}, "The scripts ask for more than a step's cells"},
        // A negative score cap.
        {"negative_score_cap", [](QD_PROJECT& project) { project.PARAM[3] = -5; }, {}},
        // Two such banks took the player to 1.21 GB, six to std::bad_alloc before the game began.
        {"six_banks_of_a_huge_picture", SixBanksOfAHugePicture, {}, "img/huge.png is not loaded",
         [] { return ArchiveFiles{{kHugePicture, BlackBitmapPng(8192, 8192)}}; }, true},
        // The title tries its 100 demos from its first step on, every step while none loads; each
        // once read, decoded and parsed took a second or two a step.
        {"damaged_demos", [](QD_PROJECT& project) { project.AUTOSEC = 0; }, {}, "damaged file demo00.bin",
         DamagedDemos, true},
    };
}

// Projects whose lists ask at load for gigabytes from a few kilobytes of data.
inline std::vector<HostileDemo> LoadHostileDemos() {
    return {
        {"weapons_of_full_shot_lists", {},
         [](QD_NODE& root) {
             // The demo's one player ship; the tree is ours to change.
             QD_NODE& player = const_cast<QD_NODE&>(*root.FindChild("MNG_04_0000"));
             AddListChildren(player, "WEAPONNUM", "WEAPON", 200, [](QD_NODE& w) { w.WriteInt("BULLETNUM", 65536); });
         },
         "Project data asks for more memory than its size allows (weapon shots"},
        {"characters_of_full_joint_lists", {},
         [](QD_NODE& root) {
             const std::int32_t first = QD_ReadInt(root, "MNGNUM_10", 0);
             for (std::int32_t i = 0; i < 1000; ++i) {
                 QD_NODE& c = *root.CreateChild(QD_KeyName("MNG_10_%04d", first + i));
                 c.WriteInt("MNGID", QD_KIND_OBJECT);
                 c.WriteInt("GUID", 5000 + i);
                 c.CreateChild("BORN")->WriteInt("JOINTNUM", 65536);
             }
             root.WriteInt("MNGNUM_10", first + 1000);
         },
         "Project data asks for more memory than its size allows (character joints"},
        // 131 KB of lossless WebP whose 65,536 Huffman groups took 774 MB of libwebp's tables.
        {"webp_of_65536_huffman_groups",
         [](QD_PROJECT& project) {
             auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
             for (std::int32_t b = 2; b < QD_SPRITE::kBankCount; ++b) sprite->Bank(b).IMAGENAME = "img/groups.webp";
         },
         {}, "the lossless data names 65536 Huffman groups", [] {
             return ArchiveFiles{{"img/groups.webp", WebPNamingHuffmanGroups(1024, 65536)}};
         }},
        // An M4A sound effect of a sample a byte: 16 bytes listed a sample before its decode.
        {"m4a_of_a_sample_a_byte",
         [](QD_PROJECT& project) {
             project.FindMngAs<QD_SOUND>(demogame::guid::SE_SHOT)->SOUNDNAME = "se/shot.m4a";
         },
         {}, "is not played: decoded, it would take more than the", [] {
             return ArchiveFiles{{"se/shot.m4a", MakeMp4(OneByteSamples(1u << 20))}};
         }},
    };
}

} // namespace hvn::test
