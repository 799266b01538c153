/*
 * Defines the plain values through which callers describe resources, pipeline states and draws,
 * and the codes that calls return. Description structs carry defaults, so a caller sets just the
 * fields that differ. They own no memory: pointers in them are borrowed. Since the numbers follow
 * Direct3D, changing an enumerator's value breaks packed words even where the code still compiles.
 */
#pragma once
// Value types of the Direct3D-11-shaped layer: result codes, formats, resource and state
// descriptions. Enumerations keep Direct3D's numbering, so packed values made for Direct3D (the
// renderer's blend, rasterizer and sampler words) map one to one.
#include <cstddef>
#include <cstdint>

namespace hvn::sys::d3d11 {

// Result of a call: negative is failure (HRESULT-style).
using Result = int32_t;
inline constexpr Result kOk = 0;
// Positive, so it counts as success; testing a result against kOk alone would treat it as an
// error.
inline constexpr Result kFalse = 1;
// Success, nothing shown: the window is gone (DXGI_STATUS_OCCLUDED).
inline constexpr Result kOccluded = static_cast<Result>(0x087A0001u);
// The codes from here on have the top bit set, so the cast to int32_t makes them negative.
// kOccluded starts with 0x08 and stays positive, so Succeeded accepts it.
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kInvalidArg = static_cast<Result>(0x80070057u);
inline constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kDeviceRemoved = static_cast<Result>(0x887A0005u);
inline constexpr Result kDeviceReset = static_cast<Result>(0x887A0007u);
inline constexpr Result kWasStillDrawing = static_cast<Result>(0x887A000Au);

inline constexpr bool Failed(Result r) { return r < 0; }
inline constexpr bool Succeeded(Result r) { return r >= 0; }

// Pixel formats (DXGI numbering). Only the ones the layer can store are listed.
enum class Format : uint32_t {
    // A format added here also needs a row in the table behind FindFormat, or FormatSize returns 0
    // for it.
    Unknown = 0,
    R32G32B32A32_Float = 2,
    R32G32B32_Float = 6,
    R16G16B16A16_Float = 10,
    R32G32_Float = 16,
    R10G10B10A2_UNorm = 24,
    R11G11B10_UFloat = 26,
    R8G8B8A8_UNorm = 28,
    R8G8B8A8_UNorm_SRGB = 29,
    R16G16_Float = 34,
    R16_UInt = 57,
    R32_Float = 41,
    R32_UInt = 42,
    R8_UNorm = 61,
    B8G8R8A8_UNorm = 87,
};

// Bytes per pixel (or per vertex element) of a format; 0 for Unknown and unlisted values.
uint32_t FormatSize(Format format);

enum class Usage : uint32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

// Single bits to be combined in bindFlags. The enum is unscoped so that they can be or-ed without
// casts: BindShaderResource | BindRenderTarget is 0x28.
enum BindFlag : uint32_t {
    BindVertexBuffer = 0x1,
    BindIndexBuffer = 0x2,
    BindConstantBuffer = 0x4,
    BindShaderResource = 0x8,
    BindRenderTarget = 0x20,
};

enum CpuAccessFlag : uint32_t { CpuAccessWrite = 0x10000, CpuAccessRead = 0x20000 };

// Compare these by equality, not as bits: ReadWrite happens to be Read | Write, but
// WriteNoOverwrite (5) also contains the bit of Read.
enum class MapType : uint32_t { Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4, WriteNoOverwrite = 5 };

enum MapFlag : uint32_t { MapFlagDoNotWait = 0x100000 };

struct MappedSubresource {
    void* data = nullptr;
    // Bytes from one row to the next. Step by this and not by width times pixel size, since rows
    // may be padded.
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

struct SubresourceData {
    // Borrowed from the caller, who keeps ownership of the bytes.
    const void* sysMem = nullptr;
    // Bytes between the starts of source rows; a tightly packed R8G8B8A8_UNorm image 100 pixels
    // wide has 400.
    uint32_t sysMemPitch = 0;
};

struct Texture2DDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1;  // 0: the full chain down to 1x1
    uint32_t arraySize = 1;  // only 1 is supported
    Format format = Format::R8G8B8A8_UNorm;
    uint32_t sampleCount = 1;  // 1 or 4 (or any count the driver takes)
    uint32_t sampleQuality = 0;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
};

struct BufferDesc {
    uint32_t byteWidth = 0;
    Usage usage = Usage::Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
    uint32_t miscFlags = 0;
    uint32_t structureByteStride = 0;
};

// The values 12 and 13 are skipped in Direct3D's numbering too, so a table indexed by these needs
// 20 entries with holes.
enum class Blend : uint8_t {
    Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6,
    DestAlpha = 7, InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11,
    BlendFactor = 14, InvBlendFactor = 15, Src1Color = 16, InvSrc1Color = 17, Src1Alpha = 18,
    InvSrc1Alpha = 19,
};
enum class BlendOp : uint8_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };

// One bit per channel: red and green together are 3, and ColorWriteAll is the or of all four.
enum ColorWriteFlag : uint8_t { ColorWriteRed = 1, ColorWriteGreen = 2, ColorWriteBlue = 4, ColorWriteAlpha = 8, ColorWriteAll = 15 };

