#pragma once
// hvn::IImageFormat: one image file format's codec, owned by the image-format registry.
// Codecs keep no mutable state, so several threads may decode and encode at once.
#include <array>
#include <functional>
#include <vector>

#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_format_types.hpp"

namespace hvn {

class IReader;
class IWriter;

// The first bytes of the data, as handed to the header tests.
using ImageHeader = std::array<uint8, 16>;

class IImageFormat {
public:
    virtual ~IImageFormat() = default;

    virtual ImageFormat format() const = 0;
    // Lower-case extensions without the dot.
    virtual const Array<String>& possibleExtensions() const = 0;
    // Whether the 16 bytes start data of this format; reads nothing else.
    virtual bool isHeader(const ImageHeader& bytes) const = 0;
    // (width, height) from the header without decoding; (0, 0) when it cannot tell.
    virtual Point getSize(const IReader& reader) const = 0;
    // Decodes from the reader's position. Data is untrusted: anything malformed, truncated or
    // above 8192 pixels a side gives an empty image and one fail log line.
    Image decode(IReader& reader) const;
    // The same, refusing (an empty image, noted in `limit`, not logged) a picture whose pixels
    // would pass the limit, before they are allocated.
    virtual Image decode(IReader& reader, ImageDecodeLimit& limit) const = 0;
    // False when the writer is closed, the image is empty or a write fails.
    virtual bool encode(const Image& image, IWriter& writer) const = 0;
    // Encodes into a new file at path (truncating); false when the file cannot be opened or
    // written completely.
    virtual bool save(const Image& image, FilePathView path) const;
};

namespace detail {
// Opens (truncating) the file, lets `encode` write it and closes it; false when the file cannot
// be opened or written completely, in which case a half-written file is removed.
bool EncodeToFile(FilePathView path, const std::function<bool(IWriter&)>& encode);
// The bytes from the reader's position to its end (the codecs that hand libraries whole
// buffers); false when fewer arrive than the reader announced, or, noted in `limit` and before
// anything is read or allocated, when there are more than it admits.
bool ReadRest(IReader& reader, std::vector<uint8>& bytes, ImageDecodeLimit& limit);
} // namespace detail

} // namespace hvn
