#pragma once
// Textures: engine holder slot 9. Every GPU texture under a 32-bit ID; ID 0 is the null texture
// (16 x 16 yellow, mipped), which also answers for IDs the table does not hold. Create operations
// return 0 when no texture was made. Application thread.
#include "framework/core/base/array.hpp"
#include "framework/core/base/grid.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector4d.hpp"

namespace hvn {

class Image;
struct ColorF;
class TextureFormat;
enum class TextureDesc : uint32;

class IHalvernTexture {
public:
    virtual ~IHalvernTexture() = default;
    // Initialised by the graphics subsystem's init; throws EngineError without a device or when
    // the null texture cannot be made.
    virtual void init() = 0;

    virtual void updateAsyncTextureLoad(int32) {}
    // Immutable, without mipmaps; 0 for an empty image.
    virtual uint32 create(const Image& image, TextureDesc desc) = 0;
    // Immutable, with mipmaps: level i + 1 is mipmaps[i].
    virtual uint32 createMipped(const Image& image, const Array<Image>& mipmaps, TextureDesc desc) = 0;
    virtual uint32 createDynamicFilled(const Point& size, const ColorF& color, const TextureFormat& format, TextureDesc desc) = 0;
    // pixels: null leaves the contents undefined.
    virtual uint32 createDynamic(const Point& size, const void* pixels, uint32 stride, const TextureFormat& format,
                                 TextureDesc desc) = 0;
    virtual uint32 createRT(const Grid<Float4>& grid) = 0;
    virtual uint32 createRT(const Grid<Float2>& grid) = 0;
    virtual uint32 createRT(const Grid<float>& grid) = 0;
    virtual uint32 createRT(const Image& image) = 0;
    virtual uint32 createRT(const Point& size, const TextureFormat& format) = 0;
    // 4x multisampled; 0 (logged) when the format has no 4x MSAA here.
    virtual uint32 createMSRT(const Point& size, const TextureFormat& format) = 0;
    // ID 0 is ignored.
    virtual void release(uint32 id) = 0;

    virtual Point getSize(uint32 id) = 0;
    virtual TextureDesc getDesc(uint32 id) = 0;
    virtual TextureFormat getFormat(uint32 id) = 0;

    // Render targets only.
    virtual void clearRT(uint32 id, const ColorF& color) = 0;
    virtual void readRT(uint32 id, Grid<Float4>& out) = 0;
    virtual void readRT(uint32 id, Grid<Float2>& out) = 0;
    virtual void readRT(uint32 id, Grid<float>& out) = 0;
    virtual void readRT(uint32 id, Image& out) = 0;
    // Multisampled render targets only.
    virtual void resolveMSRT(uint32 id) = 0;
    // Dynamic textures only; false otherwise or when the texture is busy and wait is false.
    virtual bool fill(uint32 id, const void* pixels, uint32 stride, bool wait) = 0;
    virtual bool fill(uint32 id, const ColorF& color, bool wait) = 0;
    // pixels cover the whole texture with the given stride; only the clipped rect is uploaded.
    virtual bool fillRegion(uint32 id, const void* pixels, uint32 stride, const Rect& rect, bool wait) = 0;
    virtual bool fillRegion(uint32 id, const ColorF& color, const Rect& rect) = 0;
};

} // namespace hvn
