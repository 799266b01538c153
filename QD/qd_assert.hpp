#pragma once
// The player's assertion report. A failed QD_ASSERT sends "\n<file>(<line>): ASSERT( <condition> )\n"
// to the debugger output (standard error here) and execution goes on as if the check had passed:
// these checks name invariants whose breach the player survives.
// Any thread; keeps no state.

// printf-style message, cut to 1023 bytes, written to the debugger output in one piece.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define QD_ASSERT(condition)                                                                        \
    ((condition) ? static_cast<void>(0)                                                             \
                 : DebugPrintf("\n%s(%d): ASSERT( %s )\n", __FILE__, __LINE__, #condition))
