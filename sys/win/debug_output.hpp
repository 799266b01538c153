#pragma once
// OutputDebugString's stand-in: text on stderr that never waits. stderr may be a pipe that
// nothing reads (a paused pager, a launcher that never reads) or a terminal stopped with Ctrl+S;
// a text it cannot take at once is dropped and counted instead of waited for, and the next text
// it takes is preceded by a line that says how many were dropped. A pipe or a terminal is written
// through a description of its own, opened not to block, so that the one stderr shares with other
// processes keeps its mode; a socket is sent to without waiting. A file (or a device) is written
// as it is, which waits as long as its file system does (a mount whose server went away: minutes;
// a busy disk: tenths of a second a write): so by a thread of its own, to which a text is handed
// and not waited for; that thread writes all it was handed in one write, and what does not fit in
// its queue (64 KiB) is dropped and counted. stderr is looked up at each write, so that a program
// (or a test) that points it elsewhere is followed. Every text is written with its control
// characters escaped (terminal_text.hpp), but for the newlines that begin and end it: the names and
// strings in it may be a stranger's.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hvn::sys::win {

// Writes the text whole, or nothing when stderr cannot take it now; false when it was dropped.
// A text larger than a pipe takes at once (4 KiB) may be cut: it then counts as dropped, and the
// next line starts a line of its own. Any thread.
bool WriteDebugOutput(std::string_view text) noexcept;

// The same from a signal handler: takes no lock and keeps nothing open. For a file, the texts
// handed over before it are waited for a tenth of a second at most, then the text is handed to the
// writer's thread, ahead of what is still queued, and waited for up to a quarter of a second from
// the call; none of it once a write of that thread stalls. A text past 512 bytes once escaped is
// dropped.
bool WriteDebugOutputFromSignal(std::string_view text) noexcept;

// Waits for what the file's writer has been handed, while no write of it stalls (takes half a
// second), a second at most. Done where the process ends: at exit, and before the end watch's or a
// fault's end.
void FlushDebugOutput() noexcept;

// The same from a signal handler, a quarter of a second at most.
void FlushDebugOutputFromSignal() noexcept;

// How many texts were dropped (or cut) since the process started.
uint64_t DroppedDebugOutputCount() noexcept;

// For tests: what a file is written with (nullptr: write(2)), standing in for a file system whose
// writes stall. Any thread.
using DebugOutputFileWrite = ssize_t (*)(int fd, const void* data, size_t size) noexcept;
void SetDebugOutputFileWrite(DebugOutputFileWrite write) noexcept;

} // namespace hvn::sys::win
