/*
 * Unpacks Zstandard files by streaming them through fixed-size buffers, so memory use does not
 * grow with the size of the unpacked data. The output goes to a uniquely named temporary file
 * beside the destination and takes the final name only after decoding and closing both succeed.
 * The cache function builds on this, unpacking an engine resource on first use and returning the
 * existing file later.
 */
#include "framework/core/zstd.hpp"

#include <zstd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "framework/core/binary_reader.hpp"
#include "framework/core/binary_writer.hpp"
#include "framework/core/file_system.hpp"
#include "framework/core/logger.hpp"
#include "framework/core/unicode.hpp"

namespace hvn::Zstd {

namespace {

struct DStreamDeleter {
    void operator()(ZSTD_DStream* stream) const noexcept { ZSTD_freeDStream(stream); }
};

// Streams the first frame of source into writer. True only when the frame was complete.
bool DecodeFrame(BinaryReader& source, BinaryWriter& writer) {
    std::unique_ptr<ZSTD_DStream, DStreamDeleter> stream(ZSTD_createDStream());
    if (!stream) return false;
    // From here on, hint is the decoder's suggested size for the next read; 0 means the frame is
    // finished.
    size_t hint = ZSTD_initDStream(stream.get());
    if (ZSTD_isError(hint)) return false;

    std::vector<Byte> input(ZSTD_DStreamInSize());
    std::vector<Byte> output(ZSTD_DStreamOutSize());
    while (hint != 0) {
        // Reads no more than the hint or the buffer allows.
        const int64 want = static_cast<int64>(hint < input.size() ? hint : input.size());
        const int64 got = source.read(input.data(), want);
        if (got <= 0) return false; // the source ended inside the frame
        ZSTD_inBuffer in{input.data(), static_cast<size_t>(got), 0};
        // One read may need several decoder calls; in.pos records how much was consumed.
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
    if (!reader.open(source)) return false;

    FilePath fullPath;
    // Also fills fullPath. Sharing its folder keeps the later rename within one file system.
    const FilePath folder = FileSystem::ParentPath(destination, 0, &fullPath);
    const FilePath temporary = FileSystem::detail::CreateUniqueFile(folder, FileSystem::FileName(fullPath) + U".part-");
    if (temporary.empty()) {
        Logger.write(LogKind::Fail, U"❌ Zstd::DecompressFile(): cannot create a file in \"" + folder + U"\"");
        return false;
    }
    BinaryWriter writer;
    bool done = writer.open(temporary, OpenMode::Trunc) && DecodeFrame(reader, writer);
    // close() comes first so that it runs even after a failed decode; its own failure also counts.
    done = writer.close() && done;
    if (done && std::rename(Unicode::ToUTF8(temporary).c_str(), Unicode::ToUTF8(fullPath).c_str()) == 0) {
        return true;
    }
    FileSystem::Remove(temporary, false);
    Logger.write(LogKind::Fail, U"❌ Zstd::DecompressFile(): failed to unpack \"" + String(source) + U"\"");
    return false;
}

// An existing cached file is returned without comparing it to the resource. An empty path means no
// such resource or a failed unpack. The parts are joined without adding a separator, so folder
// "a/" and name "b" read "/engine/a/b.zstdcmp".
FilePath UnpackToEngineCache(StringView folder, StringView name) {
    const FilePath destination = EngineCacheDirectory() + folder + name;
    if (FileSystem::Exists(destination)) return destination;
    const FilePath source = U"/engine/" + String(folder) + name + U".zstdcmp";
    if (!FileSystem::IsResource(source)) return {};
    return DecompressFile(source, destination) ? destination : FilePath();
}

} // namespace hvn::Zstd
