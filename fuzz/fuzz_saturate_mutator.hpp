#pragma once
// A mutator for whole projects that asks for everything at once, so that a step's unknown costs
// show at their largest: count fields (the "...NUM" records), each at even odds, at the most
// their readers accept,
// both object pools filled by characters that copy themselves every frame, and every task of every
// script looping without waits up to its cell limit each frame (and one task looping over a single
// command, any command, with a cell's parameters from the data). A count whose entries are records
// of its node (a stage list's "STAGE0000", ...) gets that many entries, copied from the first ones,
// as far as the input's room allows: its reader takes no more entries than the node holds. A
// count whose entries are children reads absent ones as defaults, so the count alone is the cost.
// Each part is taken at random, at least one; 0 when the input is no tree or the result does not
// fit maxSize.
#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "QD/qd_logic.hpp"
#include "QD/qd_mng.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "fuzz_object_mutator.hpp"

namespace fuzz_saturate {

using fuzz_objects::Random;

// The count keys the project's readers know, each followed by "NUM" or "_NUM" in the data; their
// entries are named by the part before it.
inline constexpr const char* kCountKeys[] = {
    "STAGE", "SPRITE", "PLAYER", "SPRGUID", "SCTGUID", "STRING", "COMMENT", "EFFECT", "B2_SHAPE", "JOINT",
    "WEAPON", "BULLET", "POW", "PLACE", "PRIO", "PTN", "ANIM", "FRAME", "ATT", "DEF", "SEED", "FORM",
    "PARTS", "TEX", "POINT", "SWITCH", "DISP", "ALL", "BTN", "SHOOT", "DEBUG", "A_LIST", "L_LIST"};
// Which counts a mutation drives, by their place in kCountKeys.
using Chosen = std::bitset<std::size(kCountKeys)>;

// Each count at even odds (an input saturated again keeps what was, so counts add up over
// generations). All at once, the slowest by design hid the rest: a stage of 65,535 placements,
// sorted in n(n-1)/2 steps, spent the input's whole time in its first frame, and a stage list of
// 10,000 walked at every CTRL "Next" was never reached.
inline Chosen ChooseCounts(Random& random) {
    Chosen chosen;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        chosen[i] = random() % 2 != 0;
    }
    return chosen;
}

// Past every reader's bound: each clamps to its maximum (or to what the node holds).
inline constexpr std::int32_t kMost[] = {65535, 65536, 200000, 0x7FFFFFFF};
// The room an input keeps for other mutations.
inline constexpr std::size_t kSpareBytes = 1024;

// A record list's entry name: "STAGE0000", as its reader formats it.
inline std::string Entry(const char* prefix, std::int32_t i) { return QD_KeyName("%s%04d", prefix, i); }

// The count prefixes that HVN_FUZZ_KEEP_COUNTS lists (commas between): left as they are, so that
// a hunt on a tree whose findings for them are not fixed yet goes on past them.
inline bool Kept(std::string_view prefix) {
    static const std::string kept = [] {
        const char* list = std::getenv("HVN_FUZZ_KEEP_COUNTS");
        return list != nullptr ? "," + std::string(list) + "," : std::string();
    }();
    return kept.find("," + std::string(prefix) + ",") != std::string::npos;
}

