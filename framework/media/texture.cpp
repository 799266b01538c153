/*
 * Connects texture objects to the engine's texture subsystem and 2D renderer. Constructors turn
 * images, files, sizes or grids into an asset ID and keep it in a shared handle; size queries,
 * fills, clears and reads then pass that ID back to the subsystem. Draw calls work out a
 * destination rectangle and a UV rectangle, send them to the renderer and return the region
 * covered. Constructors that create an asset test for the engine first and hold ID 0 without it,
 * whereas queries and draws go straight to the subsystem and need a running engine.
 */
#include "framework/media/texture.hpp"

#include <algorithm>

#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/core/interfaces/texture.hpp"
#include "framework/core/api/profiler.hpp"
#include "framework/media/image.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {
namespace {

// Dereferences both the engine instance and its texture subsystem without a test, so callers must
// know that both exist. The constructors check the instance before they come here.
IHalvernTexture& Textures() { return *HalvernEngine::instance->getTexture(); }

// The ID the subsystem gives for an image: 0 for an empty one.
AssetID CreateFromImage(const Image& image, TextureDesc desc) {
    // Stops an empty image before mipmaps are generated or the subsystem is called. For a mipped
    // description the smaller levels are computed here and handed over with the base image.
    if (image.isEmpty()) return 0;
    if (detail::IsMipped(desc)) return Textures().createMipped(image, detail::GenerateMipmaps(image), desc);
    return Textures().create(image, desc);
}

// Left, top, right and bottom in UV units: the full texture, used by the draws that do not clip.
constexpr FloatRect kWholeUV{0, 0, 1, 1};

} // namespace

// Fetches the subsystem pointer itself instead of using Textures(), because the pointer may be
// null here; in that case there is nothing to release the ID from.
void Texture::Tag::Release(AssetID id) {
    if (IHalvernTexture* textures = HalvernEngine::instance->getTexture()) textures->release(id);
}

// Even an empty texture gets a handle object, so m_handle is not left null.
Texture::Texture() : m_handle(std::make_shared<AssetHandle<Tag>>()) {}

// The creating constructors of Texture delegate to this one, so wrapping the ID and counting the
// asset happen in one place.
Texture::Texture(AssetID id) {
    // The holder is made first, so no subsystem is reached before the engine exists.
    m_handle = std::make_shared<AssetHandle<Tag>>(id);
    // Counts every construction from an ID, including ID 0 after a failed or skipped creation. The
    // default constructor does not count.
    Profiler::CountAssetCreation();
}

// The conditional evaluates CreateFromImage only when an engine exists; without one, the texture
// is built around ID 0.
Texture::Texture(const Image& image, TextureDesc desc)
    : Texture(HalvernEngine::instance ? CreateFromImage(image, desc) : 0) {}

// Takes the caller's mipmaps as they are and goes to createMipped whatever desc says, unlike the
// constructor above, which generates the levels when desc asks for them.
Texture::Texture(const Image& image, const Array<Image>& mipmaps, TextureDesc desc)
    : Texture(HalvernEngine::instance && !image.isEmpty() ? Textures().createMipped(image, mipmaps, desc) : 0) {}

// Loads into a temporary Image and delegates. If that image is empty, the result is a texture with
// ID 0.
Texture::Texture(const FilePath& path, TextureDesc desc) : Texture(Image(path), desc) {}

Texture::Texture(const FilePath& rgb, const FilePath& alpha, TextureDesc desc) : Texture(Image(rgb, alpha), desc) {}

Texture::Texture(const Color& rgb, const FilePath& alpha, TextureDesc desc) : Texture(Image(rgb, alpha), desc) {}

// The tag only selects this overload, which creates a render target where the others upload an
// image.
Texture::Texture(RenderTag, const Point& size, const TextureFormat& format)
    : Texture(HalvernEngine::instance ? Textures().createRT(size, format) : 0) {}

Texture::~Texture() = default;

