/*
 * Runs a Direct3D 11 style object factory on one OpenGL 3.3 core context made for an SDL window.
 * Creating calls that need GL go through enter, which refuses once the display is lost and
 * otherwise asks for the context on the calling thread; they then check the description, build the
 * GL object and hand it out. Objects share a token with the device: destructors queue GL names
 * there, and deletePending deletes them where the context is current. m_currentThread records the
 * thread holding the context, so a thread done with the device calls ReleaseCurrent before another
 * takes over.
 */
#include "sys/d3d11/device.hpp"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "sys/d3d11/adapters.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/formats.hpp"
#include "sys/d3d11/gl.hpp"
#include "sys/win/debug_output.hpp"
#include "sys/win/display_loss.hpp"
#include "sys/win/gl_driver.hpp"

namespace hvn::sys::d3d11 {

namespace {

std::string GLString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    // glGetString can return null, and a std::string must not be built from a null pointer, so a
    // missing answer becomes the empty string.
    return s ? s : "";
}

// The core profile has no single extension string to search, so the names are fetched one by one
// by index. The comparison is on the whole name: an extension that merely starts with the wanted
// text does not count.
bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (ext && std::strcmp(ext, name) == 0) return true;
    }
    return false;
}

GLenum AddressMode(TextureAddressMode mode) {
    switch (mode) {
    case TextureAddressMode::Wrap: return GL_REPEAT;
    case TextureAddressMode::Mirror: return GL_MIRRORED_REPEAT;
    case TextureAddressMode::Border: return GL_CLAMP_TO_BORDER;
    case TextureAddressMode::MirrorOnce: return GL_MIRRORED_REPEAT;  // FIXME: no mirror-once in 3.3
    // Clamp shares the return below the switch, which also gives clamp-to-edge to a value outside
    // the enumeration.
    case TextureAddressMode::Clamp: break;
    }
    return GL_CLAMP_TO_EDGE;
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the cast to unsigned char first.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// -- object releases: GL names go back through the device ----------------------------------------

void detail::ReleaseNames(ContextToken& token, std::initializer_list<std::pair<GLName, uint32_t>> names) {
    // Objects that never got a GL name (a staging texture, a constant buffer) end here without
    // touching the mutex or the device.
    if (std::all_of(names.begin(), names.end(), [](const auto& name) { return name.second == 0; })) return;
    std::unique_lock lock(token.mutex);
    if (!token.device) return;  // the context is gone, and its names with it
    for (const auto& name : names) {
        if (name.second) token.pending.push_back(name);
    }
    // The count mirrors the list's size so that ensureCurrent can see whether there is work
    // without taking the mutex. Each place that changes the list sets it again under the lock.
    token.pendingCount = token.pending.size();
    Device* device = token.device;
    // deleteReleased and deletePending lock this same mutex themselves, so it has to be let go
    // before the call.
    lock.unlock();
    device->deleteReleased();
}

Texture2D::~Texture2D() {
    // Names are deleted in the order they are queued, so the framebuffer goes before the texture
    // attached to it.
    releaseNames({{detail::GLName::Framebuffer, m_fbo}, {detail::GLName::Texture, m_texture}});
}

Buffer::~Buffer() {
    releaseNames({{detail::GLName::Buffer, m_buffer}});
}

SamplerState::~SamplerState() {
    releaseNames({{detail::GLName::Sampler, m_sampler}});
}

ShaderBase::~ShaderBase() {
    releaseNames({{detail::GLName::Shader, m_shader}});
}

VertexShader::~VertexShader() {
    // Programs linked with this shader are owned here and go back one at a time. The base
    // destructor runs afterwards and returns the shader name itself.
    for (auto& [serial, program] : m_programs) releaseNames({{detail::GLName::Program, program.program}});
}

// -- device --------------------------------------------------------------------------------------

void SetWindowGLAttributes() {
    // SDL reads these values when a window or context is created; setting them later changes
    // nothing that already exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

Result Device::Create(SDL_Window* window, std::unique_ptr<Device>& out, std::string* error) {
    // A device already held in out is destroyed first, along with its context, so a failure below
    // leaves out null rather than pointing at the old device.
    out.reset();
    auto report = [&](std::string message) {
        if (error) *error = std::move(message);
        return kFail;
    };
    if (!window) return report("no window");
    // Set again here because the version and profile are read at context creation, and other code
    // may have changed SDL's global attributes since the window was made.
    SetWindowGLAttributes();
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) return report(std::string("SDL_GL_CreateContext() failed: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(window, gl) != 0) {
        SDL_GL_DeleteContext(gl);
        return report(std::string("SDL_GL_MakeCurrent() failed: ") + SDL_GetError());
    }
    win::KeepGLLibrariesLoaded();
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Major and minor are folded into one number for the comparison: 3.2 gives 32 and is refused,
    // 3.3 gives 33 and 4.1 gives 41, which both pass.
    if (major * 10 + minor < 33) {
        SDL_GL_DeleteContext(gl);
        return report("OpenGL 3.3 is not available (got " + std::to_string(major) + "." + std::to_string(minor) + ")");
    }
    std::unique_ptr<Device> device(new Device);
    device->m_window = window;
    device->m_glContext = gl;
    device->m_token = std::make_shared<detail::ContextToken>();
    // A plain back pointer, while the token itself is shared with the objects. They may outlive
    // the device, so the destructor sets this to null and later releases find no device to call.
    device->m_token->device = device.get();
    device->m_adapter.vendor = GLString(GL_VENDOR);
    device->m_adapter.renderer = GLString(GL_RENDERER);
    device->m_adapter.version = GLString(GL_VERSION);
    device->m_adapter.software = IsSoftwareRenderer(device->m_adapter.renderer);
    // Either spelling of the extension will do. The answer is kept because CreateSamplerState may
    // set the anisotropy parameter only where one of them is present.
    device->m_anisotropy = HasExtension("GL_EXT_texture_filter_anisotropic") || HasExtension("GL_ARB_texture_filter_anisotropic");
    // The context was made current above without going through ensureCurrent, so its thread is
    // recorded by hand. Otherwise the next call would bind it again.
    device->m_currentThread = std::this_thread::get_id();
    device->m_context = std::make_unique<DeviceContext>(*device, device->m_token);
    out = std::move(device);
    return kOk;
}

Device::~Device() {
    const bool current = ensureCurrent();
    const bool removed = Failed(GetDeviceRemovedReason());
    // The immediate context goes while the token still points at this device, so GL names freed by
    // its destruction can still be deleted through deleteReleased.
    m_context.reset();
    {
        std::lock_guard lock(m_token->mutex);
        m_token->device = nullptr;
        // Names still queued need no deletion of their own: they disappear with the GL context.
        // From here on ReleaseNames sees a null device and returns early.
        m_token->pending.clear();
        m_token->pendingCount = 0;
    }
    // Removed, the context stays with its window and display: the process is ending.
    if (removed) return;
    if (current) SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_glContext));
}