// Drives the node's chosen counts to their maxima; record lists grow within `room` bytes (8 a
// record).
inline void Counts(QD_NODE& node, const Chosen& chosen, Random& random, std::size_t& room) {
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        const char* prefix = kCountKeys[k];
        if (!chosen[k] || Kept(prefix)) continue;
        for (const std::string& key : {std::string(prefix) + "NUM", std::string(prefix) + "_NUM"}) {
            const QD_NODE_RECORD* count = node.Find(key);
            if (count == nullptr || count->HasPayload()) {
                continue;
            }
            const std::int32_t had = count->Int();
            // A record list of ints (a list of GUIDs) is copied; texts and children are not.
            std::vector<std::int32_t> values;
            for (std::int32_t i = 0; i < had && i < 64; ++i) {
                const QD_NODE_RECORD* entry = node.Find(Entry(prefix, i));
                if (entry == nullptr || entry->HasPayload()) break;
                values.push_back(entry->Int());
            }
            if (!values.empty()) {
                // As many entries as half the room left takes, the first ones in turn.
                const auto more = static_cast<std::int32_t>(std::min<std::size_t>(room / 2 / 8, 200000));
                for (std::int32_t i = had; i < had + more; ++i) {
                    node.WriteInt(Entry(prefix, i), values[static_cast<std::size_t>(i) % values.size()]);
                }
                room -= static_cast<std::size_t>(more) * 8;
                node.WriteInt(key, had + more);
            } else {
                node.WriteInt(key, fuzz_objects::Pick(random, kMost));
            }
        }
    }
    for (QD_NODE* child : node.Children()) {
        Counts(*child, chosen, random, room);
    }
}

// The script's sheet `index`: one column of cells that starts with the script.
inline void WriteStartingColumn(QD_NODE& script, std::int32_t index, const std::vector<QD_LOGIC>& cells) {
    QD_NODE& sheet = fuzz_objects::IndexedChildOrNew(script, "SHEET", index);
    sheet.WriteInt("SIZEX", 1);
    sheet.WriteInt("SIZEY", static_cast<std::int32_t>(cells.size()));
    sheet.WriteInt("GATEX", 0);
    sheet.WriteInt("GATEY", 0);
    sheet.WriteBool("AUTOSTART", true);
    fuzz_objects::WriteSheetCells(sheet, cells);
}

inline std::vector<QD_NODE*> Managers(QD_NODE& root, std::int32_t kind) {
    std::vector<QD_NODE*> found;
    for (QD_NODE* mng : root.Children()) {
        if (const QD_NODE_RECORD* id = mng->Find("MNGID"); id != nullptr && id->Int() == kind) {
            found.push_back(mng);
        }
    }
    return found;
}

// A loop of one command: a cell of the project (its parameters name what the data has), half the
// time made another command, repeated up to the task's cell limit every frame by its own task
// (sheet 14) of the given script (the pools' copiers'), else of a random one.
inline void OneCommandLoops(QD_NODE& root, const std::vector<QD_LOGIC>& cells, QD_NODE* script, Random& random) {
    const std::vector<QD_NODE*> scripts = Managers(root, QD_KIND_SCRIPT);
    if (cells.empty() || scripts.empty()) return;
    if (script == nullptr) script = scripts[random() % scripts.size()];
    constexpr std::int8_t kLoopIn = 2, kNop = 0, kLoopOut = 3;
    QD_LOGIC body = cells[random() % cells.size()];
    if (random() % 2 == 0) {
        body.GROUP = static_cast<std::int8_t>(QD_LOGIC_CTRL + random() % 7); // CTRL to SCORE
        body.INDEX = static_cast<std::int8_t>(random() % 22);
    }
    body.WAIT = 0;
    body.OUTDIR = QD_LOGIC_OUT_DOWN;
    std::vector<QD_LOGIC> loop = {fuzz_objects::Command(QD_LOGIC_CTRL, kLoopIn), body,
                                  fuzz_objects::Command(QD_LOGIC_CTRL, kLoopOut),
                                  fuzz_objects::Command(QD_LOGIC_CTRL, kNop)};
    loop[0].PARAM[1] = 999;
    loop[3].WAIT = 2; // a frame's wait, then back to the gate
    loop[3].FRAME = 1;
    WriteStartingColumn(*script, 14, loop);
}

