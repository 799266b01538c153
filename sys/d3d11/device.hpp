#pragma once
// The device: one OpenGL 3.3 core context on an SDL window, and the factory of every object.
// All calls run on the thread that made the device (the context is current there).
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <span>
#include <string>

#include "sys/d3d11/objects.hpp"
#include "sys/d3d11/types.hpp"

struct SDL_Window;

namespace hvn::sys::d3d11 {

class DeviceContext;

// The one adapter GL exposes: whatever drives the context.
struct AdapterDesc {
    std::string vendor;    // GL_VENDOR
    std::string renderer;  // GL_RENDERER
    std::string version;   // GL_VERSION
    bool software = false; // llvmpipe, softpipe or another software rasteriser
};

// Sets the SDL GL attributes the device needs (3.3 core, RGBA8, no depth); call before the
// window is created with SDL_WINDOW_OPENGL.
void SetWindowGLAttributes();

class Device {
public:
    // Makes the GL context on the window and the immediate context. On failure out stays null
    // and *error (when given) says why.
    static Result Create(SDL_Window* window, std::unique_ptr<Device>& out, std::string* error = nullptr);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    DeviceContext& GetImmediateContext() { return *m_context; }
    const AdapterDesc& GetAdapterDesc() const { return m_adapter; }
    SDL_Window* GetWindow() const { return m_window; }
    // Why the last failing Create... call failed (shader compiler and linker logs included).
    const std::string& GetLastMessage() const { return m_lastMessage; }
    // kDeviceRemoved once the window system is gone (sys/win's DisplayLost: a broken connection,
    // or the window destroyed by another program), else kOk. From then on nothing calls GL or
    // SDL's GL functions again (a call on the context could hang or crash in the driver): creating
    // calls and maps fail with kDeviceRemoved, drawing and copying do nothing, the swap chain
    // presents nothing, and the context is left undeleted at destruction.
    Result GetDeviceRemovedReason() const;

    // initial: null, or one entry per mip level.
    Result CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, std::shared_ptr<Texture2D>* out);
    // *qualityLevels: 1 when targets of the format can have that many samples, else 0.
    Result CheckMultisampleQualityLevels(Format format, uint32_t sampleCount, uint32_t* qualityLevels);
    Result CreateBuffer(const BufferDesc& desc, const SubresourceData* initial, std::shared_ptr<Buffer>* out);
    Result CreateRenderTargetView(const std::shared_ptr<Texture2D>& texture, std::shared_ptr<RenderTargetView>* out);
    Result CreateShaderResourceView(const std::shared_ptr<Texture2D>& texture, std::shared_ptr<ShaderResourceView>* out);
    Result CreateBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>* out);
    Result CreateRasterizerState(const RasterizerDesc& desc, std::shared_ptr<RasterizerState>* out);
    Result CreateDepthStencilState(const DepthStencilDesc& desc, std::shared_ptr<DepthStencilState>* out);
    Result CreateSamplerState(const SamplerDesc& desc, std::shared_ptr<SamplerState>* out);
    // Matches each element's semantic to an input of the vertex shader's bytecode.
    Result CreateInputLayout(std::span<const InputElementDesc> elements, const void* vsBytecode, size_t vsSize,
                             std::shared_ptr<InputLayout>* out);
    Result CreateVertexShader(const void* bytecode, size_t size, std::shared_ptr<VertexShader>* out);
    Result CreatePixelShader(const void* bytecode, size_t size, std::shared_ptr<PixelShader>* out);

    // The GL context follows the thread that uses the device: a call from another thread makes it
    // current there. A thread that is done with the device (start-up on the process thread, the
    // application thread when its main returns) must release it, since a context is current on
    // one thread at a time. Objects may be released on any thread: their GL names are deleted
    // at once when the context can be made current there, else by the next thread that takes it.
    void ReleaseCurrent();
    // Makes the context current on the calling thread when it is not, and deletes the GL names
    // released meanwhile. False when another thread holds the context (said once on stderr) or
    // the device is removed: then no GL may be called.
    bool ensureCurrent();
    // Internal: deletes the GL names objects released (see ContextToken).
    void deleteReleased();

    // Internal: the back buffer texture the swap chain hands out.
    std::shared_ptr<Texture2D> makeBackBuffer(uint32_t width, uint32_t height);

private:
    Device() = default;
    Result fail(Result code, std::string message);
    // For creating calls: kDeviceRemoved (said as the last message) when the device is removed,
    // else the context is taken as ensureCurrent takes it.
    Result enter(const char* call);
    void deletePending();
    template <class T>
    Result createShader(const void* bytecode, size_t size, ShaderStage stage, std::shared_ptr<T>* out);

    SDL_Window* m_window = nullptr;
    void* m_glContext = nullptr;
    detail::TokenPtr m_token;
    std::unique_ptr<DeviceContext> m_context;
    AdapterDesc m_adapter;
    std::string m_lastMessage;
    bool m_anisotropy = false;
    std::map<uint64_t, bool> m_multisampleSupport;  // by format << 32 | sample count
    std::atomic<std::thread::id> m_currentThread;
    std::atomic<bool> m_acquireFailureSaid{false};
};

} // namespace hvn::sys::d3d11
