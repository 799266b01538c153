/*
 * Creates a D3D11 texture and moves pixels between it and the CPU. Each public constructor first
 * delegates to one that fills m_desc, then checks its input and calls build, which makes the
 * objects and sets the kind last. CPU writes go through mapForWrite into the staging copy and are
 * then copied on the GPU to m_texture; read-back runs the other way through mapForRead and
 * CopyRows. Drawing to a multisampled target reaches m_texture only through resolveMS, so call
 * that before sampling or reading it.
 */
#include "framework/graphics/texture_object_d3d11.hpp"

#include <algorithm>
#include <cstring>

#include "framework/core/api/logger.hpp"
#include "framework/core/text/format_placeholders.hpp"

namespace hvn {

namespace d3d = sys::d3d11;

namespace {

constexpr const char32_t* kTexture2DFailed = U"❌ Texture_D3D11::Texture_D3D11() : Failed to create Texture2D. Error code: {:#X}";
constexpr const char32_t* kDynamicFailed =
    U"❌ Texture_D3D11::Texture_D3D11() : Failed to create Texture2D (D3D11_USAGE_DEFAULT). Error code: {:#X}";
constexpr const char32_t* kStagingFailed =
    U"❌ Texture_D3D11::Texture_D3D11() : Failed to create Texture2D (D3D11_USAGE_STAGING). Error code: {:#X}";
constexpr const char32_t* kRTVFailed = U"❌ Texture_D3D11::Texture_D3D11() : Failed to create RenderTargetView. Error code: {:#X}";
constexpr const char32_t* kSRVFailed = U"❌ Texture_D3D11::Texture_D3D11() : Failed to create ShaderResourceView. Error code: {:#X}";

// Logs the failure when result is one; the HRESULT is written signed, as the log has it.
bool Failed(d3d::Result result, const char32_t* message) {
    if (d3d::Succeeded(result)) return false;
    Logger.write(LogKind::Fail, FormatPlaceholders(message, int32(result)));
    return true;
}

// Clamps to 0..255 and rounds to nearest, since adding 0.5 precedes the truncating cast: 0.5 gives
// 127.5 + 0.5 = 128.
uint8 ToByte(double value) {
    if (value >= 1.0) return 255;
    if (value <= 0.0) return 0;
    return uint8(int32(value * 255 + 0.5));
}

Color ToFillColor(const ColorF& c) { return Color(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }

// Pixel bounds with right and bottom excluded, so right - left is the row length in pixels.
struct ClampedRegion {
    int32 left, top, right, bottom;
    bool empty() const { return left == right || top == bottom; }
};

// The far edges are summed in 64 bits, so x + w cannot overflow before clamping. On a texture 10
// wide, x = -5 and w = 20 give left 0 and right 10; x = -10 and w = 5 give 0 and 0, which counts
// as empty.
ClampedRegion Clamp(const Rect& rect, const Point& size) {
    const auto clamp = [](int64 v, int32 hi) { return int32(std::clamp<int64>(v, 0, hi)); };
    return {clamp(rect.x, size.x), clamp(rect.y, size.y), clamp(int64(rect.x) + rect.w, size.x), clamp(int64(rect.y) + rect.h, size.y)};
}

// Counts the base image as a level, so three mipmaps give mipLevels 4. Immutable usage demands
// pixel data at creation, which is why the constructor leaves before build when the image is
// empty.
D3D11Texture2DDesc ImmutableDesc(const Image& image, size_t mipCount, TextureDesc desc) {
    D3D11Texture2DDesc d;
    d.size = image.size();
    d.format = detail::IsSRGB(desc) ? TextureFormat::R8G8B8A8_Unorm_SRGB : TextureFormat::R8G8B8A8_Unorm;
    d.desc = desc;
    d.mipLevels = uint32(1 + mipCount);
    d.usage = d3d::Usage::Immutable;
    d.bindFlags = d3d::BindShaderResource;
    return d;
}

// With more than one sample the shader binding is left out, because build makes the shader view on
// a separate single-sample texture.
D3D11Texture2DDesc TargetDesc(const Point& size, const TextureFormat& format, TextureDesc desc, uint32 samples) {
    D3D11Texture2DDesc d;
    d.size = size;
    d.format = format;
    d.desc = desc;
    d.sampleCount = samples;
    d.bindFlags = samples == 1 ? (d3d::BindRenderTarget | d3d::BindShaderResource) : d3d::BindRenderTarget;
    return d;
}

// Capping comes before the narrowing to int32: a width of 2^32 + 16 would otherwise turn into 16
// and pass the check, whereas here it becomes 8193 and is refused.
Point GridSize(size_t width, size_t height) {
    // Larger than any texture side: the range check refuses it.
    const auto side = [](size_t v) { return int32(std::min<size_t>(v, size_t(Texture_D3D11::MaxSide) + 1)); };
    return {side(width), side(height)};
}

} // namespace

const char32_t* TextureTypeName(TextureType type) noexcept {
    switch (type) {
        case TextureType::Normal: return U"Normal";
        case TextureType::Dynamic: return U"Dynamic";
        case TextureType::Render: return U"Render";
        case TextureType::MSRender: return U"MSRender";
    }
    // Reached only by a value outside the four enumerators.
    return U"";
}

// The sides are cast to unsigned, so a negative one would become huge; the dynamic and render
// constructors check the range before build gets here.
d3d::Texture2DDesc D3D11Texture2DDesc::makeTEXTURE2D_DESC() const {
    d3d::Texture2DDesc d;
    d.width = uint32(size.x);
    d.height = uint32(size.y);
    d.mipLevels = mipLevels;
    d.arraySize = 1;
    d.format = d3d::Format(format.DXGIFormat());
    d.sampleCount = sampleCount;
    d.sampleQuality = sampleQuality;
    d.usage = usage;
    d.bindFlags = bindFlags;
    d.cpuAccessFlags = CPUAccessFlags;
    d.miscFlags = miscFlags;
    return d;
}

// Target of the other constructors' delegation. It leaves m_initialized false and the kind Normal,
// so getDesc works even on a texture whose creation was skipped or failed.
Texture_D3D11::Texture_D3D11(const D3D11Texture2DDesc& desc) : m_desc(desc) {}

Texture_D3D11::Texture_D3D11(d3d::Device* device, const Image& image, const Array<Image>& mipmaps, TextureDesc desc)
    : Texture_D3D11(ImmutableDesc(image, mipmaps.size(), desc)) {
    if (image.isEmpty()) return;
    std::vector<d3d::SubresourceData> initial;
    // D3D11 reads one entry per mip level, largest first. The entries only point at the callers'
    // pixels, which must stay alive until build returns.
    initial.push_back({image.data(), image.stride()});
    // Each level halves the one before, rounded down and never below 1: a 256 x 64 image needs 128
    // x 32 in mipmaps[0], and a 4 x 1 image needs 2 x 1, then 1 x 1.
    for (size_t i = 0; i < mipmaps.size(); ++i) {
        // A level of another size would be read past its pixels.
        const Point expected(std::max(1, image.width() >> (i + 1)), std::max(1, image.height() >> (i + 1)));
        if (mipmaps[i].size() != expected || mipmaps[i].isEmpty()) {
            // Logged like a creation error although the device was never asked; the texture stays
            // uninitialised.
            Failed(d3d::kInvalidArg, kTexture2DFailed);
            return;
        }
        initial.push_back({mipmaps[i].data(), mipmaps[i].stride()});
    }
    build(device, TextureType::Normal, initial.data());
}

Texture_D3D11::Texture_D3D11(d3d::Device* device, const Image& image, TextureDesc desc)
    : Texture_D3D11(device, image, Array<Image>(), desc) {}

Texture_D3D11::Texture_D3D11(Dynamic, d3d::Device* device, const Point& size, const void* pixels, uint32 stride,
                             const TextureFormat& format, TextureDesc desc)
    : Texture_D3D11(TargetDesc(size, format, desc, 1)) {
    // Replaces the flags from TargetDesc, which include the render target binding for one sample;
    // this kind is only sampled and copied to.
    m_desc.bindFlags = d3d::BindShaderResource;
    if (!SideInRange(size.x) || !SideInRange(size.y)) return;
    const d3d::SubresourceData initial{pixels, stride};
    // Null pixels are allowed and create both textures without initial contents.
    build(device, TextureType::Dynamic, pixels ? &initial : nullptr);
}

Texture_D3D11::Texture_D3D11(MSRender, d3d::Device* device, const Point& size, const TextureFormat& format, TextureDesc desc)
    : Texture_D3D11(TargetDesc(size, format, desc, 4)) {
    if (!SideInRange(size.x) || !SideInRange(size.y)) return;
    // No initial data here: D3D11 does not accept any for a multisampled texture.
    build(device, TextureType::MSRender, nullptr);
}

Texture_D3D11::Texture_D3D11(Render, d3d::Device* device, const Point& size, const TextureFormat& format, TextureDesc desc)
    : Texture_D3D11(TargetDesc(size, format, desc, 1)) {
    if (!SideInRange(size.x) || !SideInRange(size.y)) return;
    build(device, TextureType::Render, nullptr);
}

Texture_D3D11::Texture_D3D11(Render, d3d::Device* device, const Grid<float>& grid, const TextureFormat& format, TextureDesc desc)
    : Texture_D3D11(TargetDesc(GridSize(grid.width(), grid.height()), format, desc, 1)) {
    // Tests the capped size in m_desc, not the grid's own. Passing it also keeps the pitch below
    // small: at most 8192 * 4 = 32768 bytes for floats.
    if (!SideInRange(m_desc.size.x) || !SideInRange(m_desc.size.y)) return;
    const d3d::SubresourceData initial{grid.data(), uint32(grid.width() * sizeof(float))};
    build(device, TextureType::Render, &initial);
}

Texture_D3D11::Texture_D3D11(Render, d3d::Device* device, const Grid<Float2>& grid, const TextureFormat& format, TextureDesc desc)
    : Texture_D3D11(TargetDesc(GridSize(grid.width(), grid.height()), format, desc, 1)) {
    if (!SideInRange(m_desc.size.x) || !SideInRange(m_desc.size.y)) return;
    const d3d::SubresourceData initial{grid.data(), uint32(grid.width() * sizeof(Float2))};
    build(device, TextureType::Render, &initial);
}

Texture_D3D11::Texture_D3D11(Render, d3d::Device* device, const Grid<Float4>& grid, const TextureFormat& format, TextureDesc desc)
    : Texture_D3D11(TargetDesc(GridSize(grid.width(), grid.height()), format, desc, 1)) {
    if (!SideInRange(m_desc.size.x) || !SideInRange(m_desc.size.y)) return;
    const d3d::SubresourceData initial{grid.data(), uint32(grid.width() * sizeof(Float4))};
    build(device, TextureType::Render, &initial);
}

Texture_D3D11::Texture_D3D11(Render, d3d::Device* device, const Image& image, const TextureFormat& format, TextureDesc desc)
    : Texture_D3D11(TargetDesc(image.size(), format, desc, 1)) {
    if (!SideInRange(image.width()) || !SideInRange(image.height()) || image.isEmpty()) return;
    const d3d::SubresourceData initial{image.data(), image.stride()};
    build(device, TextureType::Render, &initial);
}

// Every failing step returns at once and keeps the objects made so far, but m_type is still Normal
// and m_initialized false. Fills, clears, resolves and read-back test the kind, so they all refuse
// a half-built texture. A null device ends the same way, without a log entry.
void Texture_D3D11::build(d3d::Device* device, TextureType type, const d3d::SubresourceData* initial) {
    if (!device) return;
    const d3d::Texture2DDesc desc = m_desc.makeTEXTURE2D_DESC();
    // The drawing surface gets its own member, because m_texture is reserved for the single-sample
    // resolve target made further down.
    if (type == TextureType::MSRender) {
        if (Failed(device->CreateTexture2D(desc, nullptr, &m_multiSampledTexture), kTexture2DFailed)) return;
    } else {
        const char32_t* message = type == TextureType::Dynamic ? kDynamicFailed : kTexture2DFailed;
        if (Failed(device->CreateTexture2D(desc, initial, &m_texture), message)) return;
    }
    // The staging copy keeps the size and format, as CopyResource requires, and has no bind flags,
    // as staging usage demands. It starts with the same pixels as m_texture; a region fill that
    // copies the whole texture back relies on the two matching outside the region.
    if (type == TextureType::Dynamic) {
        d3d::Texture2DDesc staging = desc;
        staging.usage = d3d::Usage::Staging;
        staging.bindFlags = 0;
        staging.cpuAccessFlags = d3d::CpuAccessWrite;
        if (Failed(device->CreateTexture2D(staging, initial, &m_stagingTexture), kStagingFailed)) return;
    }
    if (type == TextureType::Render) {
        if (Failed(device->CreateRenderTargetView(m_texture, &m_renderTargetView), kRTVFailed)) return;
    } else if (type == TextureType::MSRender) {
        if (Failed(device->CreateRenderTargetView(m_multiSampledTexture, &m_renderTargetView), kRTVFailed)) return;
        // Resolving needs a single-sample destination of the same size, so the description is
        // reused with the sample settings reset and shader binding only.
        d3d::Texture2DDesc resolved = desc;
        resolved.mipLevels = 1;
        resolved.sampleCount = 1;
        resolved.sampleQuality = 0;
        resolved.usage = d3d::Usage::Default;
        resolved.bindFlags = d3d::BindShaderResource;
        resolved.cpuAccessFlags = 0;
        if (Failed(device->CreateTexture2D(resolved, nullptr, &m_texture), kTexture2DFailed)) return;
    }
    // Made on m_texture for every kind, so shaders see a multisampled target as it was last
    // resolved.
    if (Failed(device->CreateShaderResourceView(m_texture, &m_shaderResourceView), kSRVFailed)) return;
    // Set last, since the kind is what opens the other methods.
    m_type = type;
    m_initialized = true;
}

// A non-null result means the staging copy is mapped and the caller must unmap it before any copy.
// Without wait, Map fails instead of blocking while the GPU still uses the staging copy; the fill
// then returns false and the texture keeps its pixels.
void* Texture_D3D11::mapForWrite(d3d::DeviceContext* context, bool wait, uint32& rowPitch) {
    if (m_type != TextureType::Dynamic || !context) return nullptr;
    d3d::MappedSubresource mapped;
    if (d3d::Failed(context->Map(m_stagingTexture, 0, d3d::MapType::Write, wait ? 0u : uint32(d3d::MapFlagDoNotWait), &mapped)) || !mapped.data)
        return nullptr;
    // A larger pitch is normal row padding: 100 pixels of 4 bytes need 400, and the driver may
    // give 512. A smaller one would let row writes run past the mapping.
    if (mapped.rowPitch < m_desc.rowPitch()) {
        context->Unmap(m_stagingTexture, 0);
        return nullptr;
    }
    rowPitch = mapped.rowPitch;
    return mapped.data;
}

bool Texture_D3D11::fill(d3d::DeviceContext* context, const ColorF& color, bool wait) {
    uint32 pitch = 0;
    auto* dst = static_cast<uint8*>(mapForWrite(context, wait, pitch));
    if (!dst) return false;
    if (m_desc.format.pixelSize() == 4 && m_desc.format.num_channels() == 4) {
        const Color c = ToFillColor(color);
        // Rows start pitch bytes apart, not width * 4, so each is filled separately and the
        // padding is left alone.
        for (int32 y = 0; y < m_desc.size.y; ++y) std::fill_n(reinterpret_cast<Color*>(dst + size_t(y) * pitch), m_desc.size.x, c);
    }
    // Unmap comes first because D3D11 cannot copy from a resource that is still mapped.
    context->Unmap(m_stagingTexture, 0);
    context->CopyResource(m_texture, m_stagingTexture);
    return true;
}

bool Texture_D3D11::fill(d3d::DeviceContext* context, const void* pixels, uint32 stride, bool wait) {
    if (!pixels) return false;
    uint32 pitch = 0;
    auto* dst = static_cast<uint8*>(mapForWrite(context, wait, pitch));
    if (!dst) return false;
    if (m_desc.format.pixelSize() == 4 && m_desc.format.num_channels() == 4) {
        const auto* src = static_cast<const uint8*>(pixels);
        // Equal strides allow one block copy, padding included, so pixels must hold stride *
        // height bytes. Otherwise the smaller stride limits each row: 400 against a pitch of 512
        // copies 400 bytes and steps each side by its own stride.
        if (stride == pitch) {
            std::memcpy(dst, src, size_t(pitch) * m_desc.size.y);
        } else {
            for (int32 y = 0; y < m_desc.size.y; ++y) std::memcpy(dst + size_t(y) * pitch, src + size_t(y) * stride, std::min(stride, pitch));
        }
    }
    context->Unmap(m_stagingTexture, 0);
    context->CopyResource(m_texture, m_stagingTexture);
    return true;
}

// Always waits for the GPU, then copies the whole staging texture, even when the clamped region is
// empty.
bool Texture_D3D11::fillRegion(d3d::DeviceContext* context, const ColorF& color, const Rect& rect) {
    uint32 pitch = 0;
    auto* dst = static_cast<uint8*>(mapForWrite(context, true, pitch));
    if (!dst) return false;
    const ClampedRegion r = Clamp(rect, m_desc.size);
    if (!r.empty() && m_desc.format.pixelSize() == 4 && m_desc.format.num_channels() == 4) {
        const Color c = ToFillColor(color);
        for (int32 y = r.top; y < r.bottom; ++y) std::fill_n(reinterpret_cast<Color*>(dst + size_t(y) * pitch) + r.left, r.right - r.left, c);
    }
    context->Unmap(m_stagingTexture, 0);
    context->CopyResource(m_texture, m_stagingTexture);
    return true;
}

// pixels is laid out like the whole texture, not like the region: a rect at (8, 2) with stride 400
// starts reading at byte 2 * 400 + 4 * 8 = 832. Clamping therefore needs no correction of the
// source pointer.
bool Texture_D3D11::fillRegion(d3d::DeviceContext* context, const void* pixels, uint32 stride, const Rect& rect, bool wait) {
    if (!pixels) return false;
    uint32 pitch = 0;
    auto* dst = static_cast<uint8*>(mapForWrite(context, wait, pitch));
    if (!dst) return false;
    const ClampedRegion r = Clamp(rect, m_desc.size);
    if (!r.empty() && m_desc.format.pixelSize() == 4 && m_desc.format.num_channels() == 4) {
        const auto* src = static_cast<const uint8*>(pixels);
        for (int32 y = r.top; y < r.bottom; ++y)
            std::memcpy(dst + size_t(y) * pitch + 4 * size_t(r.left), src + size_t(y) * stride + 4 * size_t(r.left), 4 * size_t(r.right - r.left));
    }
    context->Unmap(m_stagingTexture, 0);
    // With nothing inside the texture the call still succeeds, and no copy is issued.
    if (r.empty()) return true;
    // The box excludes right and bottom, as ClampedRegion does, and lands at the same position in
    // m_texture.
    const d3d::Rect box{r.left, r.top, r.right, r.bottom};
    context->CopySubresourceRegion(m_texture, 0, uint32(r.left), uint32(r.top), m_stagingTexture, 0, &box);
    return true;
}

void Texture_D3D11::clearRT(d3d::DeviceContext* context, const ColorF& color) {
    if ((m_type != TextureType::Render && m_type != TextureType::MSRender) || !context) return;
    // An sRGB target encodes the values it is given, so the colour is adjusted beforehand; the
    // constant is 1 / 2.2.
    const ColorF c = m_desc.isSRGB() ? color.gamma(0.45454545454545453) : color;
    const float rgba[4] = {float(c.r), float(c.g), float(c.b), float(c.a)};
    context->ClearRenderTargetView(m_renderTargetView, rgba);
}

// Overwrites m_texture with the averaged samples; call it after drawing and before sampling or
// readRT.
void Texture_D3D11::resolveMS(d3d::DeviceContext* context) {
    if (m_type != TextureType::MSRender || !context) return;
    context->ResolveSubresource(m_texture, m_multiSampledTexture);
}

// Callers must have checked device and context. On null, m_stagingTexture tells them which step
// failed: unset means the copy could not be created, set means mapping failed. It is kept for
// later reads.
const uint8* Texture_D3D11::mapForRead(d3d::Device* device, d3d::DeviceContext* context, uint32& rowPitch) {
    if (!m_stagingTexture) {
        d3d::Texture2DDesc desc;
        desc.width = uint32(m_desc.size.x);
        desc.height = uint32(m_desc.size.y);
        desc.format = d3d::Format(m_desc.format.DXGIFormat());
        desc.usage = d3d::Usage::Staging;
        desc.cpuAccessFlags = d3d::CpuAccessRead;
        if (d3d::Failed(device->CreateTexture2D(desc, nullptr, &m_stagingTexture))) return nullptr;
    }
    context->CopyResource(m_stagingTexture, m_texture);
    d3d::MappedSubresource mapped;
    // Without the do-not-wait flag this blocks until the GPU has finished the copy above, so each
    // read-back can stall.
    if (d3d::Failed(context->Map(m_stagingTexture, 0, d3d::MapType::Read, 0, &mapped))) return nullptr;
    if (!mapped.data) {
        context->Unmap(m_stagingTexture, 0);
        return nullptr;
    }
    rowPitch = mapped.rowPitch;
    return static_cast<const uint8*>(mapped.data);
}

namespace {

// Rows of width x elementSize bytes from a mapping of the given pitch.
void CopyRows(uint8* dst, const uint8* src, uint32 pitch, size_t rowBytes, size_t rows) {
    // Unpadded rows go in one block. Otherwise padding is dropped: with 400-byte rows and a pitch
    // of 512, row 1 moves from src + 512 to dst + 400.
    if (pitch == rowBytes) {
        std::memcpy(dst, src, rowBytes * rows);
        return;
    }
    for (size_t y = 0; y < rows; ++y) std::memcpy(dst + y * rowBytes, src + y * pitch, rowBytes);
}

} // namespace

template <class Element>
void Texture_D3D11::readInto(d3d::Device* device, d3d::DeviceContext* context, Grid<Element>& out, TextureFormatValue accepted,
                             const char32_t* message) {
    if ((m_type != TextureType::Render && m_type != TextureType::MSRender) || !device || !context) return;
    // The match must be exact, because the row length is computed from Element and not from the
    // format. On a mismatch the grid is left as it was.
    if (m_desc.format.value() != accepted) {
        Logger.write(LogKind::Fail, message);
        return;
    }
    uint32 pitch = 0;
    const uint8* src = mapForRead(device, context, pitch);
    if (!m_stagingTexture) return;  // no staging copy: nothing read, the destination untouched
    // Resized before src is tested, so a failed mapping still leaves the grid at the texture's
    // size, but without its pixels.
    out.resize(size_t(m_desc.size.x), size_t(m_desc.size.y));
    if (!src) return;
    CopyRows(reinterpret_cast<uint8*>(out.data()), src, pitch, out.width() * sizeof(Element), out.height());
    // The staging copy is reused, and the next read cannot copy into it while it is mapped.
    context->Unmap(m_stagingTexture, 0);
}

void Texture_D3D11::readRT(d3d::Device* device, d3d::DeviceContext* context, Grid<float>& out) {
    readInto(device, context, out, TextureFormatValue::R32_Float, U"Texture_D3D11::readRT(): Grid<float> is not supported in this format");
}

void Texture_D3D11::readRT(d3d::Device* device, d3d::DeviceContext* context, Grid<Float2>& out) {
    readInto(device, context, out, TextureFormatValue::R32G32_Float, U"Texture_D3D11::readRT(): Grid<Float2> is not supported in this format");
}

void Texture_D3D11::readRT(d3d::Device* device, d3d::DeviceContext* context, Grid<Float4>& out) {
    readInto(device, context, out, TextureFormatValue::R32G32B32A32_Float,
             U"Texture_D3D11::readRT(): Grid<Float4> is not supported in this format");
}

void Texture_D3D11::readRT(d3d::Device* device, d3d::DeviceContext* context, Image& out) {
    if ((m_type != TextureType::Render && m_type != TextureType::MSRender) || !device || !context) return;
    const TextureFormatValue format = m_desc.format.value();
    // Both formats hold four one-byte channels, hence the 4 bytes per pixel below; sRGB values
    // arrive still encoded.
    if (format != TextureFormatValue::R8G8B8A8_Unorm && format != TextureFormatValue::R8G8B8A8_Unorm_SRGB) {
        Logger.write(LogKind::Fail, U"Texture_D3D11::readRT(): Image is not supported in this format");
        return;
    }
    uint32 pitch = 0;
    const uint8* src = mapForRead(device, context, pitch);
    if (!m_stagingTexture) return;
    out.resize(size_t(m_desc.size.x), size_t(m_desc.size.y));
    if (!src) return;
    CopyRows(out.dataAsUint8(), src, pitch, size_t(out.width()) * 4, size_t(out.height()));
    context->Unmap(m_stagingTexture, 0);
}

} // namespace hvn
