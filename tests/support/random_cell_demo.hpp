#pragma once
// Random-cell games: the demo's archive with characters whose task scripts are random cells with
// random words, hostile values among them (-1, the 32-bit extremes, huge counts, sizes of either
// sign packed in halves), made from a seed. The same seed makes the same archive on every
// machine: the words come from std::mt19937 alone, mapped by hand (the library's distributions
// may differ between implementations). Test and bench support: the games find what a step's
// limits leave uncharged and what the interpreter does with values no editor writes.
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

#include "QD/qd_logic.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sheet.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tools/demogame/demo_game.hpp"

namespace hvn::test {

class RandomCells {
public:
    explicit RandomCells(std::uint32_t seed) : m_random(seed) {}

    // A number in 0 .. n - 1 (n > 0).
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(m_random() % n); }
    // True `percent` times in a hundred.
    bool Chance(std::uint32_t percent) { return Below(100) < percent; }
    template <class T, std::size_t N>
    T Pick(const std::array<T, N>& values) {
        return values[Below(static_cast<std::uint32_t>(N))];
    }

    // A cell word: small counts and indexes most often, then the hostile values, a GUID the
    // game holds (so that commands which name an asset find one), packed halves, float bits and
    // any 32 bits.
    std::int32_t Word(const std::vector<std::int32_t>& guids) {
        static constexpr std::array<std::int32_t, 12> kHostile = {
            -1, 0, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
            std::numeric_limits<std::int32_t>::min() + 1, 0x7FFF, 0xFFFF, 0x10000, 1 << 30, 999'999, 0x7FFF'FFFE, -65'536};
        static constexpr std::array<float, 8> kFloats = {0.0f, -1.0f, 1.0e30f, -1.0e30f, 1.0e-30f,
                                                         std::numeric_limits<float>::infinity(),
                                                         std::numeric_limits<float>::quiet_NaN(), 3.0e38f};
        const std::uint32_t kind = Below(100);
        if (kind < 35) return static_cast<std::int32_t>(Below(16));
        if (kind < 45) return static_cast<std::int32_t>(Below(33)) - 16;
        if (kind < 60) return Pick(kHostile);
        if (kind < 72) return guids[Below(static_cast<std::uint32_t>(guids.size()))];
        if (kind < 82) return Pack(Half(), Half());
        if (kind < 88) return std::bit_cast<std::int32_t>(Pick(kFloats));
        return static_cast<std::int32_t>(m_random());
    }

    // A cell of a random command (now and then one this player does not build, or out of the
    // table), its exit, wait and words. One in ten is ATTACK "Child" of one of `characters`, one
    // in twenty CTRL "Loop in": the games grow and loop, as a game that means to be heavy does.
    QD_LOGIC Cell(const std::vector<std::int32_t>& guids, const std::vector<std::int32_t>& characters) {
        // Commands each group holds, from QD_LOGIC_LABEL (index 0, and 1 the label a jump finds)
        // to QD_LOGIC_PHYSICS: the interpreter's table.
        static constexpr std::array<std::int32_t, 10> kCommands = {2, 22, 12, 7, 12, 3, 4, 3, 14, 5};
        QD_LOGIC c;
        const std::uint32_t kind = Below(100);
        if (kind < 3) {
            c.GROUP = static_cast<std::int8_t>(m_random());
            c.INDEX = static_cast<std::int8_t>(m_random());
        } else if (kind < 13) {
            c.GROUP = QD_LOGIC_ATTACK;
            c.INDEX = 3;
        } else if (kind < 18) {
            c.GROUP = QD_LOGIC_CTRL;
            c.INDEX = 2;
        } else {
            const std::uint32_t group = Below(static_cast<std::uint32_t>(kCommands.size()));
            c.GROUP = static_cast<std::int8_t>(QD_LOGIC_LABEL + group);
            c.INDEX = static_cast<std::int8_t>(Below(static_cast<std::uint32_t>(kCommands[group])));
        }
        const std::uint32_t out = Below(100);
        c.OUTDIR = out < 70 ? QD_LOGIC_OUT_DOWN : out < 97 ? QD_LOGIC_OUT_RIGHT : 255;
        const std::uint32_t wait = Below(100);
        c.WAIT = static_cast<std::int8_t>(wait < 80 ? 0 : wait < 85 ? 1 : wait < 98 ? 2 : 3);
        c.FRAME = Chance(90) ? static_cast<std::int32_t>(Below(4)) : Word(guids);
        c.WORK = static_cast<std::int8_t>(Chance(90) ? Below(8) : m_random());
        for (std::int32_t& word : c.PARAM) word = Word(guids);
        if (c.GROUP == QD_LOGIC_ATTACK && c.INDEX == 3) {
            c.PARAM[1] = characters[Below(static_cast<std::uint32_t>(characters.size()))];
        }
        return c;
    }

private:
    std::int32_t Half() {
        static constexpr std::array<std::int32_t, 6> kHalves = {-1, 0, 1, 0x7FFF, 4096, 480};
        return Chance(50) ? Pick(kHalves) : static_cast<std::int32_t>(Below(1024));
    }

    std::mt19937 m_random;
};

// The game of `seed`: both pools at 10,000, and three to six characters placed on the title and
// the first stage, each with a script of its own whose 16 sheets (each started by itself half the
// time) are grids of 1 to 4 by 2 to 16 random cells. The words name the characters, the scripts,
// the demo's sprites, sounds, barrages, groups and paths.
inline ProjectChange RandomCellGame(std::uint32_t seed) {
    return [seed](QD_PROJECT& project) {
        namespace g = demogame::guid;
        RandomCells random(seed);
        project.MAXNORMAL = 10000;
        project.MAXCRITICAL = 10000;
        auto* sprite = project.FindMngAs<QD_SPRITE>(g::SPR_MAIN);
        std::vector<std::int32_t> guids = {g::SPR_MAIN, g::SE_SHOT,   g::SE_EXPL,      g::BGM_TITLE,   g::BGM_STAGE,
                                           g::DM_FAN3,  g::DM_RING12, g::GR_SWOOP,     g::PATH_SWOOP_L, g::CH_SHIP,
                                           g::CH_PSHOT, g::CH_EBUL_S, g::CH_POPCORN};
        const std::int32_t characters = 3 + static_cast<std::int32_t>(random.Below(4));
        std::vector<std::pair<QD_OBJECT*, QD_SCRIPT*>> made;
        std::vector<std::int32_t> guidsOfCharacters;
        for (std::int32_t i = 0; i < characters; ++i) {
            auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
            auto* character = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
            character->role = random.Chance(50) ? QD_OBJKIND_OBSTACLE : QD_OBJKIND_ENEMY_AIR;
            character->ATTRIB = random.Chance(30) ? 1u << 7 : 0u; // never vanishes by itself
            if (random.Chance(30)) character->ATTRIB |= 1u << 21; // the other pool
            character->PARAM[0] = 1;
            character->PARAM[1] = 1 + static_cast<std::int32_t>(random.Below(1000));
            character->sprites.Add(QD_GUIDREF{sprite->GUID, sprite});
            character->scripts.Add(QD_GUIDREF{script->GUID, script});
            guids.push_back(character->GUID);
            guidsOfCharacters.push_back(character->GUID);
            guids.push_back(script->GUID);
            made.emplace_back(character, script);
        }
        for (const auto& [character, script] : made) {
            for (std::int32_t n = 0; n < ZT_SCRIPT::kTasks; ++n) {
                QD_SHEET& sheet = script->sheets[static_cast<std::size_t>(n)];
                const auto width = 1 + static_cast<std::int32_t>(random.Below(4));
                const auto height = 2 + static_cast<std::int32_t>(random.Below(15));
                sheet.Reset(width, height);
                sheet.GATEX = 0;
                sheet.GATEY = 0;
                sheet.AUTOSTART = random.Chance(50);
                for (QD_LOGIC& cell : sheet.cells) cell = random.Cell(guids, guidsOfCharacters);
            }
            PlaceOnTitleAndFirstStage(project, character->GUID, 32 + static_cast<std::int32_t>(random.Below(320)),
                                      32 + static_cast<std::int32_t>(random.Below(400)));
        }
    };
}

// Writes the game of `seed` into `folder`; returns the archive's path.
inline std::filesystem::path WriteRandomCellGame(const std::filesystem::path& folder, std::uint32_t seed) {
    return WriteChangedDemo(folder, RandomCellGame(seed));
}

} // namespace hvn::test
