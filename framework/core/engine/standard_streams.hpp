#pragma once
// The standard streams a program was started without. A process started with fd 0, 1 or 2 closed
// gives those numbers to its next opens: a save or a cache file would become "stderr", and the
// log's lines, or a library's, would be written into it. Each one closed is opened on /dev/null
// instead (stdin for reading, stdout and stderr for writing), or, where there is no /dev/null, on
// a pipe whose other end is closed: reads end at once and writes fail.
//
// Linking this file is enough: it runs from the program's .preinit_array, before any library's
// or the program's own initialiser can open a file. A program's main calls it too, first, which
// links it and changes nothing then.

namespace hvn::detail {

// Opens each of fds 0 to 2 that is closed; the others are left as they are. Any thread, but it is
// meant for the start, before anything else opens a file.
void OpenClosedStandardStreams() noexcept;

// The same on another device than /dev/null (tests: one that does not exist).
void OpenClosedStandardStreamsOn(const char* nullDevice) noexcept;

} // namespace hvn::detail
