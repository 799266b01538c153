#pragma once
// OutputDebugString's stand-in: text on stderr that never waits. stderr may be a pipe that
// nothing reads (a paused pager, a launcher that never reads) or a terminal stopped with Ctrl+S;
// a text it cannot take at once is dropped and counted instead of waited for, and the next text
// it takes is preceded by a line that says how many were dropped. A pipe or a terminal is written
// through a description of its own, opened not to block, so that the one stderr shares with other
// processes keeps its mode; a socket is sent to without waiting; a file is written as it is.
// stderr is looked up at each write, so that a program (or a test) that points it elsewhere is
// followed.
#include <cstdint>
#include <string_view>

namespace hvn::sys::win {

// Writes the text whole, or nothing when stderr cannot take it now; false when it was dropped.
// A text larger than a pipe takes at once (4 KiB) may be cut: it then counts as dropped, and the
// next line starts a line of its own. Any thread.
bool WriteDebugOutput(std::string_view text) noexcept;

// The same from a signal handler: takes no lock and keeps nothing open.
bool WriteDebugOutputFromSignal(std::string_view text) noexcept;

// How many texts were dropped (or cut) since the process started.
uint64_t DroppedDebugOutputCount() noexcept;

} // namespace hvn::sys::win
