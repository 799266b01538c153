#pragma once
// ZT_SCRIPT_WORK: the command cells that all objects' task scripts visit in one step, held to a
// limit for the step as a whole. A task stops at 999 cells a frame, but 16 tasks of every object
// of two full pools can still ask for 320 M cells a step; past the step's limit an object's
// script (its tasks and its effect pass) waits for a later step, as a task at its own cell limit
// does, and the object's own update (movement, hits, life) goes on. The updates are work of the
// step too: they are charged first, and the scripts have what they leave.
//
// Who waits: the objects in a window of the live list. The first step in which the limit is
// reached remembers which objects were refused (the object's ScriptOwed mark); the next step's
// script work begins at the first of them in list order, and the objects before it, whose scripts
// ran in the step before, wait this once. The window therefore walks down the list and wraps to
// its head once a step's work reaches the list's end, so every object's script runs at least every
// few steps however long the load lasts, and none starves for being late in the list. The update
// order of the objects is not changed. Everything is counted, never timed: the player, the runner
// and a replay let the same objects run. Application thread only.
#include <algorithm>
#include <cstdint>

#include "QD/runtime/zt_warning_tally.hpp"

struct ZT_OBJECT;
class ZT_OBJECT_LIST;

// What making objects took over a game (ZT_GAME::AllocObject): the objects, the pool slots made
// for them (the first time a pool's search reaches a slot) and the slots the searches looked at.
struct ZT_OBJECTS_MADE {
    std::int64_t objects = 0;
    std::int64_t slotsBuilt = 0;
    std::int64_t slotsLooked = 0;
};