Result Device::GetDeviceRemovedReason() const {
    return sys::win::DisplayLost() ? kDeviceRemoved : kOk;
}

Result Device::enter(const char* call) {
    // Removal is tested before the context is requested, because binding it is itself an SDL GL
    // call and none may be made once the display is gone. The call's name goes into the message,
    // so GetLastMessage tells which creation was refused.
    if (Failed(GetDeviceRemovedReason())) return fail(kDeviceRemoved, std::string(call) + ": the device is removed (the display is gone)");
    ensureCurrent();
    return kOk;
}

void Device::ReleaseCurrent() {
    // A thread that does not hold the context changes nothing here, so it cannot take the context
    // away from the thread that does.
    if (m_currentThread.load() != std::this_thread::get_id()) return;
    if (!Failed(GetDeviceRemovedReason())) SDL_GL_MakeCurrent(m_window, nullptr);
    // The default thread id stands for "no thread holds the context". It is set even after
    // removal, when the SDL call above is skipped. deleteReleased tests for this value before it
    // borrows the context.
    m_currentThread = std::thread::id{};
}

bool Device::ensureCurrent() {
    if (Failed(GetDeviceRemovedReason())) return false;
    // Binding is skipped when this thread already holds the context, which keeps the usual path
    // down to a few checks.
    if (m_currentThread.load() != std::this_thread::get_id()) {
        if (SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_glContext)) != 0) {
            // exchange returns the previous value, so only the first failure is written out, even
            // if several threads fail together.
            if (!m_acquireFailureSaid.exchange(true))
                sys::win::WriteDebugOutput(std::string("sys/d3d11: the GL context cannot be made current on this thread: ") +
                                           SDL_GetError() + "\n");
            return false;
        }
        m_currentThread = std::this_thread::get_id();
    }
    // A cheap look without the lock. Missing a name queued at this very moment does no harm, since
    // it stays in the list for a later call; deletePending takes the mutex before it reads the
    // list.
    if (m_token->pendingCount.load(std::memory_order_relaxed) != 0) deletePending();
    return true;
}

