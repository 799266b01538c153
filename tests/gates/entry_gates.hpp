#pragma once
// Where outside bytes enter: every call of a decoding library's entry points and every direct
// file open of the production code must be in a file that docs/player.md's table "Where outside
// bytes enter" names (read as tests/gates/source_scan.hpp says).
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gates/source_scan.hpp"

namespace hvn::test {

// Every entry point and direct open written in a source:
// - a decoding library's entry point (libpng, libjpeg, libwebp, giflib, libvorbisfile and what
//   libvorbis and libogg read, the MP4 demuxer and the Media Foundation stand-in that reaches it,
//   mpg123, faad2, FreeType's face opening, fluidsynth's file loading, LZ4, zstd, zlib, and SDL's,
//   OpenCV's, stb's, GLib's, GDK's and HarfBuzz's loaders): any mention of the name, also through
//   a table of pointers (`fluid.fluid_synth_sfload(`), except where it is declared or defined;
// - a direct open (open, openat, creat, fopen, freopen, opendir, scandir, mmap, dlopen, mkstemp,
//   tmpfile and their kin): a call unqualified, `::`-qualified or `std::`-qualified. A member's
//   call (`reader.open(`, `FontFace::open(`) is not one, nor an unqualified call in a source that
//   declares a function of that name itself (its own `open`);
// - a file stream, a directory listing or a library's file reader by its type (`std::ifstream`,
//   `std::filesystem::directory_iterator`, `cv::CascadeClassifier`), and std::filesystem's copies.
std::vector<GATE_USE> FindGateUses(const std::string& source);

// The files named in the first column of the table under "### Where outside bytes enter".
std::vector<std::string> GateFilesOf(const std::string& playerDoc);

// Every C and C++ source of the production folders against that table: one line per fault,
// "<file>:<line>: <name> outside the files of docs/player.md's \"Where outside bytes enter\"", or
// a table naming no files or a file the tree does not hold; empty when the tree keeps its gates.
std::vector<std::string> CheckGates(const std::filesystem::path& root);

} // namespace hvn::test
