#pragma once
// The player's compressed save container ("score.bin", replays, demos): the word 0, the content
// length and one LZ4 frame (see LZ4), with every byte of the file inverted. A stored file
// therefore begins with FF FF FF FF.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "QD/codec.hpp"
#include "framework/core/io/folder_handle.hpp"

// Whether a write waits for the disk. Flushed: the bytes before the rename and the folder after
// it, so that a power cut leaves the old file or the new one whole. Unflushed: the file is in place
// once renamed and the system writes it out later, for a write that must be done within a bound a
// busy disk's flush can outlast (seconds).
enum class COMPRESSED_FILE_FLUSH : std::uint8_t { Flushed, Unflushed };

// Encodes count bytes, inverts them and replaces the file at path. The bytes go to a temporary
// file in the same folder, are flushed to disk (as flush says) and then renamed over path, so the
// old file stays whole when anything fails. Returns false on failure, with the reason in *error
// when given. With replace, the written temporary takes path's name through replace (temporary,
// path) in place of a plain rename, which replaces whatever stands there
// (hvn::FileSystem::AtomicWriteOptions).
using COMPRESSED_FILE_REPLACE =
    std::function<bool(const std::filesystem::path& temporary, const std::filesystem::path& path)>;
bool WriteCompressedFile(const std::filesystem::path& path, const void* bytes, std::size_t count,
                         std::string* error = nullptr, const COMPRESSED_FILE_REPLACE& replace = {},
                         COMPRESSED_FILE_FLUSH flush = COMPRESSED_FILE_FLUSH::Flushed);

// WriteCompressedFile of the file name in a held folder (hvn::FileSystem::WriteAtomicallyIn):
// replace is given the temporary's name and name; shown names the file in error.
bool WriteCompressedFileIn(const hvn::FileSystem::FolderHandle& folder, const std::string& name,
                           const std::string& shown, const void* bytes, std::size_t count,
                           std::string* error = nullptr, const COMPRESSED_FILE_REPLACE& replace = {},
                           COMPRESSED_FILE_FLUSH flush = COMPRESSED_FILE_FLUSH::Flushed);

// Reads, inverts and decodes a container file whose content is at most maxContent bytes, the
// largest the reader can use; a larger one is refused before decoding. A file that does not
// decode (for example a plain, uninverted data-tree image) is returned as stored. Empty when the
// file is missing, empty, larger than any container of maxContent bytes, not a regular file or
// cannot be read; in the last two cases *error (when given) says why, else it is cleared. A file
// that exists but cannot be read is not a missing one: callers must not save over it.
std::optional<QD_BYTES> ReadCompressedFile(const std::filesystem::path& path, std::size_t maxContent,
                                           std::string* error = nullptr);

// ReadCompressedFile of the file name in a held folder, a link there never followed (it cannot
// be read: an error says so); shown names the file in error.
std::optional<QD_BYTES> ReadCompressedFileIn(const hvn::FileSystem::FolderHandle& folder, const std::string& name,
                                             const std::string& shown, std::size_t maxContent,
                                             std::string* error = nullptr);

// Decodes a container already in memory (a demo file from the archive), of at most maxContent
// bytes of content. The caller's count bytes are inverted in place first and stay so. Empty for
// null bytes or any decoding failure.
std::optional<QD_BYTES> DecodeCompressedBuffer(std::uint8_t* bytes, std::size_t count, std::size_t maxContent);