void Device::deleteReleased() {
    if (Failed(GetDeviceRemovedReason())) {
        // The names go with the context, which is never deleted now.
        std::lock_guard lock(m_token->mutex);
        m_token->pending.clear();
        m_token->pendingCount = 0;
        return;
    }
    if (m_currentThread.load() == std::this_thread::get_id()) {
        deletePending();
        return;
    }
    // Borrowed when no thread holds the context, and given back, so the thread that draws next
    // can take it. When another thread holds it, that thread deletes the names at its next call
    // (not even tried here: a refusal leaves SDL error text that threads it did not start leak).
    if (m_currentThread.load() != std::thread::id{}) return;
    // m_currentThread is left empty during the borrow, so the next ensureCurrent binds the context
    // anew. If binding fails, the names stay queued for a later call.
    if (SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_glContext)) != 0) return;
    deletePending();
    SDL_GL_MakeCurrent(m_window, nullptr);
}

// Requires the context to be current on the calling thread; both callers see to that first.
void Device::deletePending() {
    std::vector<std::pair<detail::GLName, uint32_t>> names;
    {
        std::lock_guard lock(m_token->mutex);
        // The list is swapped out under the lock and the GL calls run after it is released, so
        // destructors on other threads can go on queueing names and do not wait for the driver.
        names.swap(m_token->pending);
        m_token->pendingCount = 0;
    }
    for (auto [kind, name] : names) {
        switch (kind) {
        case detail::GLName::Texture: glDeleteTextures(1, &name); break;
        case detail::GLName::Framebuffer: glDeleteFramebuffers(1, &name); break;
        case detail::GLName::Buffer: glDeleteBuffers(1, &name); break;
        case detail::GLName::Sampler: glDeleteSamplers(1, &name); break;
        case detail::GLName::Shader: glDeleteShader(name); break;
        case detail::GLName::Program: glDeleteProgram(name); break;
        }
    }
    // Counts batches, not names: a batch of five deletions adds 1.
    ++m_token->deletions;
}

// Returns the code it is given so that callers can record the message and return in one statement.
// Success does not clear the message, so it means something only right after a failed call.
Result Device::fail(Result code, std::string message) {
    m_lastMessage = std::move(message);
    return code;
}

size_t Texture2D::levelPitch(uint32_t level) const {
    return size_t(levelWidth(level)) * FormatSize(m_desc.format);
}

