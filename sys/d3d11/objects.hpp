#pragma once
// The objects a device makes. Each owns its GL names and frees them while the device's context
// lives; callers hold them through shared pointers (the counted references of the API), and the
// immediate context keeps a reference to whatever is bound, as Direct3D does.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "sys/d3d11/shader_blob.hpp"
#include "sys/d3d11/types.hpp"

namespace hvn::sys::d3d11 {

class Device;

namespace detail {
// The kinds of GL name an object may own.
enum class GLName : uint8_t { Texture, Framebuffer, Buffer, Sampler, Shader, Program };

// Shared with every object. Objects hand their GL names back through it: the device deletes them
// with its context made current on the releasing thread, or later, on the next thread that takes
// the context, when another thread holds it now.
struct ContextToken {
    Device* device = nullptr;  // null once the device and its GL context are gone
    // Bumped whenever GL names are deleted: GL may hand the same names out again, so the context
    // must stop trusting what it remembers as bound.
    std::atomic<uint64_t> deletions{0};
    // Object serials and contents versions; never reused, so a shadow keyed on one cannot be
    // fooled by an object made at a freed object's address.
    std::atomic<uint64_t> nextSerial{1};
    std::mutex mutex;  // guards device and pending
    std::vector<std::pair<GLName, uint32_t>> pending;
    std::atomic<size_t> pendingCount{0};  // pending.size(), read without the lock

    uint64_t newSerial() { return nextSerial.fetch_add(1, std::memory_order_relaxed); }
};
using TokenPtr = std::shared_ptr<ContextToken>;

// Deletes the names through the token's device (see ContextToken).
void ReleaseNames(ContextToken& token, std::initializer_list<std::pair<GLName, uint32_t>> names);
} // namespace detail

class DeviceChild {
public:
    explicit DeviceChild(detail::TokenPtr token) : m_token(std::move(token)), m_serial(m_token ? m_token->newSerial() : 0) {}
    virtual ~DeviceChild() = default;
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;
    // Unique among everything the device made, and never reused.
    uint64_t serial() const { return m_serial; }

protected:
    bool contextAlive() const {
        if (!m_token) return false;
        std::lock_guard lock(m_token->mutex);
        return m_token->device != nullptr;
    }
    uint64_t newSerial() const { return m_token ? m_token->newSerial() : 0; }
    // For destructors: hands GL names (zeros skipped) to the device for deletion.
    void releaseNames(std::initializer_list<std::pair<detail::GLName, uint32_t>> names) const {
        if (m_token) detail::ReleaseNames(*m_token, names);
    }

private:
    detail::TokenPtr m_token;
    uint64_t m_serial;
};

// A 2D texture. The swap chain's buffer 0 is a Texture2D whose GL name is 0 (the window).
class Texture2D final : public DeviceChild {
public:
    Texture2D(detail::TokenPtr token, const Texture2DDesc& desc) : DeviceChild(std::move(token)), m_desc(desc) {}
    ~Texture2D() override;
    const Texture2DDesc& GetDesc() const { return m_desc; }
    bool isBackBuffer() const { return m_backBuffer; }
    uint32_t levelWidth(uint32_t level) const { return std::max(1u, m_desc.width >> level); }
    uint32_t levelHeight(uint32_t level) const { return std::max(1u, m_desc.height >> level); }
    // Bytes of a row of the level, and where the level starts in m_cpu (levels one after another).
    size_t levelPitch(uint32_t level) const;
    size_t levelOffset(uint32_t level) const;

    Texture2DDesc m_desc;
    uint32_t m_texture = 0;  // GL texture (none for staging and the back buffer)
    uint32_t m_fbo = 0;      // framebuffer with the texture attached, made on first need
    bool m_backBuffer = false;
    std::vector<uint8_t> m_cpu;  // staging and mapped data: every level, rows of width * pixel size
    int32_t m_mappedLevel = -1;  // the level mapped now; -1: none
    // A clear asked for and not yet made: it is made where the texture is next drawn into, read
    // or presented, so that it joins that pass instead of costing the rasteriser one of its own.
    bool m_clearPending = false;
    float m_clearColor[4] = {0, 0, 0, 0};
};

class Buffer final : public DeviceChild {
public:
    Buffer(detail::TokenPtr token, const BufferDesc& desc) : DeviceChild(std::move(token)), m_desc(desc) {}
    ~Buffer() override;
    const BufferDesc& GetDesc() const { return m_desc; }

