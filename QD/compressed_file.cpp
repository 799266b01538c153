/*
 * Turns content into an inverted LZ4 container on disk and back. Writing encodes and inverts
 * entirely in memory, then hands the finished bytes to an atomic write, so a failed encoding does
 * not touch the target. Reading takes in the whole file within a size bound, inverts a copy and
 * decodes it, falling back to the stored bytes when decoding fails. The path and held-folder forms
 * differ in how they reach the file and share the steps between.
 */
#include "QD/compressed_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "QD/lz4_codec.hpp"
#include "framework/core/io/atomic_write.hpp"
#include "framework/core/io/regular_file.hpp"
#include "framework/core/text/unicode.hpp"

namespace {

// Flipping every bit is its own inverse, so the same call serves both directions: 0x00 becomes
// 0xFF, and a second pass gives 0x00 again.
void Invert(std::uint8_t* bytes, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
    }
}

// Decodes an already inverted container held in input.
std::optional<QD_BYTES> Decode(CODEC_BUFFER& input, std::size_t maxContent) {
    CODEC_BUFFER output;
    try {
        // Only the codec's own error becomes an empty result; an exception of another type, such
        // as std::bad_alloc, passes on to the caller.
        LZ4(maxContent).Decode(input, output);
    } catch (CODEC::ERR) {
        return std::nullopt;
    }
    // bytes is a member, not a local variable, so without the move the return would copy the
    // decoded content.
    return std::move(output.bytes);
}

bool Fail(std::string* error, const std::string& what, int code = 0) {
    if (error != nullptr) {
        *error = "WriteCompressedFile(): " + what + (code != 0 ? std::string(": ") + std::strerror(code) : "");
    }
    return false;
}

// The file's bytes, when it is a regular file of 1 to maxBytes bytes; empty when it is missing,
// empty or larger. Any other failure also gives nothing, with the reason in error.
std::optional<QD_BYTES> ReadWholeFile(const hvn::FileSystem::RegularFile& file, std::size_t maxBytes,
                                      std::string& error) {
    if (file.fd < 0) {
        // A missing file or folder leaves error empty, which lets the callers tell it from
        // something that is there but cannot be read.
        if (file.error == 0) {
            error = "not a regular file";
        } else if (file.error != ENOENT && file.error != ENOTDIR) {
            error = std::strerror(file.error);
        }
        return std::nullopt;
    }
    const int fd = file.fd;
    std::optional<QD_BYTES> result;
    // The signed size is tested for being positive before the cast, since a negative one would
    // become a huge unsigned number. A size outside the range leaves both result and error empty.
    if (file.size > 0 && static_cast<std::uint64_t>(file.size) <= maxBytes) {
        QD_BYTES bytes(static_cast<std::size_t>(file.size));
        if (hvn::FileSystem::ReadAll(fd, bytes.data(), bytes.size())) {
            result = std::move(bytes);
        } else {
            // The text is taken before the close below, which could change errno.
            error = errno != 0 ? std::strerror(errno) : "the file ended early";
        }
    }
    ::close(fd);
    return result;
}

// The container's stored bytes for count bytes of content; false with the reason in error.
bool Encode(const void* bytes, std::size_t count, CODEC_BUFFER& output, std::string* error) {
    if (bytes == nullptr && count > 0) {
        return Fail(error, "no bytes to write");
    }
    CODEC_BUFFER input;
    try {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        // The codec takes its input as a buffer it may alter, so the caller's const bytes are
        // copied; null with a count of 0 gives an empty input.
        input.bytes.assign(first, first + count);
        LZ4().Encode(input, output);
    } catch (CODEC::ERR) {
        return Fail(error, "encoding " + std::to_string(count) + " bytes failed");
    } catch (const std::bad_alloc&) {
        return Fail(error, "out of memory encoding " + std::to_string(count) + " bytes");
    }
    Invert(output.bytes.data(), output.Size());
    return true;
}

// Flushed: to disk before the rename, and the folder after it, so that a save survives a power cut
// whole or not at all.
hvn::FileSystem::AtomicWriteOptions WriteOptions(const COMPRESSED_FILE_REPLACE& replace, COMPRESSED_FILE_FLUSH flush) {
    hvn::FileSystem::AtomicWriteOptions options;
    options.createFolders = false;
    options.flushContent = flush == COMPRESSED_FILE_FLUSH::Flushed;
    options.syncFolder = flush == COMPRESSED_FILE_FLUSH::Flushed;
    if (replace) {
        // The lambda holds replace by reference, so these options must not outlive it;
        // WriteEncoded uses them within a single call.
        options.replace = [&replace](const hvn::FilePath& temporary, const hvn::FilePath& target) {
            return replace(hvn::Unicode::ToUTF8(temporary), hvn::Unicode::ToUTF8(target));
        };
    }
    return options;
}

// Create names the target, since there is no temporary to name yet; Write and Flush name the
// temporary they failed on. Replace shares the closing return with any step value not listed.
bool WriteFailed(const hvn::FileSystem::AtomicWriteFailure& failure, const std::string& shown, std::string* error) {
    switch (failure.step) {
    case hvn::FileSystem::AtomicWriteFailure::Step::Create:
        return Fail(error, "cannot create a temporary file beside '" + shown + "'", failure.code);
    case hvn::FileSystem::AtomicWriteFailure::Step::Write:
        return Fail(error, "cannot write '" + hvn::Unicode::ToUTF8(failure.temporaryPath) + "'", failure.code);
    case hvn::FileSystem::AtomicWriteFailure::Step::Flush:
        return Fail(error, "cannot flush '" + hvn::Unicode::ToUTF8(failure.temporaryPath) + "'", failure.code);
    case hvn::FileSystem::AtomicWriteFailure::Step::Replace:
        break;
    }
    return Fail(error, "cannot replace '" + shown + "'", failure.code);
}