size_t Texture2D::levelOffset(uint32_t level) const {
    size_t offset = 0;
    // Levels lie one after another without padding, so an offset is the sum of the levels before
    // it. With 4-byte texels and levels of 8x8 and 4x4, level 2 starts at 256 + 64 = 320. Passing
    // the level count gives the size of the whole chain, which CreateTexture2D uses to size m_cpu.
    for (uint32_t l = 0; l < level; ++l) offset += levelPitch(l) * levelHeight(l);
    return offset;
}

Result Device::CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, std::shared_ptr<Texture2D>* out) {
    if (const Result entered = enter("CreateTexture2D"); Failed(entered)) return entered;
    if (!out) return fail(kInvalidArg, "CreateTexture2D: no output");
    out->reset();
    const detail::FormatInfo* f = detail::FindFormat(desc.format);
    if (!f || !f->internalFormat) return fail(kInvalidArg, "CreateTexture2D: unsupported format");
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (desc.width == 0 || desc.height == 0 || desc.width > uint32_t(maxSize) || desc.height > uint32_t(maxSize))
        return fail(kInvalidArg, "CreateTexture2D: size out of range");
    // The bit width of the larger side equals the number of halvings down to 1, counting the full
    // size. For 300x200, bit_width(300) is 9: 300, 150, 75, 37, 18, 9, 4, 2, 1.
    const uint32_t fullChain = uint32_t(std::bit_width(std::max(desc.width, desc.height)));
    const uint32_t levels = desc.mipLevels == 0 ? fullChain : desc.mipLevels;
    if (levels > fullChain || desc.arraySize != 1 || desc.sampleCount == 0)
        return fail(kInvalidArg, "CreateTexture2D: too many mip levels, not one slice, or no samples");
    const bool multisampled = desc.sampleCount > 1;
    // GL multisample textures have a single level and no way to upload texels, so descriptions
    // asking for either are refused before a name is generated.
    if (multisampled && (initial || desc.usage != Usage::Default || levels != 1))
        return fail(kInvalidArg, "CreateTexture2D: multisampled textures are one-level default usage without data");
    if (desc.usage == Usage::Immutable && !initial) return fail(kInvalidArg, "CreateTexture2D: immutable needs data");
    // From here on a failing return just drops this object, and its destructor gives back a GL
    // name if one was made.
    auto tex = std::make_shared<Texture2D>(m_token, desc);
    // The description may say 0 for a full chain; the stored copy holds the resolved count, so
    // later readers need not work it out again.
    tex->m_desc.mipLevels = levels;
    // initial holds one entry per level; an entry's pitch 0 means tightly packed rows.
    auto levelData = [&](uint32_t level, uint32_t& pitch) -> const uint8_t* {
        if (!initial || !initial[level].sysMem) return nullptr;
        pitch = initial[level].sysMemPitch ? initial[level].sysMemPitch : uint32_t(tex->levelPitch(level));
        return static_cast<const uint8_t*>(initial[level].sysMem);
    };
    if (desc.usage == Usage::Staging || desc.usage == Usage::Dynamic) tex->m_cpu.assign(tex->levelOffset(levels), 0);
    // Staging textures live in m_cpu alone and return before a GL name is made, which is why the
    // view calls refuse them.
    if (desc.usage == Usage::Staging) {
        for (uint32_t level = 0; level < levels; ++level) {
            uint32_t pitch = 0;
            const uint8_t* data = levelData(level, pitch);
            if (!data) continue;
            const size_t rowBytes = tex->levelPitch(level);
            // Copied by rows because the source may be padded while m_cpu is tight. With rows of
            // 40 bytes and a source pitch of 64, row 2 is read at 128 and written at 80 past the
            // level's offset.
            for (uint32_t y = 0; y < tex->levelHeight(level); ++y)
                std::memcpy(tex->m_cpu.data() + tex->levelOffset(level) + y * rowBytes, data + size_t(y) * pitch, rowBytes);
        }
        *out = std::move(tex);
        return kOk;
    }
    // GL errors stay recorded until they are read. Those left by earlier calls are drained here,
    // so that the check at the end speaks only for this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &tex->m_texture);
    if (multisampled) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        if (desc.sampleCount > uint32_t(maxSamples)) return fail(kInvalidArg, "CreateTexture2D: too many samples");
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, tex->m_texture);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, GLsizei(desc.sampleCount), f->internalFormat, GLsizei(desc.width),
                                GLsizei(desc.height), GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    } else {
        glBindTexture(GL_TEXTURE_2D, tex->m_texture);
        // GL by default assumes rows start at multiples of 4 bytes. A tight row of 3 one-byte
        // texels would then be read as 4 bytes, and the rows after it would slip.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (uint32_t level = 0; level < levels; ++level) {
            uint32_t pitch = 0;
            const uint8_t* data = levelData(level, pitch);
            // GL counts the row length in texels where the description counts bytes: a pitch of
            // 256 with 4-byte texels becomes 64. Zero means rows as wide as the level.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, data && pitch % f->size == 0 ? GLint(pitch / f->size) : 0);
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(f->internalFormat), GLsizei(tex->levelWidth(level)),
                         GLsizei(tex->levelHeight(level)), 0, f->pixelFormat, f->pixelType, data);
        }
        // The row length is global state and would skew later uploads that expect tight rows, so
        // it goes back to 0.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // GL expects levels up to 1000 by default, and a texture lacking some of them is
        // incomplete under a mipmapping filter. The samplers made here all use such filters, so
        // the range must end at the last level that exists.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    m_context->forgetTextureBindings();  // the active unit's binding changed behind the shadow
    if (glGetError() != GL_NO_ERROR) return fail(kOutOfMemory, "CreateTexture2D: the driver refused the texture");
    *out = std::move(tex);
    return kOk;
}

