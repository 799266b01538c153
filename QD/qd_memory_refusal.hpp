#pragma once
// The log line of a game file that the memory limit refuses: once a file and kind of holding,
// whichever holder asks, so that a file asked for every step is named once.
// Thread-safe.
#include <cstdint>
#include <string>

// Names `name` (code page 932 bytes) once: its `bytes` of `what` ("file", "pixels and texture",
// "decoded samples") would take the game's memory past the limit in force.
void QD_NameMemoryRefusal(const std::string& name, std::int64_t bytes, const char* what);
