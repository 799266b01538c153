#pragma once
// The log line of a game file that the memory limit refuses: once a file and kind of holding,
// whichever holder asks, so that a file asked for every step is named once.
// Thread-safe.
#include <cstdint>
#include <string>

// Names `name` (code page 932 bytes) once: its `bytes` of `what` ("file", "pixels and texture",
// "decoded samples") would take the game's memory past the limit in force.
void QD_NameMemoryRefusal(const std::string& name, std::int64_t bytes, const char* what);

// As QD_NameMemoryRefusal, for a decode handed what the limit left (`room` bytes) that found the
// content larger without saying by how much.
void QD_NameMemoryRefusalPast(const std::string& name, std::int64_t room, const char* what);