Result Device::CheckMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t* qualityLevels) {
    if (const Result entered = enter("CheckMultisampleQualityLevels"); Failed(entered)) return entered;
    if (!qualityLevels) return kInvalidArg;
    *qualityLevels = 0;
    const detail::FormatInfo* f = detail::FindFormat(format);
    if (!f || !f->internalFormat || sampleCount == 0) return kInvalidArg;
    // One sample is plain rendering and needs no question to the driver.
    if (sampleCount == 1) {
        *qualityLevels = 1;
        return kOk;
    }
    // Format in the high half, sample count in the low half, so pairs cannot collide: format value
    // 2 with 4 samples gives 0x200000004.
    const uint64_t key = uint64_t(format) << 32 | sampleCount;
    auto it = m_multisampleSupport.find(key);
    if (it == m_multisampleSupport.end()) {
        // Asked of the driver once: a tiny multisampled target either completes or it does not.
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &maxSamples);
        bool supported = false;
        if (sampleCount <= uint32_t(maxSamples)) {
            while (glGetError() != GL_NO_ERROR) {
            }
            GLuint texture = 0, fbo = 0;
            GLint previous = 0;
            // The probe has to bind its own framebuffer, so the current draw binding is noted and
            // bound again afterwards.
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
            glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, GLsizei(sampleCount), f->internalFormat, 4, 4, GL_TRUE);
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, texture, 0);
            supported = glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
            glDeleteFramebuffers(1, &fbo);
            glDeleteTextures(1, &texture);
            m_context->forgetTextureBindings();
        }
        // A refusal is remembered as well as a success, including counts above the driver's limit,
        // so a repeated question costs one map lookup.
        it = m_multisampleSupport.emplace(key, supported).first;
    }
    *qualityLevels = it->second ? 1 : 0;
    return kOk;
}

