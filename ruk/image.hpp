#pragma once
// ruk::IMAGE: one picture as a texture, loaded from a file path or from bytes in memory,
// optionally with one colour made transparent and optionally keeping the decoded pixels, with a
// list of pattern cells drawn one at a time. ruk::IMAGES: a list of owned IMAGEs.
// ruk::STEAM_IMAGE: a picture the Steam client holds (an avatar, an achievement icon) as a texture.
#include <memory>
#include <vector>

#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "framework/media/texture_region.hpp"
#include "ruk/object.hpp"

namespace ruk {

class IMAGE : public OBJECT {
public:
    // What one picture's pixels may take (1,048,576 pixels, 1024 x 1024): the toolkit's icon
    // sheets are a few hundred pixels a side. A picture past it, or a file read whole past it
    // (and past 1 MiB), is refused before it is read or its pixels allocated: an empty texture,
    // named in the log.
    static constexpr hvn::uint64 kMaxPixelBytes = hvn::uint64{4} << 20;

    IMAGE();
    ~IMAGE() override;

    // Forgets the loaded picture and takes the file as the source; loads nothing.
    void SetFile(const hvn::String& path);
    // Rebuilds the texture from the source, decoded within kMaxPixelBytes.
    void Load();
    // Deletes the texture, the decoded image and the copied bytes.
    void Release();
    // Sets every pixel whose 32-bit value equals ColorKey to transparent black.
    static void ExecColorKey(hvn::Image& image, hvn::uint32 key);
    // Draws cell `index` centred at `pos`, size x size pixels (its own size for 0).
    void DrawPattern(const hvn::Point& pos, hvn::int32 index, hvn::int32 size) const;

    const hvn::Texture* GetTexture() const { return m_texture.get(); }
    const hvn::Image* GetImage() const { return m_image.get(); }

    // The memory source: the caller's bytes, not owned.
    const void* Memory = nullptr;
    hvn::uint32 MemorySize = 0;
    hvn::int32 FormatHint = 0;
    hvn::FilePath Path;
    hvn::int32 SourceKind = 0;  // 0 nothing, 1 file, 2 memory
    hvn::int32 Width = 16;
    hvn::int32 Height = 16;
    // As hvn::Color::asUint32 reads a pixel (R lowest, alpha highest); 0: no key.
    hvn::uint32 ColorKey = 0;
    bool KeepImage = false;
    std::vector<hvn::Rect> Patterns;

private:
    std::unique_ptr<hvn::ByteArray> m_bytes;
    std::unique_ptr<hvn::Image> m_image;
    std::unique_ptr<hvn::Texture> m_texture;
};

class IMAGES : public OBJECT {
public:
    IMAGES() { Name = U"IMAGES"; }
    std::vector<std::unique_ptr<IMAGE>> Items;
};

// Draws the region centred at `centre` in white, scaled by (sx, sy) about that point; the
// renderer's local transform is restored afterwards.
void DrawScaledAt(const hvn::TextureRegion& region, const hvn::Vec2& centre, double sx, double sy);

// A Steam client image as a texture; no texture while the client has not got the picture.
struct STEAM_IMAGE {
    std::unique_ptr<hvn::Texture> Texture;
    hvn::uint32 Width = 0;
    hvn::uint32 Height = 0;
};

// Drops the record's texture, then, for a handle other than 0, reads the image's size and
// RGBA pixels from the running Steam client into a new texture. Without a client, or for an
// image that is not ready (size 0, a failed read), the record keeps no texture.
void LoadSteamImage(STEAM_IMAGE& image, hvn::int32 handle);

} // namespace ruk
