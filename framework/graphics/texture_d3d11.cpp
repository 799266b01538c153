/*
 * Creates GPU textures and routes operations to them by ID. The create functions build a texture
 * object of the fitting kind and pass it to add(), which turns a failed one into ID 0 and stores
 * the others in the table. Queries and shader views go through findOrNull() and always reach a
 * texture, while clears, reads, fills and resolves go through find() and are skipped for an
 * unknown ID. init() must come first, as it supplies the device, the MSAA table and the null
 * texture.
 */
#include "framework/graphics/texture_d3d11.hpp"

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/graphics/d3d11_device.hpp"
#include "framework/graphics/graphics_d3d11.hpp"

namespace hvn {

namespace {

// Builds size.x * size.y equal pixels. Each channel is clamped to 0..1 and rounded to the nearest
// byte: 0.25 gives 63.75 + 0.5 = 64.25, so 64. Both sides must be positive, because a negative one
// would become a huge count when cast to size_t.
Array<Color> FilledPixels(const Point& size, const ColorF& color) {
    const auto channel = [](double v) -> uint8 { return v >= 1.0 ? 255 : v <= 0.0 ? 0 : uint8(int32(v * 255 + 0.5)); };
    return Array<Color>(size_t(size.x) * size_t(size.y), Color(channel(color.r), channel(color.g), channel(color.b), channel(color.a)));
}

} // namespace

CTexture_D3D11::CTexture_D3D11() = default;

CTexture_D3D11::~CTexture_D3D11() {
    detail::LogDestroyed(U"CTexture_D3D11");
    m_textures.clear();
}

// Like the shader subsystem, this depends on the graphics subsystem having its device already.
void CTexture_D3D11::init() {
    auto* graphics = HalvernEngine::instance ? dynamic_cast<CGraphics_D3D11*>(HalvernEngine::instance->getGraphics()) : nullptr;
    if (!graphics || !graphics->getDevice()) throw EngineError(U"CTexture_D3D11::init(): no graphics device");
    init(graphics->getDevice()->getDevice(), graphics->getDevice()->getContext());
}

void CTexture_D3D11::init(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context) {
    detail::LogInitStarted(U"CTexture_D3D11");
    m_device = device;
    m_context = context;

    Logger.write(LogKind::Info, U"4x MSAA support:");
    // Starts at 1, so entry 0 keeps its initial false and supportsMSAA() rejects that format
    // value.
    for (uint32 i = 1; i < TextureFormat::Count; ++i) {
        const TextureFormat format(static_cast<TextureFormatValue>(i));
        uint32_t quality = 0;
        // A format qualifies only if the query succeeds and reports at least one quality level for
        // 4 samples. Without a device every format is marked unsupported.
        m_MSAAAvailable[i] = device && sys::d3d11::Succeeded(device->CheckMultisampleQualityLevels(
                                            sys::d3d11::Format(format.DXGIFormat()), 4, &quality)) && quality > 0;
        Logger.write(LogKind::Debug, FormatPlaceholders(m_MSAAAvailable[i] ? U"{} ✔" : U"{} ✘", StringView(format.name())));
    }

    const Color yellow(255, 255, 0, 255);
    // The full chain below the 16 x 16 base image: 8, 4, 2, 1.
    const Array<Image> mipmaps = {Image(8, yellow), Image(4, yellow), Image(2, yellow), Image(1, yellow)};
    auto nullTexture = std::make_unique<Texture_D3D11>(device, Image(16, yellow), mipmaps, TextureDesc::Mipped);
    if (!nullTexture->isInitialized()) throw EngineError(U"Null Texture initialization failed");
    m_textures.setNullData(std::move(nullTexture));
    detail::LogInitialized(U"CTexture_D3D11");
}

// Dereferences find(0) unchecked, so it may be called only after init() has installed the null
// texture.
Texture_D3D11& CTexture_D3D11::findOrNull(uint32 id) {
    if (Texture_D3D11* texture = find(id)) return *texture;
    return *find(0);
}

// infoFormat receives width as {0}, height as {1} and the format name as {2}. An uninitialised
// texture is destroyed on return and uses up no ID.
uint32 CTexture_D3D11::add(std::unique_ptr<Texture_D3D11> texture, const char32_t* infoFormat) {
    if (!texture->isInitialized()) return 0;
    // Only the table's debug line shows the info.
    String info;
    if (Logger.writes(LogKind::Debug)) {
        // Read from the finished texture, so the line shows the size and format it actually has.
        // This must precede the move below.
        const D3D11Texture2DDesc& desc = texture->getDesc();
        info = FormatPlaceholders(infoFormat, desc.size.x, desc.size.y, StringView(desc.format.name()));
    }
    return m_textures.add(std::move(texture), info);
}

uint32 CTexture_D3D11::create(const Image& image, TextureDesc desc) {
    if (image.isEmpty()) return 0;
    return add(std::make_unique<Texture_D3D11>(m_device, image, desc), U"(type: Normal, size:{0}x{1}, format: {2})");
}

uint32 CTexture_D3D11::createMipped(const Image& image, const Array<Image>& mipmaps, TextureDesc desc) {
    if (image.isEmpty()) return 0;
    return add(std::make_unique<Texture_D3D11>(m_device, image, mipmaps, desc), U"(type: Normal, size: {0}x{1}, format: {2})");
}

// Only R8G8B8A8_Unorm is filled with the colour, since FilledPixels() produces four bytes per
// pixel. Other formats are created without initial data and the colour is not used.
uint32 CTexture_D3D11::createDynamicFilled(const Point& size, const ColorF& color, const TextureFormat& format, TextureDesc desc) {
    if (format != TextureFormat::R8G8B8A8_Unorm) return createDynamic(size, nullptr, 0, format, desc);
    // Checked before the pixels are allocated, so a bad or oversized request costs no memory.
    if (size.x < 1 || size.y < 1 || size.x > Texture_D3D11::MaxSide || size.y > Texture_D3D11::MaxSide) return 0;
    const Array<Color> pixels = FilledPixels(size, color);
    // The stride is the tightly packed row: a width of 100 gives 400 bytes.
    return createDynamic(size, pixels.data(), uint32(size.x) * 4, format, desc);
}

// With null pixels, as createDynamicFilled() passes for other formats, the texture gets no initial
// content from here.
uint32 CTexture_D3D11::createDynamic(const Point& size, const void* pixels, uint32 stride, const TextureFormat& format, TextureDesc desc) {
    return add(std::make_unique<Texture_D3D11>(Texture_D3D11::Dynamic{}, m_device, size, pixels, stride, format, desc),
               U"(type: Dynamic, size: {0}x{1}, format: {2})");
}

namespace {
constexpr const char32_t* kRenderInfo = U"(type: Render, size: {0}x{1}, format: {2})";
}

// In the grid overloads the element type fixes the texture format: four, two or one 32-bit float
// channels. Grid and format must change together, or the data would be read with the wrong layout.
uint32 CTexture_D3D11::createRT(const Grid<Float4>& grid) {
    return add(std::make_unique<Texture_D3D11>(Texture_D3D11::Render{}, m_device, grid, TextureFormat::R32G32B32A32_Float,
                                               TextureDesc::Unmipped),
               kRenderInfo);
}

uint32 CTexture_D3D11::createRT(const Grid<Float2>& grid) {
    return add(std::make_unique<Texture_D3D11>(Texture_D3D11::Render{}, m_device, grid, TextureFormat::R32G32_Float, TextureDesc::Unmipped),
               kRenderInfo);
}

uint32 CTexture_D3D11::createRT(const Grid<float>& grid) {
    return add(std::make_unique<Texture_D3D11>(Texture_D3D11::Render{}, m_device, grid, TextureFormat::R32_Float, TextureDesc::Unmipped),
               kRenderInfo);
}

uint32 CTexture_D3D11::createRT(const Image& image) {
    return add(std::make_unique<Texture_D3D11>(Texture_D3D11::Render{}, m_device, image, TextureFormat::R8G8B8A8_Unorm, TextureDesc::Unmipped),
               kRenderInfo);
}

// The desc is derived from the format, so the two cannot disagree about sRGB.
uint32 CTexture_D3D11::createRT(const Point& size, const TextureFormat& format) {
    const TextureDesc desc = format.isSRGB() ? TextureDesc::UnmippedSRGB : TextureDesc::Unmipped;
    return add(std::make_unique<Texture_D3D11>(Texture_D3D11::Render{}, m_device, size, format, desc), kRenderInfo);
}

uint32 CTexture_D3D11::createMSRT(const Point& size, const TextureFormat& format) {
    // Answered from the table filled by init(), so an unsupported format is reported by name
    // without trying the device.
    if (!supportsMSAA(format)) {
        Logger.write(LogKind::Fail, FormatPlaceholders(U"TextureFormat {} does not support 4x MSAA on this hardware", StringView(format.name())));
        return 0;
    }
    const TextureDesc desc = format.isSRGB() ? TextureDesc::UnmippedSRGB : TextureDesc::Unmipped;
    return add(std::make_unique<Texture_D3D11>(Texture_D3D11::MSRender{}, m_device, size, format, desc),
               U"(type: MSRender, size: {0}x{1}, format: {2})");
}

// The range check comes first, so a format value outside the table answers false instead of
// reading past its end.
bool CTexture_D3D11::supportsMSAA(const TextureFormat& format) const {
    const uint32 index = static_cast<uint32>(format.value());
    return index < m_MSAAAvailable.size() && m_MSAAAvailable[index];
}

void CTexture_D3D11::release(uint32 id) {
    m_textures.erase(id);
}

// For an unknown ID these describe the null texture, so a size of 16 x 16 does not prove that the
// ID exists.
Point CTexture_D3D11::getSize(uint32 id) { return findOrNull(id).getDesc().size; }
TextureDesc CTexture_D3D11::getDesc(uint32 id) { return findOrNull(id).getDesc().desc; }
TextureFormat CTexture_D3D11::getFormat(uint32 id) { return findOrNull(id).getDesc().format; }

void CTexture_D3D11::clearRT(uint32 id, const ColorF& color) {
    if (Texture_D3D11* t = find(id)) t->clearRT(m_context, color);
}

// For an unknown ID this and the other readRT() overloads leave out untouched, and nothing tells
// the caller that no read took place.
void CTexture_D3D11::readRT(uint32 id, Grid<Float4>& out) {
    if (Texture_D3D11* t = find(id)) t->readRT(m_device, m_context, out);
}

void CTexture_D3D11::readRT(uint32 id, Grid<Float2>& out) {
    if (Texture_D3D11* t = find(id)) t->readRT(m_device, m_context, out);
}

void CTexture_D3D11::readRT(uint32 id, Grid<float>& out) {
    if (Texture_D3D11* t = find(id)) t->readRT(m_device, m_context, out);
}

void CTexture_D3D11::readRT(uint32 id, Image& out) {
    if (Texture_D3D11* t = find(id)) t->readRT(m_device, m_context, out);
}

void CTexture_D3D11::resolveMSRT(uint32 id) {
    if (Texture_D3D11* t = find(id)) t->resolveMS(m_context);
}

// False means either an unknown ID or a fill the texture object itself reported as failed; the
// caller cannot tell which.
bool CTexture_D3D11::fill(uint32 id, const void* pixels, uint32 stride, bool wait) {
    Texture_D3D11* t = find(id);
    return t && t->fill(m_context, pixels, stride, wait);
}

bool CTexture_D3D11::fill(uint32 id, const ColorF& color, bool wait) {
    Texture_D3D11* t = find(id);
    return t && t->fill(m_context, color, wait);
}

bool CTexture_D3D11::fillRegion(uint32 id, const void* pixels, uint32 stride, const Rect& rect, bool wait) {
    Texture_D3D11* t = find(id);
    return t && t->fillRegion(m_context, pixels, stride, rect, wait);
}

bool CTexture_D3D11::fillRegion(uint32 id, const ColorF& color, const Rect& rect) {
    Texture_D3D11* t = find(id);
    return t && t->fillRegion(m_context, color, rect);
}

// Returns null for an unknown ID and does not fall back to the null texture, so callers must check
// before binding it as a target.
std::shared_ptr<sys::d3d11::RenderTargetView> CTexture_D3D11::getRTV(uint32 id) {
    Texture_D3D11* t = find(id);
    return t ? t->getRTV() : nullptr;
}

// Falls back to the null texture, so drawing with an unknown ID shows yellow.
const std::shared_ptr<sys::d3d11::ShaderResourceView>* CTexture_D3D11::getSRV(uint32 id) {
    return findOrNull(id).getSRV();
}

} // namespace hvn