Result Device::CreateBuffer(const BufferDesc& desc, const SubresourceData* initial, std::shared_ptr<Buffer>* out) {
    if (const Result entered = enter("CreateBuffer"); Failed(entered)) return entered;
    if (!out) return fail(kInvalidArg, "CreateBuffer: no output");
    out->reset();
    if (desc.byteWidth == 0) return fail(kInvalidArg, "CreateBuffer: zero size");
    const bool constant = (desc.bindFlags & BindConstantBuffer) != 0;
    // Constant buffers are measured in 16-byte registers: 32 bytes pass, 20 do not. They may carry
    // no other bind flag because they get no GL buffer here, so they could not serve as vertex or
    // index data.
    if (constant && (desc.byteWidth % 16 != 0 || desc.bindFlags != BindConstantBuffer))
        return fail(kInvalidArg, "CreateBuffer: a constant buffer is a multiple of 16 bytes and bound alone");
    if (desc.usage == Usage::Immutable && !(initial && initial->sysMem)) return fail(kInvalidArg, "CreateBuffer: immutable needs data");
    auto buffer = std::make_shared<Buffer>(m_token, desc);
    buffer->changed();
    const void* data = initial ? initial->sysMem : nullptr;
    // Vertex and index data goes into a GL buffer, while constant and staging buffers are kept in
    // m_cpu. Exactly one of the two stores is filled.
    if (!constant && desc.usage != Usage::Staging) {
        while (glGetError() != GL_NO_ERROR) {
        }
        glGenBuffers(1, &buffer->m_buffer);
        // Through the copy-write target so neither the VAO's index binding nor array state moves.
        // Without data GL's storage starts undefined, as Direct3D's does.
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_buffer);
        glBufferData(GL_COPY_WRITE_BUFFER, desc.byteWidth, data, desc.usage == Usage::Dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        if (glGetError() != GL_NO_ERROR) return fail(kOutOfMemory, "CreateBuffer: the driver refused the buffer");
    } else {
        buffer->m_cpu.assign(desc.byteWidth, 0);
        // Reads byteWidth bytes from the caller, so the initial data must be at least that long.
        // Without data the contents stay zero.
        if (data) std::memcpy(buffer->m_cpu.data(), data, desc.byteWidth);
    }
    *out = std::move(buffer);
    return kOk;
}

// The framebuffer belongs to the texture rather than to the view, and is deleted with the texture.
// The back buffer skips this part and gets a view without a framebuffer of its own.
Result Device::CreateRenderTargetView(const std::shared_ptr<Texture2D>& texture, std::shared_ptr<RenderTargetView>* out) {
    if (const Result entered = enter("CreateRenderTargetView"); Failed(entered)) return entered;
    if (!out) return fail(kInvalidArg, "CreateRenderTargetView: no output");
    out->reset();
    if (!texture) return fail(kInvalidArg, "CreateRenderTargetView: no texture");
    if (!texture->isBackBuffer()) {
        if (!(texture->m_desc.bindFlags & BindRenderTarget) || !texture->m_texture)
            return fail(kInvalidArg, "CreateRenderTargetView: the texture is not a render target");
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &texture->m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, texture->m_fbo);
        const GLenum target = texture->m_desc.sampleCount > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
        if (!texture->m_fbo) return fail(kFail, "CreateRenderTargetView: no framebuffer");
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture->m_texture, 0);
        // Completeness is read while the new framebuffer is still bound; the earlier binding is
        // restored before the result is acted on, so the failing path leaves it restored too.
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &texture->m_fbo);
            // Zeroed so that the texture's destructor does not queue a name that is already
            // deleted, which GL might by then have given to another framebuffer.
            texture->m_fbo = 0;
            return fail(kInvalidArg, "CreateRenderTargetView: the framebuffer is incomplete");
        }
    }
    *out = std::make_shared<RenderTargetView>(m_token, texture);
    return kOk;
}

Result Device::CreateShaderResourceView(const std::shared_ptr<Texture2D>& texture, std::shared_ptr<ShaderResourceView>* out) {
    if (const Result entered = enter("CreateShaderResourceView"); Failed(entered)) return entered;
    if (!out) return fail(kInvalidArg, "CreateShaderResourceView: no output");
    out->reset();
    if (!texture || !(texture->m_desc.bindFlags & BindShaderResource) || !texture->m_texture)
        return fail(kInvalidArg, "CreateShaderResourceView: the texture is not a shader resource");
    *out = std::make_shared<ShaderResourceView>(m_token, texture);
    return kOk;
}

