#pragma once
// The player's compressed save container ("score.bin", replays, demos): the word 0, the content
// length and one LZ4 frame (see LZ4), with every byte of the file inverted. A stored file
// therefore begins with FF FF FF FF.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Encodes count bytes, inverts them and replaces the file at path. The bytes go to a temporary
// file in the same folder, are flushed to disk and then renamed over path, so the old file stays
// whole when anything fails. Returns false on failure, with the reason in *error when given.
bool WriteCompressedFile(const std::filesystem::path& path, const void* bytes, std::size_t count,
                         std::string* error = nullptr);

// Reads, inverts and decodes a container file. A file that does not decode (for example a plain,
// uninverted data-tree image) is returned as stored. Empty when the file is missing, empty, not
// a regular file or cannot be read; in the last two cases *error (when given) says why, else it
// is cleared. A file that exists but cannot be read is not a missing one: callers must not save
// over it.
std::optional<std::vector<std::uint8_t>> ReadCompressedFile(const std::filesystem::path& path,
                                                            std::string* error = nullptr);

// Decodes a container already in memory (a demo file from the archive). The caller's count
// bytes are inverted in place first and stay so. Empty for null bytes or any decoding failure.
std::optional<std::vector<std::uint8_t>> DecodeCompressedBuffer(std::uint8_t* bytes, std::size_t count);