// Every sheet of every script starts with it and runs without waiting: a cell that would stop
// the task leads down, so each task goes round its sheet up to its cell limit every frame; half
// the time one script (`script`, when not null) also loops over one command.
inline void TasksLoop(QD_NODE& root, QD_NODE* script, Random& random) {
    std::vector<QD_LOGIC> all;
    for (QD_NODE* script : Managers(root, QD_KIND_SCRIPT)) {
        for (std::int32_t n = 0; n < 16; ++n) {
            QD_NODE* sheet = fuzz_objects::Child(*script, QD_KeyName("SHEET:%08d", n));
            if (sheet == nullptr) continue;
            std::vector<QD_LOGIC> cells = fuzz_objects::SheetCells(*sheet);
            if (cells.empty()) continue;
            for (const QD_LOGIC& cell : cells) {
                if (!cell.IsEmpty()) all.push_back(cell);
            }
            for (QD_LOGIC& cell : cells) {
                cell.WAIT = 0;
                if (cell.OUTDIR != QD_LOGIC_OUT_RIGHT) cell.OUTDIR = QD_LOGIC_OUT_DOWN;
            }
            sheet->WriteBool("AUTOSTART", true);
            fuzz_objects::WriteSheetCells(*sheet, cells);
        }
    }
    if (random() % 2 == 0) OneCommandLoops(root, all, script, random);
}

// Both pools at their bound, and two characters of one script, the second in the other pool,
// whose every copy makes a copy of each every frame (a task of its own: "Child" of each, then a
// frame's wait). Returns that script, or null.
inline QD_NODE* PoolsFill(QD_NODE& root, Random& random) {
    root.WriteInt("MAXNORMAL", 10000);
    root.WriteInt("MAXCRITICAL", 10000);
    std::vector<QD_NODE*> scripted;
    for (QD_NODE* object : Managers(root, QD_KIND_OBJECT)) {
        if (QD_ReadInt(*object, "SCTGUIDNUM", 0) > 0 && object->Find("GUID") != nullptr) {
            scripted.push_back(object);
        }
    }
    if (scripted.empty()) return nullptr;
    QD_NODE& first = *scripted[random() % scripted.size()];
    QD_NODE& second = *scripted[random() % scripted.size()];
    const std::int32_t script = QD_ReadInt(first, "SCTGUID0000", 0);
    second.WriteInt("SCTGUIDNUM", 1);
    second.WriteInt("SCTGUID0000", script);
    second.WriteInt("ATTRIB", QD_ReadInt(second, "ATTRIB", 0) | (1 << 21)); // "important": the other pool
    for (QD_NODE* mng : Managers(root, QD_KIND_SCRIPT)) {
        if (QD_ReadInt(*mng, "GUID", 0) != script) continue;
        constexpr std::int8_t kCtrl = QD_LOGIC_CTRL, kAttack = 5, kChild = 3, kNop = 0;
        std::vector<QD_LOGIC> cells = {fuzz_objects::Command(kAttack, kChild), fuzz_objects::Command(kAttack, kChild),
                                       fuzz_objects::Command(kCtrl, kNop)};
        cells[0].PARAM[1] = QD_ReadInt(first, "GUID", 0);
        cells[1].PARAM[1] = QD_ReadInt(second, "GUID", 0);
        cells[2].WAIT = 2;
        cells[2].FRAME = 1;
        WriteStartingColumn(*mng, 15, cells);
        return mng;
    }
    return nullptr;
}

} // namespace fuzz_saturate

// The input changed in place by the saturating parts; its new size, or 0.
inline std::size_t MutateToMaxima(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed) {
    if (maxSize < size + fuzz_saturate::kSpareBytes) {
        return 0;
    }
    return fuzz_objects::ChangeInPlace(data, size, maxSize, seed, [&](QD_NODE& root, fuzz_objects::Random& random) {
        // Which parts: bits of a number from 1 to 7.
        const std::uint32_t parts = 1 + random() % 7;
        if ((parts & 1u) != 0) {
            std::size_t room = maxSize - size - fuzz_saturate::kSpareBytes;
            fuzz_saturate::Counts(root, fuzz_saturate::ChooseCounts(random), random, room);
        }
        QD_NODE* copiers = (parts & 2u) != 0 ? fuzz_saturate::PoolsFill(root, random) : nullptr;
        if ((parts & 4u) != 0) fuzz_saturate::TasksLoop(root, copiers, random);
    });
}
