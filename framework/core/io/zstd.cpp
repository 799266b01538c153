/*
 * Unpacks one Zstandard frame into a file on disk. UnpackToEngineCache derives the embedded source
 * and the cache destination, and goes on to DecompressFile only when no cached file is found.
 * DecompressFile lets WriteAtomically supply a temporary file, which DecodeFrame fills block by
 * block; the callback's result decides whether it replaces the destination. Failures come back as
 * false or an empty path.
 */
#include "framework/core/io/zstd.hpp"

#include <zstd.h>

#include <memory>
#include <vector>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/atomic_write.hpp"
#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/binary_writer.hpp"
#include "framework/core/io/engine_cache.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn::Zstd {

namespace {

struct DStreamDeleter {
    void operator()(ZSTD_DStream* stream) const noexcept { ZSTD_freeDStream(stream); }
};

// Streams the first frame of source into writer. True only when the frame was complete.
bool DecodeFrame(BinaryReader& source, BinaryWriter& writer) {
    std::unique_ptr<ZSTD_DStream, DStreamDeleter> stream(ZSTD_createDStream());
    if (!stream) return false;
    // The hint is the number of input bytes the library would like next; it reaches 0 once the
    // frame is decoded and flushed.
    size_t hint = ZSTD_initDStream(stream.get());
    if (ZSTD_isError(hint)) return false;

    std::vector<Byte> input(ZSTD_DStreamInSize());
    std::vector<Byte> output(ZSTD_DStreamOutSize());
    while (hint != 0) {
        // Reading no more than the hint follows the frame's own block sizes; the buffer size is
        // the upper limit.
        const int64 want = static_cast<int64>(hint < input.size() ? hint : input.size());
        const int64 got = source.read(input.data(), want);
        if (got <= 0) return false; // the source ended inside the frame
        ZSTD_inBuffer in{input.data(), static_cast<size_t>(got), 0};
        // One call may use only part of the input, so the rest is offered again until it is
        // consumed or the frame ends.
        while (in.pos < in.size && hint != 0) {
            // The recommended output size always holds a whole block, so one pass per call
            // leaves nothing pending.
            ZSTD_outBuffer out{output.data(), output.size(), 0};
            hint = ZSTD_decompressStream(stream.get(), &out, &in);
            if (ZSTD_isError(hint)) return false;
            if (out.pos != 0 && writer.write(output.data(), static_cast<int64>(out.pos)) != static_cast<int64>(out.pos)) {
                return false;
            }
        }
    }
    // Decoding stops after the first frame, like the library's hint says.
    return true;
}

} // namespace

bool DecompressFile(FilePathView source, FilePathView destination) {
    BinaryReader reader;
    // A source that cannot be opened returns before anything is created, and without a log line
    // from here.
    if (!reader.open(source)) return false;

    FileSystem::AtomicWriteFailure failure;
    const bool done = FileSystem::WriteAtomically(
        destination,
        [&reader](const FilePath& temporary) {
            BinaryWriter writer;
            const bool decoded = writer.open(temporary, OpenMode::Trunc) && DecodeFrame(reader, writer);
            // close stands first so that it runs even after a failed decode. Its result counts
            // too, since buffered data may fail to reach the disk only then.
            return writer.close() && decoded;
        },
        {}, &failure);
    if (done) return true;
    if (failure.step == FileSystem::AtomicWriteFailure::Step::Create) {
        Logger.write(LogKind::Fail, U"❌ Zstd::DecompressFile(): cannot create a file in \"" +
                                        FileSystem::ParentPath(destination) + U"\"");
    } else {
        Logger.write(LogKind::Fail, U"❌ Zstd::DecompressFile(): failed to unpack \"" + String(source) + U"\"");
    }
    return false;
}

FilePath UnpackToEngineCache(StringView folder, StringView name) {
    const FilePath destination = EngineCacheDirectory() + folder + name;
    // Folder "font/" and name "a.ttf" give "/engine/font/a.ttf.zstdcmp".
    const FilePath source = U"/engine/" + String(folder) + name + U".zstdcmp";
    switch (FindCachedFile(destination, U"\"" + String(folder) + name + U"\" is not unpacked")) {
    case CachedFile::Present: return destination;
    // An unusable cache entry is not unpacked again; the caller gets an empty path.
    case CachedFile::Unusable: return {};
    case CachedFile::Absent: break;
    }
    if (!FileSystem::IsResource(source)) return {};
    return DecompressFile(source, destination) ? destination : FilePath();
}

} // namespace hvn::Zstd