// The defaults compute source * 1 + destination * 0, which is a plain overwrite, so turning
// blendEnable on alone changes nothing visible.
struct RenderTargetBlendDesc {
    bool blendEnable = false;
    Blend srcBlend = Blend::One;
    Blend destBlend = Blend::Zero;
    BlendOp blendOp = BlendOp::Add;
    Blend srcBlendAlpha = Blend::One;
    Blend destBlendAlpha = Blend::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    uint8_t renderTargetWriteMask = ColorWriteAll;
};

struct BlendDesc {
    bool alphaToCoverageEnable = false;
    bool independentBlendEnable = false;  // only target 0 is used
    RenderTargetBlendDesc renderTarget[8];
};

enum class FillMode : uint8_t { Wireframe = 2, Solid = 3 };
enum class CullMode : uint8_t { None = 1, Front = 2, Back = 3 };

struct RasterizerDesc {
    FillMode fillMode = FillMode::Solid;
    CullMode cullMode = CullMode::Back;
    // False means that clockwise triangles are front faces; together with CullMode::Back,
    // counter-clockwise ones are dropped by default.
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;  // FIXME: core GL has no smoothed lines; ignored
};

// The values are built from bits: 0x01 is linear between mips, 0x04 linear magnification and 0x10
// linear minification. MinMagMipLinear is therefore 0x15, and Anisotropic adds 0x40 to that.
enum class Filter : uint32_t {
    MinMagMipPoint = 0x00, MinMagPointMipLinear = 0x01, MinPointMagLinearMipPoint = 0x04,
    MinPointMagMipLinear = 0x05, MinLinearMagMipPoint = 0x10, MinLinearMagPointMipLinear = 0x11,
    MinMagLinearMipPoint = 0x14, MinMagMipLinear = 0x15, Anisotropic = 0x55,
};
enum class TextureAddressMode : uint8_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class ComparisonFunc : uint8_t { Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8 };

struct SamplerDesc {
    Filter filter = Filter::MinMagMipLinear;
    TextureAddressMode addressU = TextureAddressMode::Clamp;
    TextureAddressMode addressV = TextureAddressMode::Clamp;
    TextureAddressMode addressW = TextureAddressMode::Clamp;
    float mipLODBias = 0.0f;
    // Matters for Filter::Anisotropic; 1 means no anisotropy.
    uint32_t maxAnisotropy = 1;
    ComparisonFunc comparisonFunc = ComparisonFunc::Never;
    // Read where an address mode is Border.
    float borderColor[4] = {0, 0, 0, 0};
    // The two limits are the lowest and highest finite floats, so by default the level of detail
    // is not clamped.
    float minLOD = -3.402823466e38f;
    float maxLOD = 3.402823466e38f;
};

enum class DepthWriteMask : uint8_t { Zero = 0, All = 1 };
enum class StencilOp : uint8_t { Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8 };

struct DepthStencilOpDesc {
    StencilOp stencilFailOp = StencilOp::Keep;
    StencilOp stencilDepthFailOp = StencilOp::Keep;
    StencilOp stencilPassOp = StencilOp::Keep;
    // With Always and three Keep operations, the default face passes each test and leaves the
    // stencil value alone.
    ComparisonFunc stencilFunc = ComparisonFunc::Always;
};

struct DepthStencilDesc {
    bool depthEnable = true;
    DepthWriteMask depthWriteMask = DepthWriteMask::All;
    // Strictly less: a second draw at exactly the same depth fails the test.
    ComparisonFunc depthFunc = ComparisonFunc::Less;
    bool stencilEnable = false;  // FIXME: targets carry no depth/stencil buffer yet
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    DepthStencilOpDesc frontFace;
    DepthStencilOpDesc backFace;
};

enum class InputClassification : uint8_t { PerVertexData = 0, PerInstanceData = 1 };

struct InputElementDesc {
    // A borrowed C string, so it must stay valid for as long as the description is read.
    const char* semanticName = "";
    uint32_t semanticIndex = 0;
    Format format = Format::Unknown;
    uint32_t inputSlot = 0;
    // Counted in bytes from the start of the vertex: after an R32G32B32_Float at 0, a tightly
    // packed next element sits at 12.
    uint32_t alignedByteOffset = 0;
    InputClassification inputSlotClass = InputClassification::PerVertexData;
    // For per-instance data, the number of instances drawn before the element advances; per-vertex
    // data leaves it 0.
    uint32_t instanceDataStepRate = 0;
};

enum class PrimitiveTopology : uint8_t { Undefined = 0, PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5 };

struct Viewport {
    // Depth defaults to the full 0 to 1 range, but width and height start at 0 and have to be set.
    float topLeftX = 0, topLeftY = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

// Subresource of a 2D texture: its mip level (arrays have one slice).
inline constexpr uint32_t Subresource(uint32_t mipLevel) { return mipLevel; }

// Pixel rectangle, right and bottom exclusive, y down.
struct Rect {
    // Width is right - left, so left 10 and right 110 cover 100 pixels, columns 10 to 109. The
    // default is empty.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Slot counts, so valid indices run from 0 to one less: 0 to 15 here, and 0 to 13 for constant
// buffers.
inline constexpr uint32_t kPSResourceSlots = 16;
inline constexpr uint32_t kSamplerSlots = 16;
inline constexpr uint32_t kConstantBufferSlots = 14;
inline constexpr uint32_t kVertexBufferSlots = 16;

} // namespace hvn::sys::d3d11