    BufferDesc m_desc;
    // Takes a new, never reused contents version.
    void changed() { m_version = newSerial(); }

    uint32_t m_buffer = 0;       // GL buffer; constant buffers have none
    std::vector<uint8_t> m_cpu;  // constant-buffer and staging contents (GL buffers map GL's memory)
    uint64_t m_version = 0;      // device-wide serial of the current contents of a constant buffer
    bool m_mapped = false;
    bool m_mappedGL = false;     // mapped through glMapBufferRange
};

class RenderTargetView final : public DeviceChild {
public:
    RenderTargetView(detail::TokenPtr token, std::shared_ptr<Texture2D> texture)
        : DeviceChild(std::move(token)), m_texture(std::move(texture)) {}
    std::shared_ptr<Texture2D> m_texture;
};

class ShaderResourceView final : public DeviceChild {
public:
    ShaderResourceView(detail::TokenPtr token, std::shared_ptr<Texture2D> texture)
        : DeviceChild(std::move(token)), m_texture(std::move(texture)) {}
    std::shared_ptr<Texture2D> m_texture;
};

class BlendState final : public DeviceChild {
public:
    BlendState(detail::TokenPtr token, const BlendDesc& desc) : DeviceChild(std::move(token)), m_desc(desc) {}
    BlendDesc m_desc;
};

class RasterizerState final : public DeviceChild {
public:
    RasterizerState(detail::TokenPtr token, const RasterizerDesc& desc) : DeviceChild(std::move(token)), m_desc(desc) {}
    RasterizerDesc m_desc;
};

class DepthStencilState final : public DeviceChild {
public:
    DepthStencilState(detail::TokenPtr token, const DepthStencilDesc& desc) : DeviceChild(std::move(token)), m_desc(desc) {}
    DepthStencilDesc m_desc;
};

class SamplerState final : public DeviceChild {
public:
    SamplerState(detail::TokenPtr token, const SamplerDesc& desc) : DeviceChild(std::move(token)), m_desc(desc) {}
    ~SamplerState() override;
    SamplerDesc m_desc;
    uint32_t m_sampler = 0;
};

class InputLayout final : public DeviceChild {
public:
    struct Attribute {
        uint32_t location = 0;
        Format format = Format::Unknown;
        uint32_t inputSlot = 0;
        uint32_t offset = 0;
        bool perInstance = false;
        uint32_t stepRate = 0;
    };
    InputLayout(detail::TokenPtr token, std::vector<Attribute> attributes)
        : DeviceChild(std::move(token)), m_attributes(std::move(attributes)) {}
    std::vector<Attribute> m_attributes;
};

class PixelShader;

// One linked GL program for a vertex/pixel shader pair.
struct Program {
    uint32_t program = 0;
    int32_t yFlipLocation = -1;
    float lastFlip = 1.0f;
    struct Uniform {
        int32_t location = -1;
        uint32_t slot = 0;
        uint32_t vec4Count = 0;
    };
    std::vector<Uniform> vsConstants;
    std::vector<Uniform> psConstants;
    struct Unit {
        uint32_t textureSlot = 0;
        uint32_t samplerSlot = kNoSamplerSlot;
    };
    std::vector<Unit> units;  // texture unit i
    // The contents version each uniform got last, so unchanged data is not sent again.
    std::vector<uint64_t> uploaded;
};

class ShaderBase : public DeviceChild {
public:
    ShaderBase(detail::TokenPtr token, ShaderBlob blob) : DeviceChild(std::move(token)), m_blob(std::move(blob)) {}
    ~ShaderBase() override;
    ShaderBlob m_blob;
    uint32_t m_shader = 0;  // compiled GL shader object
};

class VertexShader final : public ShaderBase {
public:
    using ShaderBase::ShaderBase;
    ~VertexShader() override;
    // Programs linked with pixel shaders, by the pixel shader's serial.
    std::map<uint64_t, Program> m_programs;
};

class PixelShader final : public ShaderBase {
public:
    using ShaderBase::ShaderBase;
};

} // namespace hvn::sys::d3d11
