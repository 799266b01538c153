#pragma once
// hvn::Texture: the shared handle of one GPU texture of the texture subsystem. Copies share the
// entry; the last copy releases it. ID 0 is the null texture (16 x 16 yellow), which also stands
// for every texture that could not be made, so it still draws and reports a size.
// DynamicTexture's pixels can be replaced; RenderTexture and MSRenderTexture are render targets.
// Application thread.
#include <memory>

#include "framework/core/base/array.hpp"
#include "framework/core/base/grid.hpp"
#include "framework/core/engine/asset_handle.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/media/texture_format.hpp"

namespace hvn {

class Image;
struct Emoji;
struct Icon;
struct TextureRegion;
struct TexturedQuad;

class Texture {
public:
    struct Tag {
        static constexpr const char32_t* NotInitializedMessage = U"`Texture` must be initialized after engine setup.";
        static void Release(AssetID id);
    };

    // The null texture.
    Texture();
    // Mipped descriptions get a mipmap chain made on the CPU (detail::GenerateMipmaps).
    explicit Texture(const Image& image, TextureDesc desc = TextureDesc::Unmipped);
    Texture(const Image& image, const Array<Image>& mipmaps, TextureDesc desc = TextureDesc::Unmipped);
    explicit Texture(const FilePath& path, TextureDesc desc = TextureDesc::Unmipped);
    Texture(const FilePath& rgb, const FilePath& alpha, TextureDesc desc = TextureDesc::Unmipped);
    Texture(const Color& rgb, const FilePath& alpha, TextureDesc desc = TextureDesc::Unmipped);
    // The images of Emoji::CreateImage and Icon::CreateImage (framework/font/emoji_icon.cpp); the
    // null texture when the face is missing.
    explicit Texture(const Emoji& emoji, TextureDesc desc = TextureDesc::Mipped);
    explicit Texture(const Icon& icon, TextureDesc desc = TextureDesc::Mipped);
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;
    virtual ~Texture();

    // This handle becomes the null texture; the texture goes with its last holder.
    void release();

    AssetID id() const noexcept { return m_handle->id(); }
    bool isEmpty() const noexcept { return id() == 0; }
    explicit operator bool() const noexcept { return id() != 0; }
    bool operator==(const Texture& other) const noexcept { return id() == other.id(); }

    int32 width() const;
    int32 height() const;
    Point size() const;
    TextureDesc getDesc() const;
    bool isMipped() const;
    bool isSDF() const;

    Rect region(int32 x, int32 y) const;
    Rect region(const Point& pos = Point(0, 0)) const;
    RectF region(double x, double y) const;
    RectF region(const Vec2& pos) const;
    RectF regionAt(double x, double y) const;
    RectF regionAt(const Vec2& pos) const;