class ZT_SCRIPT_WORK {
public:
    // Cells a step's scripts may visit before objects wait. A visit costs 17 ns (no-wait control
    // cells) to 22 ns (with variable arithmetic) on the reference machine when every task of 60
    // to 500 objects loops over one command (bench/bench_script_work.cpp's BM_ScriptCells), but
    // 1.3 to 1.9 times that when the command changes at every visit, as a game's do (its handler's
    // call is mispredicted: BM_VariedCells), and 1.5 to 2 times it in the steps of random-cell
    // games, their object pass included (bench/bench_cell_games.cpp, 19 to 28 ns a cell where a
    // "Nop" visit beside it took 12 to 19). At about 33 ns a game's cell, the limit is about 20 ms
    // of script work a step (1,000,000 stood for 20 ms of "Nop" cells, and games' steps within it
    // took up to 35 ms; the object pass, then uncharged, is now kObjectUpdateCells). A heavy scene
    // of 2,000 scripted objects visiting 20 cells each is 40,000 and their updates 40,000 more;
    // the demo game visits at most 15 an object.
    static constexpr std::int64_t kStepCells = 600'000;
    // Cells each object's own update in the step's object pass is charged, its script aside
    // (movement, its boxes and hit tests, the lists it joins, its children list), charged for the
    // whole live list before the first script runs, so the scripts have what the pass leaves:
    // 240 to 270 ns an object at 1,000 to 5,000 live but 515 to 640 ns at 10,000 to 20,000, whose
    // records (7,384 bytes) no longer stay in the caches (bench/bench_game_step.cpp, every object
    // attacking and defending), about 20 of a game's cells at full pools. The pools bound it: two
    // full pools are 400,000 cells and leave the scripts a third of the step.
    static constexpr std::int64_t kObjectUpdateCells = 20;
    // What one object's tasks may visit once let in: 16 tasks of 999 cells. A step's total stays
    // within the limit plus this: work charged beyond the tasks (a path follower's march) takes
    // only the room left (Room).
    static constexpr std::int64_t kObjectCells = 16 * 999;
    // The warnings a script's commands raise (ZT_WARNING_TALLY) are work of the step too, charged
    // as cells besides the visit: a line written (formatted, escaped, to stderr and the log page)
    // about 5 us, 250 cells, estimated from a step of 47,500 written lines taking 265 ms; a
    // warning counted instead (its kind looked up, no text made) 23 ns more than a "Nop" visit
    // ("Display" with a width of -1, bench/bench_script_work.cpp's BM_CostlyCells: 14 to 23 ns,
    // a "Nop" visit 11 to 17 ns), 2.
    static constexpr std::int64_t kWarningLineCells = 250;
    static constexpr std::int64_t kWarningRepeatCells = 2;
    // Cells beside the visit that clearing the rankings is charged (VAR "Ranking"): the shell's
    // store rewrites ten tables of 100 entries, 44 KB, in 700 to 930 ns (BM_CostlyCells), the
    // time of 64 to 85 "Nop" visits on the same machine.
    static constexpr std::int64_t kRankingClearCells = 96;
    // Cells beside the visit that the objects a script makes are charged (ATTACK "Child" and
    // "Shot", the drop item of CTRL "Various"): an object made in a slot made before about 870 ns,
    // 65 "Nop" visits on the same machine; a slot made for it (its record's first touch) 3.1 to
    // 4.2 us more, 300; each slot a pool's search looked at past the first about 270 ns, 20
    // (records of 7,384 bytes, a pool full but for a slot in 100). BM_ChildCells: 10,000 objects
    // made in one step took 41 to 51 ms in fresh slots and 9.2 to 9.7 ms in made ones, and were
    // charged as 10,000 cells before these.
    static constexpr std::int64_t kObjectMadeCells = 65;
    static constexpr std::int64_t kSlotBuiltCells = 300;
    static constexpr std::int64_t kSlotLookedCells = 20;
    // An object a script makes joins the live list and is updated in the same pass: its update
    // is charged with its making.
    static constexpr std::int64_t MadeCells(const ZT_OBJECTS_MADE& before, const ZT_OBJECTS_MADE& after) noexcept {
        return (after.objects - before.objects) * (kObjectMadeCells + kObjectUpdateCells) +
               (after.slotsBuilt - before.slotsBuilt) * kSlotBuiltCells +
               (after.slotsLooked - before.slotsLooked) * kSlotLookedCells;
    }
    // The most the script that crosses the limit adds past it: its own visits, the warnings they
    // raise counted, and the last object it made (a Child, a bullet or a drop item is made only
    // while the step has room for one in a slot made for it, kMakingCells) with a search that
    // looked at a whole pool.
    static constexpr std::int64_t kMakingCells = kObjectMadeCells + kObjectUpdateCells + kSlotBuiltCells;
    static constexpr std::int64_t kCrossingCells = kObjectCells * (1 + kWarningRepeatCells) + kMakingCells +
                                                   kSlotLookedCells * 10'000;
    static constexpr std::int64_t WarningCells(const ZT_WARNING_TALLY::COUNTS& before,
                                               const ZT_WARNING_TALLY::COUNTS& after) noexcept {
        return (after.lines - before.lines) * kWarningLineCells + (after.repeats - before.repeats) * kWarningRepeatCells;
    }

    // At the start of a step: nothing counted yet.
    void BeginStep() noexcept { m_cells = 0; }
    // Before the step's object pass: the live objects' updates are charged, and after a step that
    // reached the limit, the script work of this one begins at the first object in list order
    // that the limit made wait.
    void BeginPass(const ZT_OBJECT_LIST& objects) noexcept;
    // Before an object's script: whether it runs this step. False when the step has reached its
    // limit (the object is marked to go first next step; the first refusal of a game logs a
    // warning), or while this step's window has not yet reached it.
    bool Admit(ZT_OBJECT& object);
    // Cells an object's script visited.
    void Count(std::int64_t cells) noexcept { m_cells += cells; }
    // Cells the step may still visit when the running script has visited `pending` not yet
    // counted: what work that goes on until it runs out may take.
    std::int64_t Room(std::int64_t pending) const noexcept {
        return std::max<std::int64_t>(0, kStepCells - m_cells - pending);
    }

    // ---- what a test or a fuzz target reads after a step
    std::int64_t CellsThisStep() const noexcept { return m_cells; }
    // Objects whose scripts waited for the limit, over the game.
    std::int64_t Refusals() const noexcept { return m_refusals; }

private:
    std::int64_t m_cells = 0;
    std::int64_t m_refusals = 0;
    bool m_ranOut = false;  // this pass (or the last, until BeginPass) reached the limit
    bool m_seeking = false; // objects wait until the first marked one is met
};