// Drops this object's share by installing a fresh empty handle. The old handle lives on for as
// long as another shared pointer refers to it.
void Texture::release() { m_handle = std::make_shared<AssetHandle<Tag>>(); }

int32 Texture::width() const { return size().x; }
int32 Texture::height() const { return size().y; }
// The size is not cached in the object: each call asks the subsystem, and width() and height()
// each make that call. Code that needs both fetches size() once.
Point Texture::size() const { return Textures().getSize(id()); }
TextureDesc Texture::getDesc() const { return Textures().getDesc(id()); }
bool Texture::isMipped() const { return detail::IsMipped(getDesc()); }
bool Texture::isSDF() const { return getDesc() == TextureDesc::SDF; }

Rect Texture::region(int32 x, int32 y) const { return Rect(x, y, size()); }
Rect Texture::region(const Point& pos) const { return region(pos.x, pos.y); }
RectF Texture::region(double x, double y) const { return RectF(x, y, Vec2(size())); }
RectF Texture::region(const Vec2& pos) const { return region(pos.x, pos.y); }
// Centres the region on the position. The size is converted to Vec2 first so that halving keeps
// fractions: a texture 5 wide at x = 10 starts at 7.5.
RectF Texture::regionAt(double x, double y) const {
    const Vec2 s(size());
    return RectF(x - s.x / 2, y - s.y / 2, s.x, s.y);
}
RectF Texture::regionAt(const Vec2& pos) const { return regionAt(pos.x, pos.y); }

RectF Texture::draw(const ColorF& color) const { return draw(0.0, 0.0, color); }

// The renderer takes edges, not a size: at x = 10 a texture 64 wide spans 10 to 74. The
// coordinates are narrowed to float only for the renderer, while the returned region keeps the
// double position.
RectF Texture::draw(double x, double y, const ColorF& color) const {
    const Point s = size();
    detail::Renderer2D().addTextureRegion(*this, FloatRect{float(x), float(y), float(x + s.x), float(y + s.y)}, kWholeUV, color.toFloat4());
    return RectF(x, y, s.x, s.y);
}

RectF Texture::draw(const Vec2& pos, const ColorF& color) const { return draw(pos.x, pos.y, color); }