Result Device::CreateBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>* out) {
    if (!out) return fail(kInvalidArg, "CreateBlendState: no output");
    *out = std::make_shared<BlendState>(m_token, desc);
    return kOk;
}

Result Device::CreateRasterizerState(const RasterizerDesc& desc, std::shared_ptr<RasterizerState>* out) {
    if (!out) return fail(kInvalidArg, "CreateRasterizerState: no output");
    if (desc.fillMode != FillMode::Solid && desc.fillMode != FillMode::Wireframe) return fail(kInvalidArg, "CreateRasterizerState: bad fill mode");
    // A range test, so it relies on the cull modes being declared in order from None to Back.
    if (desc.cullMode < CullMode::None || desc.cullMode > CullMode::Back) return fail(kInvalidArg, "CreateRasterizerState: bad cull mode");
    *out = std::make_shared<RasterizerState>(m_token, desc);
    return kOk;
}

Result Device::CreateDepthStencilState(const DepthStencilDesc& desc, std::shared_ptr<DepthStencilState>* out) {
    if (!out) return fail(kInvalidArg, "CreateDepthStencilState: no output");
    *out = std::make_shared<DepthStencilState>(m_token, desc);
    return kOk;
}

Result Device::CreateSamplerState(const SamplerDesc& desc, std::shared_ptr<SamplerState>* out) {
    if (const Result entered = enter("CreateSamplerState"); Failed(entered)) return entered;
    if (!out) return fail(kInvalidArg, "CreateSamplerState: no output");
    out->reset();
    const uint32_t filter = uint32_t(desc.filter);
    // Apart from 0x55, which is anisotropic, only three bits are accepted: 0x10 for linear
    // minification, 0x04 for linear magnification and 0x01 for linear mip. For example, 0x14 gives
    // GL_LINEAR_MIPMAP_NEAREST and GL_LINEAR, while 0x80 is refused.
    if (filter != 0x55 && (filter & ~0x15u) != 0) return fail(kInvalidArg, "CreateSamplerState: unsupported filter");
    auto state = std::make_shared<SamplerState>(m_token, desc);
    glGenSamplers(1, &state->m_sampler);
    const GLuint s = state->m_sampler;
    const bool anisotropic = desc.filter == Filter::Anisotropic;
    const bool minLinear = anisotropic || (filter & 0x10);
    const bool magLinear = anisotropic || (filter & 0x04);
    // Textures have one mip level, but the mip filter is kept for completeness.
    const bool mipLinear = anisotropic || (filter & 0x01);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER,
                        minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                  : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(AddressMode(desc.addressU)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(AddressMode(desc.addressV)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, GLint(AddressMode(desc.addressW)));
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, desc.mipLODBias);
    // Direct3D callers often pass the largest float values to mean no limit. These are cut to
    // -1000 and 1000, GL's own defaults for an unrestricted range.
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, std::max(desc.minLOD, -1000.0f));
    glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, std::min(desc.maxLOD, 1000.0f));
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, desc.borderColor);
    // Setting this parameter without the extension is a GL error. The value is held to 1..16, so 0
    // becomes 1 and 32 becomes 16.
    if (m_anisotropy && anisotropic)
        glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::clamp<uint32_t>(desc.maxAnisotropy, 1, 16)));
    *out = std::move(state);
    return kOk;
}

