#include "ruk/image.hpp"

#include <filesystem>
#include <system_error>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/media/image_format.hpp"
#include "sys/steam/client.hpp"

namespace ruk {

IMAGE::IMAGE() { Name = U"IMAGE"; }

IMAGE::~IMAGE() { Release(); }

void IMAGE::SetFile(const hvn::String& path) {
    Release();
    SourceKind = 1;
    Path = path;
}

void IMAGE::Release() {
    m_texture.reset();
    m_image.reset();
    m_bytes.reset();
}

void IMAGE::ExecColorKey(hvn::Image& image, hvn::uint32 key) {
    if (key == 0) return;
    image.forEachPixel([key](hvn::Color& pixel) {
        if (pixel.asUint32() == key) pixel = hvn::Color(0, 0, 0, 0);
    });
}

namespace {

// A picture file that is not there: nothing to decode, and nothing to report (the toolkit's icon
// sheets are optional). A path that cannot be asked about is left to the decoder, which says why.
bool Absent(const hvn::FilePath& path) {
    if (hvn::FileSystem::IsResource(path)) return false;
    std::error_code error;
    return !std::filesystem::exists(hvn::Unicode::ToUTF8(path), error) && !error;
}

// Decodes within the toolkit's bound (a format of Unspecified detects it from the header, else
// the name's extension); a picture past it is refused from its header and named.
hvn::Image DecodeWithin(hvn::IReader& reader, const hvn::FilePath& name, hvn::ImageFormat format) {
    const hvn::IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
    if (registry == nullptr) return hvn::Image();
    if (format == hvn::ImageFormat::Unspecified) format = registry->getFormatFromReader(reader, name);
    hvn::ImageDecodeLimit limit{IMAGE::kMaxPixelBytes};
    hvn::Image image = registry->decode(reader, format, limit);
    if (limit.refused) {
        hvn::Logger.write(hvn::LogKind::Warning,
                          hvn::FormatPlaceholders(U"{} is not shown: its {} KiB {} past the toolkit's bound of {} KiB",
                                                  name.empty() ? hvn::String(U"A picture") : name,
                                                  (limit.neededBytes + 1023) / 1024,
                                                  limit.refusedData ? U"of file are" : U"of pixels are",
                                                  IMAGE::kMaxPixelBytes / 1024));
    }
    return image;
}

} // namespace

void IMAGE::Load() {
    Release();
    auto image = std::make_unique<hvn::Image>();
    if (SourceKind == 1) {
        if (!Absent(Path)) {
            hvn::BinaryReader reader(Path);
            *image = DecodeWithin(reader, Path, hvn::ImageFormat::Unspecified);
        }
    } else if (SourceKind == 2) {
        auto bytes = std::make_unique<hvn::ByteArray>();
        if (Memory && MemorySize > 0) bytes->create(Memory, MemorySize);
        const auto format = static_cast<hvn::ImageFormat>(KeepImage ? 0 : FormatHint);
        // The decoder reads through a view, so the kept reader stays at its start.
        hvn::ReaderView reader(bytes->data(), static_cast<std::size_t>(bytes->size()));
        *image = DecodeWithin(reader, hvn::FilePath(), format);
        if (KeepImage) m_bytes = std::move(bytes);
    } else {
        return;
    }
    if (!image->isEmpty()) ExecColorKey(*image, ColorKey);
    m_texture = std::make_unique<hvn::Texture>(*image, hvn::TextureDesc::Unmipped);
    // The texture has the image's size; read it here so no texture query is needed.
    Width = image->width();
    Height = image->height();
    if (KeepImage) m_image = std::move(image);
}

void IMAGE::DrawPattern(const hvn::Point& pos, hvn::int32 index, hvn::int32 size) const {
    if (!m_texture || index < 0 || static_cast<size_t>(index) >= Patterns.size()) return;
    if (Width <= 0 || Height <= 0) return;
    const hvn::Rect& r = Patterns[static_cast<size_t>(index)];
    if (r.w <= 0 || r.h <= 0) return;
    double sx = 1.0, sy = 1.0;
    if (size != 0) {
        sx = static_cast<double>(size) / r.w;
        sy = static_cast<double>(size) / r.h;
    }
    DrawScaledAt(m_texture->uv(static_cast<double>(r.x) / Width, static_cast<double>(r.y) / Height,
                               static_cast<double>(r.w) / Width, static_cast<double>(r.h) / Height),
                 hvn::Vec2(pos.x, pos.y), sx, sy);
}

void DrawScaledAt(const hvn::TextureRegion& region, const hvn::Vec2& centre, double sx, double sy) {
    const hvn::Mat3x2 saved = hvn::Graphics2D::GetLocalTransform();
    hvn::Graphics2D::SetLocalTransform(
        saved.scaled(sx, sy, hvn::Float2(static_cast<float>(centre.x), static_cast<float>(centre.y))));
    region.drawAt(centre, hvn::ColorF(1.0, 1.0, 1.0, 1.0));
    hvn::Graphics2D::SetLocalTransform(saved);
}

void LoadSteamImage(STEAM_IMAGE& image, hvn::int32 handle) {
    image.Texture.reset();
    if (handle == 0) {
        return;
    }
    image.Width = 0;
    image.Height = 0;
    const hvn::sys::steam::Client* client = hvn::sys::steam::Client::Running();
    if (client == nullptr) {
        return;
    }
    const hvn::sys::steam::EntryPoints& api = client->api();
    if (!api.SteamAPI_ISteamUtils_GetImageSize(client->utils(), handle, &image.Width, &image.Height)) {
        image.Width = image.Height = 0;
        return;
    }
    // The client's sizes decide the buffer: one beyond an image's limit is refused, not allocated.
    if (image.Width == 0 || image.Height == 0 || image.Width > hvn::Image::MaxSide ||
        image.Height > hvn::Image::MaxSide) {
        return;
    }
    hvn::Image pixels(image.Width, image.Height);
    const int bytes = static_cast<int>(image.Width * image.Height * 4);
    if (api.SteamAPI_ISteamUtils_GetImageRGBA(client->utils(), handle, pixels.dataAsUint8(), bytes)) {
        image.Texture = std::make_unique<hvn::Texture>(pixels, hvn::TextureDesc::Unmipped);
    }
}

} // namespace ruk
