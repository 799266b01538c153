#pragma once
// Who writes to stdout and stderr: a write there that cannot go on (a pipe nobody reads, a
// terminal stopped with Ctrl+S) waits, and stdio's buffer of stdout is written at exit, so one
// line there can hold the player's end for good. Only the files that docs/player.md's table
// "Writes to stdout and stderr" names may name those streams: the log's way to stderr, which
// never waits, and the programs of tools/, whose output is their work.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gates/source_scan.hpp"

namespace hvn::test {

// Every write to the standard streams in a source, as source_scan.hpp reads it:
// - the streams by name, as anything but a member: `stdout`, `stderr`, `STDOUT_FILENO`,
//   `STDERR_FILENO`, `std::cout`, `std::cerr`, `std::clog` and their wide kin (so `fprintf(stderr`,
//   `fputs(text, stdout)` and `fflush(stdout)` all count);
// - the calls that write to one of them by themselves (printf, puts, putchar, perror, psignal,
//   err and warn, GNU error and their kin), unqualified, `::` or `std::`, not in a source that
//   declares its own function of that name; `fmt::print` and `std::print` and their kin;
// - a write to fd 1 or 2 written as a number (`write(2, ...)`, `dprintf(1, ...)`, `fdopen(1,`).
std::vector<GATE_USE> FindStreamUses(const std::string& source);

// Every C and C++ source of the production folders against that table: one line per fault,
// "<file>:<line>: <name> outside the files of docs/player.md's \"Writes to stdout and stderr\"",
// or a table naming no files or a file the tree does not hold; empty when none writes elsewhere.
std::vector<std::string> CheckStreamGates(const std::filesystem::path& root);

} // namespace hvn::test
