#pragma once
// OutputDebugString's stand-in: text on stderr that never waits. stderr may be a pipe that
// nothing reads (a paused pager, a launcher that never reads) or a terminal stopped with Ctrl+S;
// a text it cannot take at once is dropped and counted instead of waited for, and the next text
// it takes is preceded by a line that says how many were dropped. A pipe or a terminal is written
// through a description of its own, opened not to block, so that the one stderr shares with other
// processes keeps its mode; a socket is sent to without waiting. A file (or a device) is written
// as it is, which waits as long as its file system does (a mount whose server went away: minutes):
// so by a thread of its own, to which a text is handed and waited for only while that thread keeps
// up; past a write of half a second nothing waits for it, and what does not fit in its
// queue (64 KiB) behind that write is dropped and counted. stderr is looked up at each write, so
// that a program (or a test) that points it elsewhere is followed.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hvn::sys::win {

// Writes the text whole, or nothing when stderr cannot take it now; false when it was dropped.
// A text larger than a pipe takes at once (4 KiB) may be cut: it then counts as dropped, and the
// next line starts a line of its own. Any thread.
bool WriteDebugOutput(std::string_view text) noexcept;

// The same from a signal handler: takes no lock and keeps nothing open. For a file, the text
// (512 bytes at most) is handed to the writer's thread and waited for a quarter of a second at most,
// not at all while that thread is held in a write.
bool WriteDebugOutputFromSignal(std::string_view text) noexcept;

// Waits for what the file's writer has been handed, while it keeps up (as a write waits). Also
// done at exit.
void FlushDebugOutput() noexcept;

// How many texts were dropped (or cut) since the process started.
uint64_t DroppedDebugOutputCount() noexcept;

// For tests: what a file is written with (nullptr: write(2)), standing in for a file system whose
// writes stall. Any thread.
using DebugOutputFileWrite = ssize_t (*)(int fd, const void* data, size_t size) noexcept;
void SetDebugOutputFileWrite(DebugOutputFileWrite write) noexcept;

} // namespace hvn::sys::win
