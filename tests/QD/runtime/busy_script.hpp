#pragma once
// A script that keeps all 16 tasks busy every frame: each sheet loops a number of times over one
// body cell between "Loop in" and "Loop out", then waits a frame on a "Nop". With 498 loops a task
// visits 998 cells in its first frame and 999 (the most a task may visit) in every later one.
// Shared by the step's cell-limit tests and the benchmark that sizes that limit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "QD/qd_logic.hpp"
#include "QD/qd_script.hpp"
#include "QD/interpreter/zt_script.hpp"

// A cell that leaves downwards, with its leading words.
inline QD_LOGIC BusyCell(std::int8_t group, std::int8_t index, std::initializer_list<std::int32_t> params = {}) {
    QD_LOGIC c{};
    c.GROUP = group;
    c.INDEX = index;
    c.OUTDIR = QD_LOGIC_OUT_DOWN;
    std::int32_t i = 0;
    for (const std::int32_t v : params) {
        c.PARAM[i++] = v;
    }
    return c;
}

// Fills every sheet of the script (autostarted, gate at the top) and links it; body(n) is the
// cell task n loops over.
inline void FillBusyScript(QD_SCRIPT& script, std::int32_t loops, const std::function<QD_LOGIC(std::int32_t)>& body) {
    for (std::int32_t n = 0; n < ZT_SCRIPT::kTasks; ++n) {
        QD_SHEET& sheet = script.sheets[static_cast<std::size_t>(n)];
        sheet.Reset(1, 4);
        sheet.GATEX = 0;
        sheet.GATEY = 0;
        sheet.AUTOSTART = true;
        *sheet.Cell(0, 0) = BusyCell(QD_LOGIC_CTRL, 2, {0, loops}); // "Loop in", loop 0
        *sheet.Cell(0, 1) = body(n);
        *sheet.Cell(0, 2) = BusyCell(QD_LOGIC_CTRL, 3, {0}); // "Loop out"
        QD_LOGIC& wait = *sheet.Cell(0, 3) = BusyCell(QD_LOGIC_CTRL, 0); // "Nop"
        wait.WAIT = 2; // "Frames"
        wait.FRAME = 1;
    }
    script.Link();
}
