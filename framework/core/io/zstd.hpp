#pragma once
// Unpacking Zstandard-compressed files, in practice embedded ones, into plain files on disk.
#include "framework/core/io/file_path.hpp"

namespace hvn::Zstd {

// Decompresses the first frame of source (a file or an embedded path) into destination,
// creating missing folders. The frame is decoded into a temporary file beside destination that
// replaces it only when the whole frame decoded and was written: on failure (missing source,
// corrupt or truncated frame, failed write) false is returned and destination is untouched.
bool DecompressFile(FilePathView source, FilePathView destination);

// The engine cache convention: the embedded file "/engine/" + folder + name + ".zstdcmp" is
// unpacked to EngineCacheDirectory() + folder + name unless that file exists already.
// folder ends with '/' ("font/", "soundfont/", "objdetect/haarcascade/").
// Returns the unpacked file's path; empty when it neither existed nor could be unpacked.
FilePath UnpackToEngineCache(StringView folder, StringView name);

} // namespace hvn::Zstd