Result Device::CreateInputLayout(std::span<const InputElementDesc> elements, const void* vsBytecode, size_t vsSize,
                                 std::shared_ptr<InputLayout>* out) {
    if (const Result entered = enter("CreateInputLayout"); Failed(entered)) return entered;
    if (!out) return fail(kInvalidArg, "CreateInputLayout: no output");
    out->reset();
    const std::optional<ShaderBlob> blob = ReadShaderBlob(vsBytecode, vsSize);
    if (!blob || blob->stage != ShaderStage::Vertex) return fail(kInvalidArg, "CreateInputLayout: not vertex-shader bytecode");
    std::vector<InputLayout::Attribute> attributes;
    // The shader's inputs drive the matching, not the elements: an input without an element fails
    // the call, while an element the shader does not read is left out of the layout.
    for (const ShaderBlob::Input& input : blob->inputs) {
        const auto it = std::find_if(elements.begin(), elements.end(), [&](const InputElementDesc& e) {
            // Semantic names compare without regard to case on the caller's side: the element's
            // name is put in capitals, and the bytecode's name is compared as it stands.
            return e.semanticName && Upper(e.semanticName) == input.semanticName && e.semanticIndex == input.semanticIndex;
        });
        if (it == elements.end())
            return fail(kInvalidArg, "CreateInputLayout: the shader's input " + input.semanticName + std::to_string(input.semanticIndex) +
                                         " has no element");
        const detail::FormatInfo* f = detail::FindFormat(it->format);
        if (!f || it->inputSlot >= kVertexBufferSlots) return fail(kInvalidArg, "CreateInputLayout: bad element for " + input.semanticName);
        attributes.push_back({input.location, it->format, it->inputSlot, it->alignedByteOffset,
                              it->inputSlotClass == InputClassification::PerInstanceData, it->instanceDataStepRate});
    }
    *out = std::make_shared<InputLayout>(m_token, std::move(attributes));
    return kOk;
}

template <class T>
Result Device::createShader(const void* bytecode, size_t size, ShaderStage stage, std::shared_ptr<T>* out) {
    if (const Result entered = enter("CreateVertexShader/CreatePixelShader"); Failed(entered)) return entered;
    if (!out) return fail(kInvalidArg, "CreateShader: no output");
    out->reset();
    std::optional<ShaderBlob> blob = ReadShaderBlob(bytecode, size);
    if (!blob) return fail(kInvalidArg, "CreateShader: not shader bytecode");
    if (blob->stage != stage) return fail(kInvalidArg, "CreateShader: bytecode of another stage");
    auto shader = std::make_shared<T>(m_token, std::move(*blob));
    shader->m_shader = glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    // Taken from the shader's own blob, since the local one has just been moved from.
    const char* source = shader->m_blob.glsl.c_str();
    glShaderSource(shader->m_shader, 1, &source, nullptr);
    glCompileShader(shader->m_shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader->m_shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader->m_shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the closing zero and may be 0 when there is no log, so at
        // least one byte is kept for the call to write into. The resize below then cuts the text
        // at its terminator.
        std::string log(size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader->m_shader, GLsizei(log.size()), nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        return fail(kInvalidArg, "CreateShader: GLSL compile failed: " + log);
    }
    *out = std::move(shader);
    return kOk;
}

Result Device::CreateVertexShader(const void* bytecode, size_t size, std::shared_ptr<VertexShader>* out) {
    return createShader(bytecode, size, ShaderStage::Vertex, out);
}

Result Device::CreatePixelShader(const void* bytecode, size_t size, std::shared_ptr<PixelShader>* out) {
    return createShader(bytecode, size, ShaderStage::Pixel, out);
}

// Makes no GL call: the result has no texture storage of its own, only a description and the flag
// that CreateRenderTargetView tests. With the render target flag alone, CreateShaderResourceView
// refuses it.
std::shared_ptr<Texture2D> Device::makeBackBuffer(uint32_t width, uint32_t height) {
    Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.bindFlags = BindRenderTarget;
    auto tex = std::make_shared<Texture2D>(m_token, desc);
    tex->m_backBuffer = true;
    return tex;
}

} // namespace hvn::sys::d3d11
