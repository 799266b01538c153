#pragma once
// The log line of a game file that the memory limit refuses: once a file and kind of holding,
// whichever holder asks, so that a file asked for every step is named once. Each refused file is
// also counted once, at what it would hold once taken, for the memory notice's figure.
// Thread-safe.
#include <cstdint>
#include <string>

// Names `name` (code page 932 bytes) once: its `bytes` of `what` ("file", "pixels and texture",
// "decoded samples") would take the game's memory past the limit in force. `holds`: what the
// file would hold once taken (a picture's texture alone, a sound's samples), when not `bytes`;
// `variant` tells apart holdings of one file counted apart (a picture's colour keys).
void QD_NameMemoryRefusal(const std::string& name, std::int64_t bytes, const char* what, std::int64_t holds = -1,
                          std::uint64_t variant = 0);

// As QD_NameMemoryRefusal, for a decode handed what the limit left (`room` bytes) that found the
// content larger without saying by how much; counted at `room`.
void QD_NameMemoryRefusalPast(const std::string& name, std::int64_t room, const char* what);

// Counts a holding the limit refused that is no file (a render target a script asks for), keyed by
// `key` and `variant` as a file is, for the memory notice's figure; it is named by its holder.
void QD_CountMemoryRefusal(const std::string& key, std::int64_t holds, std::uint64_t variant = 0);

// What the refused files would hold, each file (and variant) counted once at the most any refusal
// of it asked.
std::int64_t QD_RefusedFileBytes();
// Whether a file was refused before it was read ("file"): what it decodes to is then not known,
// and QD_RefusedFileBytes counts its file's size.
bool QD_RefusedFilesUnread();