std::optional<QD_BYTES> Decoded(std::optional<QD_BYTES> stored, std::size_t maxContent) {
    if (!stored) {
        return std::nullopt;
    }
    CODEC_BUFFER input;
    // Invert works in place, so it gets a copy and stored stays as read for the fallback. A file
    // starting with FF FF FF FF yields the word 0 here.
    input.bytes = *stored;
    Invert(input.bytes.data(), input.Size());
    if (auto decoded = Decode(input, maxContent)) {
        return decoded;
    }
    // Not a container: hand back the bytes as stored (a plain data-tree image loads this way).
    return stored;
}

} // namespace

namespace {

// Encodes the bytes and writes them atomically through `write` (a path's or a held folder's
// form), naming the file as `shown` when it fails.
template <typename WRITE>
bool WriteEncoded(const void* bytes, std::size_t count, const std::string& shown, std::string* error,
                  const COMPRESSED_FILE_REPLACE& replace, COMPRESSED_FILE_FLUSH flush, WRITE&& write) {
    CODEC_BUFFER output;
    if (!Encode(bytes, count, output, error)) {
        return false;
    }
    const auto writeBytes = [&](int fd) { return hvn::FileSystem::WriteAll(fd, output.bytes.data(), output.Size()); };
    hvn::FileSystem::AtomicWriteFailure failure;
    // WriteFailed runs only when write returned false, and it gives false itself, so the whole
    // expression is true just for a completed write.
    return write(writeBytes, WriteOptions(replace, flush), &failure) || WriteFailed(failure, shown, error);
}

} // namespace

bool WriteCompressedFile(const std::filesystem::path& path, const void* bytes, std::size_t count, std::string* error,
                         const COMPRESSED_FILE_REPLACE& replace, COMPRESSED_FILE_FLUSH flush) {
    return WriteEncoded(bytes, count, path.string(), error, replace, flush, [&](const auto& writeBytes, const auto& options, auto* failure) {
        return hvn::FileSystem::WriteAtomically(hvn::Unicode::FromUTF8(path.string()), writeBytes, options, failure);
    });
}

bool WriteCompressedFileIn(const hvn::FileSystem::FolderHandle& folder, const std::string& name,
                           const std::string& shown, const void* bytes, std::size_t count, std::string* error,
                           const COMPRESSED_FILE_REPLACE& replace, COMPRESSED_FILE_FLUSH flush) {
    return WriteEncoded(bytes, count, shown, error, replace, flush, [&](const auto& writeBytes, const auto& options, auto* failure) {
        return hvn::FileSystem::WriteAtomicallyIn(folder, name, writeBytes, options, failure);
    });
}

std::optional<QD_BYTES> ReadCompressedFile(const std::filesystem::path& path, std::size_t maxContent,
                                           std::string* error) {
    // No container of maxContent bytes (and no plain image the reader could use) is larger.
    std::string reason;
    std::optional<QD_BYTES> stored =
        ReadWholeFile(hvn::FileSystem::OpenRegularFile(path.c_str()), LZ4::StoredBound(maxContent), reason);
    if (error != nullptr) {
        *error = reason.empty() ? std::string() : "ReadCompressedFile(): cannot read '" + path.string() + "': " + reason;
    }
    return Decoded(std::move(stored), maxContent);
}

std::optional<QD_BYTES> ReadCompressedFileIn(const hvn::FileSystem::FolderHandle& folder, const std::string& name,
                                             const std::string& shown, std::size_t maxContent, std::string* error) {
    std::string reason;
    const hvn::FileSystem::RegularFile file = hvn::FileSystem::OpenRegularFileIn(folder, name);
    struct stat info {};
    // An fd below 0 with error 0 means the name is not a regular file; the second look tells a
    // link from, say, a folder, which goes on to the general message. No descriptor is open here,
    // so the early return has nothing to close.
    if (file.fd < 0 && file.error == 0 && folder.Stat(name, info) && S_ISLNK(info.st_mode)) {
        // Never read through, nor taken for nothing: what it leads to may be anyone's.
        if (error != nullptr) {
            *error = "ReadCompressedFile(): cannot read '" + shown + "': a link, which is not followed";
        }
        return std::nullopt;
    }
    // ReadWholeFile closes file.fd, so the descriptor must not be used after this call.
    std::optional<QD_BYTES> stored = ReadWholeFile(file, LZ4::StoredBound(maxContent), reason);
    if (error != nullptr) {
        *error = reason.empty() ? std::string() : "ReadCompressedFile(): cannot read '" + shown + "': " + reason;
    }
    return Decoded(std::move(stored), maxContent);
}

std::optional<QD_BYTES> DecodeCompressedBuffer(std::uint8_t* bytes, std::size_t count, std::size_t maxContent) {
    if (bytes == nullptr) {
        return std::nullopt;
    }
    // A second call with the same buffer would flip the bytes back to their stored form and hand
    // that to the decoder. Unlike the file readers, this function has no fallback to the bytes as
    // stored.
    Invert(bytes, count);
    CODEC_BUFFER input;
    input.bytes.assign(bytes, bytes + count);
    return Decode(input, maxContent);
}
