#include "framework/media/image_codec.hpp"

#include <algorithm>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/binary_writer.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/media/image_codec_log.hpp"

namespace hvn {

void LogCodecFailure(StringView function, StringView reason) {
    Logger.write(LogKind::Fail, String(U"❌ ") + function + U": " + reason);
}

namespace detail {

bool EncodeToFile(FilePathView path, const std::function<bool(IWriter&)>& encode) {
    BinaryWriter writer;
    const bool opened = writer.open(path, OpenMode::Trunc);
    // The encoder reports a closed writer itself; close() reports a failed final flush.
    const bool encoded = encode(writer);
    const bool closed = writer.close();
    if (encoded && closed) return true;
    // Leave no half-written picture behind (devices such as /dev/full are left alone). The failure
    // is already reported; a path that cannot be looked at any more is left as it is.
    std::error_code looked;
    if (opened && FileSystem::IsFile(path, looked)) FileSystem::Remove(path);
    return false;
}

bool ReadRest(IReader& reader, std::vector<uint8>& bytes, ImageDecodeLimit& limit) {
    const int64 count = std::max<int64>(reader.size() - reader.getPos(), 0);
    if (!limit.admitsData(static_cast<uint64>(count))) return false;
    bytes.resize(static_cast<std::size_t>(count));
    return reader.read(bytes.data(), count) == count;
}

} // namespace detail

Image IImageFormat::decode(IReader& reader) const {
    ImageDecodeLimit none;
    return decode(reader, none);
}

bool IImageFormat::save(const Image& image, FilePathView path) const {
    return detail::EncodeToFile(path, [&](IWriter& writer) { return encode(image, writer); });
}

} // namespace hvn