    RectF draw(const ColorF& color = ColorF(1.0)) const;
    RectF draw(double x, double y, const ColorF& color = ColorF(1.0)) const;
    RectF draw(const Vec2& pos, const ColorF& color = ColorF(1.0)) const;
    // Corner colours top-left, top-right, bottom-right, bottom-left.
    RectF draw(double x, double y, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const;
    RectF draw(const Vec2& pos, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const;
    RectF drawAt(double x, double y, const ColorF& color = ColorF(1.0)) const;
    RectF drawAt(const Vec2& pos, const ColorF& color = ColorF(1.0)) const;
    RectF drawAt(double x, double y, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const;
    RectF drawAt(const Vec2& pos, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const;
    // The part inside clip; nothing drawn gives RectF(left, top, 0, 0).
    RectF drawClipped(double x, double y, const RectF& clip, const ColorF& color = ColorF(1.0)) const;
    RectF drawClipped(const Vec2& pos, const RectF& clip, const ColorF& color = ColorF(1.0)) const;
    RectF drawAtClipped(double x, double y, const RectF& clip, const ColorF& color = ColorF(1.0)) const;
    RectF drawAtClipped(const Vec2& pos, const RectF& clip, const ColorF& color = ColorF(1.0)) const;

    // Regions and quads of the whole texture or a part (texture_region.cpp).
    TextureRegion operator()(double x, double y, double w, double h) const;
    TextureRegion operator()(const Vec2& pos, double w, double h) const;
    TextureRegion operator()(double x, double y, const Vec2& size) const;
    TextureRegion operator()(const Vec2& pos, const Vec2& size) const;
    TextureRegion operator()(const RectF& rect) const;
    TextureRegion operator()(double x, double y, double size) const;
    TextureRegion uv(double u, double v, double w, double h) const;
    TextureRegion uv(const RectF& rect) const;
    TextureRegion mirrored() const;
    TextureRegion mirrored(bool doMirror) const;
    TextureRegion flipped() const;
    TextureRegion flipped(bool doFlip) const;
    TextureRegion scaled(double s) const;
    TextureRegion scaled(double sx, double sy) const;
    TextureRegion scaled(const Vec2& s) const;
    // The longer side becomes size.
    TextureRegion resized(double size) const;
    TextureRegion resized(double w, double h) const;
    TextureRegion resized(const Vec2& size) const;
    TextureRegion repeated(double nx, double ny) const;
    TextureRegion repeated(const Vec2& n) const;
    TextureRegion mapped(double w, double h) const;
    TextureRegion mapped(const Vec2& size) const;
    TextureRegion fitted(double w, double h, bool scaleUp = true) const;
    TextureRegion fitted(const Vec2& size, bool scaleUp = true) const;
    TexturedQuad rotated(double angle) const;
    TexturedQuad rotatedAt(double x, double y, double angle) const;
    TexturedQuad rotatedAt(const Vec2& pos, double angle) const;
    // (A texture converts to its whole region through TextureRegion's constructor.)

protected:
    struct RenderTag {};
    // An empty render target of the size and format.
    Texture(RenderTag, const Point& size, const TextureFormat& format);
    // Takes over an ID the subsystem issued (0 included); counted as a creation.
    explicit Texture(AssetID id);

    std::shared_ptr<AssetHandle<Tag>> m_handle;
};

class DynamicTexture : public Texture {
public:
    DynamicTexture() = default;
    explicit DynamicTexture(const Image& image, const TextureFormat& format = TextureFormat::R8G8B8A8_Unorm,
                            TextureDesc desc = TextureDesc::Unmipped);
    DynamicTexture(const Image& image, TextureDesc desc);

    // False for the null texture.
    bool fill(const ColorF& color) const;
    // A null texture becomes one made from the image; another size is refused.
    bool fill(const Image& image);
    bool fillIfNotBusy(const Image& image);
    bool fillRegion(const ColorF& color, const Rect& rect) const;
    // The image must be the texture's size; only the rectangle is uploaded.
    bool fillRegion(const Image& image, const Rect& rect) const;
    bool fillRegionIfNotBusy(const Image& image, const Rect& rect) const;

private:
    bool fill(const Image& image, bool wait);
    bool fillRegion(const Image& image, const Rect& rect, bool wait) const;
};

class RenderTexture : public Texture {
public:
    RenderTexture() = default;
    RenderTexture(uint32 width, uint32 height, const TextureFormat& format = TextureFormat::R8G8B8A8_Unorm);
    explicit RenderTexture(const Point& size, const TextureFormat& format = TextureFormat::R8G8B8A8_Unorm);
    // Made and then cleared to the colour.
    RenderTexture(const Point& size, const ColorF& color, const TextureFormat& format = TextureFormat::R8G8B8A8_Unorm);
    // Holding the pixels or values (R8G8B8A8_Unorm, R32_Float, R32G32_Float, R32G32B32A32_Float).
    explicit RenderTexture(const Image& image);
    explicit RenderTexture(const Grid<float>& grid);
    explicit RenderTexture(const Grid<Float2>& grid);
    explicit RenderTexture(const Grid<Float4>& grid);

    const RenderTexture& clear(const ColorF& color) const;
    // Overwrite the destination with the contents (formats that do not match log and leave it).
    void readAsImage(Image& image) const;
    void read(Grid<float>& grid) const;
    void read(Grid<Float2>& grid) const;
    void read(Grid<Float4>& grid) const;

protected:
    struct MSTag {};
    RenderTexture(MSTag, const Point& size, const TextureFormat& format);
    explicit RenderTexture(AssetID id) : Texture(id) {}
};

// A 4x multisampled render target; resolve() before sampling or reading it.
class MSRenderTexture : public RenderTexture {
public:
    MSRenderTexture() = default;
    MSRenderTexture(uint32 width, uint32 height, const TextureFormat& format = TextureFormat::R8G8B8A8_Unorm);
    MSRenderTexture(const Point& size, const ColorF& color, const TextureFormat& format = TextureFormat::R8G8B8A8_Unorm);

    void resolve() const;
};

namespace detail {
// The mipmap chain of an image: halvings while both sides are above 1, level 1 first.
Array<Image> GenerateMipmaps(const Image& image);
// W x H into max(1, W / 2) x max(1, H / 2), sampled bilinearly with the edges kept.
Image ReduceByHalf(const Image& image);
} // namespace detail

} // namespace hvn