RectF Texture::draw(double x, double y, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const {
    const Point s = size();
    // Passed on in the order c0 to c3; handing over an array instead of a single colour selects
    // the renderer's per-corner form.
    const Float4 colors[4] = {c0.toFloat4(), c1.toFloat4(), c2.toFloat4(), c3.toFloat4()};
    detail::Renderer2D().addTextureRegion(*this, FloatRect{float(x), float(y), float(x + s.x), float(y + s.y)}, kWholeUV, colors);
    return RectF(x, y, s.x, s.y);
}

RectF Texture::draw(const Vec2& pos, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const {
    return draw(pos.x, pos.y, c0, c1, c2, c3);
}

// Dividing by 2.0 matters because the size is in integers: a width of 5 at x = 10 gives 7.5, where
// integer division would give 8.
RectF Texture::drawAt(double x, double y, const ColorF& color) const {
    const Point s = size();
    return draw(x - s.x / 2.0, y - s.y / 2.0, color);
}

RectF Texture::drawAt(const Vec2& pos, const ColorF& color) const { return drawAt(pos.x, pos.y, color); }

RectF Texture::drawAt(double x, double y, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const {
    const Point s = size();
    return draw(x - s.x / 2.0, y - s.y / 2.0, c0, c1, c2, c3);
}

RectF Texture::drawAt(const Vec2& pos, const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const {
    return drawAt(pos.x, pos.y, c0, c1, c2, c3);
}

// Draws the part of the texture inside clip at its original scale, cutting the UV range to match.
// With x = 10, width 100 and a clip from 30 to 70, left is 30 and right is 70, and u runs from (30
// - 10) / 100 = 0.2 to 1 - (110 - 70) / 100 = 0.6.
RectF Texture::drawClipped(double x, double y, const RectF& clip, const ColorF& color) const {
    const Point s = size();
    const double w = s.x, h = s.y;
    const double left = std::max(x, clip.x), top = std::max(y, clip.y);
    // The clip ends before the visible part could begin, or has no extent. Nothing is sent to the
    // renderer, and the result is a region of zero size at the clamped corner.
    if (clip.x + clip.w <= left || clip.y + clip.h <= top) return RectF(left, top, 0, 0);
    const double right = std::min(clip.x + clip.w, x + w), bottom = std::min(clip.y + clip.h, y + h);
    // The opposite case: the texture ends before the clip begins. For x = -100, width 50 and a
    // clip starting at 30, right is -50, so nothing is drawn.
    if (clip.x >= right || clip.y >= bottom) return RectF(left, top, 0, 0);
    const FloatRect uv{float((left - x) / w), float((top - y) / h), float(1 - (w + x - right) / w), float(1 - (h + y - bottom) / h)};
    detail::Renderer2D().addTextureRegion(*this, FloatRect{float(left), float(top), float(right), float(bottom)}, uv, color.toFloat4());
    return RectF(left, top, right - left, bottom - top);
}

RectF Texture::drawClipped(const Vec2& pos, const RectF& clip, const ColorF& color) const { return drawClipped(pos.x, pos.y, clip, color); }

// Only the texture position is shifted by half the size; clip stays in the same coordinates as x
// and y.
RectF Texture::drawAtClipped(double x, double y, const RectF& clip, const ColorF& color) const {
    const Point s = size();
    return drawClipped(x - s.x / 2.0, y - s.y / 2.0, clip, color);
}

RectF Texture::drawAtClipped(const Vec2& pos, const RectF& clip, const ColorF& color) const {
    return drawAtClipped(pos.x, pos.y, clip, color);
}

// ---------------------------------------------------------------------------------------------

DynamicTexture::DynamicTexture(const Image& image, const TextureFormat& format, TextureDesc desc) {
    // Creation uses the raw pixels with their stride and an explicit format, so it cannot go
    // through the image constructors of Texture. As there, a missing engine or an empty image
    // leads to ID 0.
    const AssetID id = HalvernEngine::instance && !image.isEmpty()
                           ? Textures().createDynamic(image.size(), image.data(), image.stride(), format, desc)
                           : 0;
    m_handle = std::make_shared<AssetHandle<Tag>>(id);
    Profiler::CountAssetCreation();
}

DynamicTexture::DynamicTexture(const Image& image, TextureDesc desc) : DynamicTexture(image, TextureFormat::R8G8B8A8_Unorm, desc) {}

// An empty texture returns false before the subsystem is reached. The last argument is the wait
// flag, set for colour fills.
bool DynamicTexture::fill(const ColorF& color) const { return !isEmpty() && Textures().fill(id(), color, true); }

bool DynamicTexture::fill(const Image& image) { return fill(image, true); }

// Passes false for wait, so a caller must look at the result to learn whether the new pixels were
// taken.
bool DynamicTexture::fillIfNotBusy(const Image& image) { return fill(image, false); }

// Not const, because the first fill of an empty texture replaces the object with a new texture
// made from the image. That fixes the size; later fills reuse the texture.
bool DynamicTexture::fill(const Image& image, bool wait) {
    if (isEmpty()) {
        *this = DynamicTexture(image, TextureFormat::R8G8B8A8_Unorm, TextureDesc::Unmipped);
        return true;
    }
    // The existing texture is neither resized nor recreated: an image of another size is refused
    // and the old contents stay.
    if (image.size() != size()) return false;
    return Textures().fill(id(), image.data(), image.stride(), wait);
}

bool DynamicTexture::fillRegion(const ColorF& color, const Rect& rect) const {
    return !isEmpty() && Textures().fillRegion(id(), color, rect);
}

bool DynamicTexture::fillRegion(const Image& image, const Rect& rect) const { return fillRegion(image, rect, true); }

bool DynamicTexture::fillRegionIfNotBusy(const Image& image, const Rect& rect) const { return fillRegion(image, rect, false); }

// The image must match the whole texture, not the rectangle: updating a 32 x 32 area of a 256 x
// 256 texture takes a 256 x 256 image. Unlike fill, this creates nothing for an empty texture and
// returns false.
bool DynamicTexture::fillRegion(const Image& image, const Rect& rect, bool wait) const {
    if (isEmpty() || image.size() != size()) return false;
    return Textures().fillRegion(id(), image.data(), image.stride(), rect, wait);
}

// ---------------------------------------------------------------------------------------------

RenderTexture::RenderTexture(uint32 width, uint32 height, const TextureFormat& format)
    : RenderTexture(Point(int32(std::min<uint32>(width, 0x7FFFFFFF)), int32(std::min<uint32>(height, 0x7FFFFFFF))), format) {}

RenderTexture::RenderTexture(const Point& size, const TextureFormat& format) : RenderTexture(HalvernEngine::instance ? Textures().createRT(size, format) : 0) {}

// Clearing has to wait for the delegated constructor, since clear() needs the ID that it stores.
RenderTexture::RenderTexture(const Point& size, const ColorF& color, const TextureFormat& format) : RenderTexture(size, format) {
    clear(color);
}

RenderTexture::RenderTexture(const Image& image) : RenderTexture(HalvernEngine::instance ? Textures().createRT(image) : 0) {}
// The element type of the grid selects the matching createRT overload, here and in the next two
// constructors.
RenderTexture::RenderTexture(const Grid<float>& grid) : RenderTexture(HalvernEngine::instance ? Textures().createRT(grid) : 0) {}
RenderTexture::RenderTexture(const Grid<Float2>& grid) : RenderTexture(HalvernEngine::instance ? Textures().createRT(grid) : 0) {}
RenderTexture::RenderTexture(const Grid<Float4>& grid) : RenderTexture(HalvernEngine::instance ? Textures().createRT(grid) : 0) {}

// The tag tells this constructor apart from the ordinary one with the same size and format, and
// leads to createMSRT.
RenderTexture::RenderTexture(MSTag, const Point& size, const TextureFormat& format)
    : RenderTexture(HalvernEngine::instance ? Textures().createMSRT(size, format) : 0) {}

// Const because the object and its handle stay the same; what changes is the render target behind
// the ID.
const RenderTexture& RenderTexture::clear(const ColorF& color) const {
    Textures().clearRT(id(), color);
    return *this;
}

// The type of the destination selects the readRT overload, here and in the read methods below.
void RenderTexture::readAsImage(Image& image) const { Textures().readRT(id(), image); }
void RenderTexture::read(Grid<float>& grid) const { Textures().readRT(id(), grid); }
void RenderTexture::read(Grid<Float2>& grid) const { Textures().readRT(id(), grid); }
void RenderTexture::read(Grid<Float4>& grid) const { Textures().readRT(id(), grid); }

// Each side is limited to 2147483647 before the cast to int32, so a large unsigned value such as
// 4000000000 cannot turn into a negative size.
MSRenderTexture::MSRenderTexture(uint32 width, uint32 height, const TextureFormat& format)
    : RenderTexture(MSTag{}, Point(int32(std::min<uint32>(width, 0x7FFFFFFF)), int32(std::min<uint32>(height, 0x7FFFFFFF))), format) {}

MSRenderTexture::MSRenderTexture(const Point& size, const ColorF& color, const TextureFormat& format)
    : RenderTexture(MSTag{}, size, format) {
    clear(color);
}

// Neither the constructors nor the read methods here call this, so the caller chooses when to
// resolve, after the drawing it should include.
void MSRenderTexture::resolve() const { Textures().resolveMSRT(id()); }

} // namespace hvn
