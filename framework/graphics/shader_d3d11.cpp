/*
 * Creates, stores and binds vertex and pixel shaders, with one ID table per stage. File loading
 * looks at the first bytes to choose between ready bytecode and HLSL source, compiles the latter,
 * and passes the result to create(), which makes the device object and issues the ID. Failures
 * come back as ID 0, which binds as no shader. init() must run first, because it supplies the
 * device and context and fills both null records.
 */
#include "framework/graphics/shader_d3d11.hpp"

#include <cstring>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/io/binary_reader.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/graphics/d3d11_device.hpp"
#include "framework/graphics/graphics_d3d11.hpp"
#include "sys/d3d11/shader_blob.hpp"
#include "sys/d3dcompiler/compiler.hpp"

namespace hvn {

namespace {

// The name serves twice: as part of the function name in log lines and as the HLSL entry point
// handed to the compiler.
const char32_t* StageName(ShaderStage stage) {
    return stage == ShaderStage::Vertex ? U"VS" : U"PS";
}

// The four first bytes without moving the reader: false when the file is empty or shorter.
bool LookaheadFourCC(const BinaryReader& reader, char (&fourcc)[4]) {
    return reader.isOpen() && reader.size() != 0 && reader.supportsLookahead() && reader.lookahead(fourcc, 4) == 4;
}

} // namespace

CShader_D3D11::CShader_D3D11() = default;

CShader_D3D11::~CShader_D3D11() {
    detail::LogDestroyed(U"CShader_D3D11");
    for (const PixelShader& ps : m_enginePSs) releasePS(ps.id());
    m_enginePSs.clear();
    m_pixelShaders.clear();
    m_vertexShaders.clear();
}

// The graphics subsystem must already have its device when this runs. Both pointers are kept raw
// and are not released here.
void CShader_D3D11::init() {
    auto* graphics = HalvernEngine::instance ? dynamic_cast<CGraphics_D3D11*>(HalvernEngine::instance->getGraphics()) : nullptr;
    if (!graphics || !graphics->getDevice()) throw EngineError(U"CShader_D3D11::init(): no graphics device");
    init(graphics->getDevice()->getDevice(), graphics->getDevice()->getContext());
}

void CShader_D3D11::init(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context) {
    detail::LogInitStarted(U"CShader_D3D11");
    m_device = device;
    m_context = context;
    // The compiler is linked in (sys/d3dcompiler), so it is there whenever the program runs.
    Logger.write(LogKind::Info, U"HLSL compiler is available");

    // The null records count as initialised but hold no device object and no bytecode. Looking up
    // ID 0 therefore leads setVS() and setPS() to a null shader, and the binary getters to an
    // empty span.
    auto nullVS = std::make_unique<Shader_D3D11>();
    nullVS->initialized = true;
    m_vertexShaders.setNullData(std::move(nullVS));
    auto nullPS = std::make_unique<Shader_D3D11>();
    nullPS->initialized = true;
    m_pixelShaders.setNullData(std::move(nullPS));

    // The push order must match EnginePSCopy (0) and EnginePSGaussianBlur9 (1), since
    // getEnginePS() indexes this array directly. The shaders are created through this object and
    // wrapped by ID; the path constructor of PixelShader would look the subsystem up through
    // HalvernEngine::instance instead.
    m_enginePSs.push_back(PixelShader(createPSFromFile(U"/engine/shader/copy.ps", {})));
    m_enginePSs.push_back(PixelShader(createPSFromFile(U"/engine/shader/gaussian_blur_9.ps", {{U"PSConstants2D", 0}})));
    for (const PixelShader& ps : m_enginePSs) {
        // A failed load returned ID 0, which makes the handle empty. Checking here stops startup
        // instead of leaving later drawing without a shader.
        if (ps.isEmpty()) throw EngineError(U"CShader_D3D11::m_enginePSs initialization failed");
    }
    detail::LogInitialized(U"CShader_D3D11");
}

// Takes over the bytecode and keeps it in the record, because getBinaryVS() and getBinaryPS() hand
// it out later. If the device refuses it, the record is destroyed on return and the table is left
// untouched.
uint32 CShader_D3D11::create(ShaderStage stage, Array<Byte>&& bytecode) {
    if (!m_device) return 0;
    auto record = std::make_unique<Shader_D3D11>();
    record->bytecode = std::move(bytecode);
    sys::d3d11::Result result;
    if (stage == ShaderStage::Vertex)
        result = m_device->CreateVertexShader(record->bytecode.data(), record->bytecode.size(), &record->vertexShader);
    else
        result = m_device->CreatePixelShader(record->bytecode.data(), record->bytecode.size(), &record->pixelShader);
    record->initialized = sys::d3d11::Succeeded(result);
    if (!record->initialized) return 0;
    // Each stage has its own table, so an ID means something only together with its stage: a pixel
    // shader ID must not be passed to setVS() or releaseVS().
    AssetIDTable<Shader_D3D11>& table = stage == ShaderStage::Vertex ? m_vertexShaders : m_pixelShaders;
    return table.add(std::move(record), String());
}

uint32 CShader_D3D11::createVS(Array<Byte>&& bytecode) {
    return create(ShaderStage::Vertex, std::move(bytecode));
}

uint32 CShader_D3D11::createPS(Array<Byte>&& bytecode) {
    return create(ShaderStage::Pixel, std::move(bytecode));
}

// Opens the file, identifies its content, reads it whole, then creates the shader from the bytes
// or from their compiled form.
uint32 CShader_D3D11::createFromFile(ShaderStage stage, FilePathView path) {
    const String function = FormatPlaceholders(U"CShader_D3D11::create{}FromFile()", StringView(StageName(stage)));
    BinaryReader reader(path);
    if (!reader.isOpen()) {
        Logger.write(LogKind::Fail, FormatPlaceholders(U"{}: failed to open `{}`", function, path));
        return 0;
    }
    char fourcc[4] = {};
    // Peeks without consuming, so the read below still gets the whole file. A file of three bytes
    // fails here, before any buffer is allocated.
    if (!LookaheadFourCC(reader, fourcc)) {
        Logger.write(LogKind::Fail, function + U": LookaheadFourCC() failed");
        return 0;
    }
    Array<Byte> bytes(size_t(reader.size()));
    // A short read counts as failure for both kinds of content; neither the device nor the
    // compiler is given a partial buffer.
    const bool complete = reader.read(bytes.data(), 0, int64(bytes.size())) == int64(bytes.size());
    reader.close();
    // The content decides, not the extension: a .ps path may hold bytecode or source.
    if (std::memcmp(fourcc, sys::d3d11::kShaderBlobMagic, 4) == 0) {
        Logger.write(LogKind::Debug, FormatPlaceholders(U"{}: `{}` is a precompiled shader file", function, path));
        return complete ? create(stage, std::move(bytes)) : 0;
    }
    Array<Byte> code;
    if (!complete || !compileHLSL(bytes.data(), bytes.size(), code, path, stage, StageName(stage), FileCompileFlags)) {
        Logger.write(LogKind::Fail, function + U": compileHLSL() failed");
        return 0;
    }
    return create(stage, std::move(code));
}

uint32 CShader_D3D11::createVSFromFile(FilePathView path, const Array<ConstantBufferBinding>&) {
    return createFromFile(ShaderStage::Vertex, path);
}

uint32 CShader_D3D11::createPSFromFile(FilePathView path, const Array<ConstantBufferBinding>&) {
    return createFromFile(ShaderStage::Pixel, path);
}

// Writes to bytecode only on success, so a failed compile leaves the caller's array as it was.
bool CShader_D3D11::compileHLSL(const void* source, size_t size, Array<Byte>& bytecode, FilePathView sourcePath, ShaderStage stage,
                                StringView entryPoint, uint32 flags) {
    // Shader model 4.0 profiles, one for each stage.
    const char* target = stage == ShaderStage::Vertex ? "vs_4_0" : stage == ShaderStage::Pixel ? "ps_4_0" : "";
    std::vector<uint8_t> code;
    std::string messages;
    // The temporary UTF-8 strings live until the end of this full expression, so their c_str()
    // pointers stay valid throughout the call.
    const sys::d3d11::Result result = sys::d3dcompiler::Compile(source, size, String(sourcePath).toUTF8().c_str(),
                                                                String(entryPoint).toUTF8().c_str(), target, flags, &code, &messages);
    // Logged whatever the result: a compile that succeeds with messages still writes them as a
    // fail line.
    if (!messages.empty())
        Logger.write(LogKind::Fail, U"CShader_D3D11::compileHLSL(): D3DCompile2(): " + Unicode::FromUTF8(messages));
    if (sys::d3d11::Failed(result)) {
        Logger.write(LogKind::Fail, U"CShader_D3D11::compileHLSL(): D3DCompile2() failed");
        return false;
    }
    bytecode.assign(code.begin(), code.end());
    return true;
}

// Empty handles carry ID 0, so it is skipped and never reaches the table's erase().
void CShader_D3D11::releaseVS(uint32 id) {
    if (id != 0) m_vertexShaders.erase(id);
}

void CShader_D3D11::releasePS(uint32 id) {
    if (id != 0) m_pixelShaders.erase(id);
}

// The span views the record's own array and copies nothing. It must not be used after the shader
// is released.
std::span<const Byte> CShader_D3D11::getBinaryVS(uint32 id) {
    const Shader_D3D11* record = m_vertexShaders[id];
    return record ? std::span<const Byte>(record->bytecode) : std::span<const Byte>();
}

std::span<const Byte> CShader_D3D11::getBinaryPS(uint32 id) {
    const Shader_D3D11* record = m_pixelShaders[id];
    return record ? std::span<const Byte>(record->bytecode) : std::span<const Byte>();
}

void CShader_D3D11::setVS(uint32 id) {
    const Shader_D3D11* record = m_vertexShaders[id];
    // A missing record and the null record both end up as nullptr here, which unbinds the stage.
    if (m_context) m_context->VSSetShader(record ? record->vertexShader : nullptr);
}

void CShader_D3D11::setPS(uint32 id) {
    const Shader_D3D11* record = m_pixelShaders[id];
    if (m_context) m_context->PSSetShader(record ? record->pixelShader : nullptr);
}


} // namespace hvn
