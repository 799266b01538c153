/*
 * Runs a Direct3D 11 style device context on OpenGL. The setters mostly record what the caller
 * bound; Draw and DrawIndexed go through prepareDraw, which compares that record with shadows of
 * GL's state and issues calls for what differs. Clears are deferred: the colour waits on the
 * texture until the texture is drawn to, sampled, copied or settled by makePendingClear. Offscreen
 * targets keep Direct3D's top row in GL row 0, while the window is bottom-up, so transfers between
 * them turn the rows over. Code that changes GL bindings outside prepareDraw has to update or
 * invalidate the matching shadows.
 */
#include "sys/d3d11/context.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "sys/d3d11/device.hpp"
#include "sys/d3d11/formats.hpp"
#include "sys/d3d11/gl.hpp"
#include "sys/d3d11/resolve_pass.hpp"
#include "sys/win/debug_output.hpp"

namespace hvn::sys::d3d11 {

namespace {

// Marks a binding as not known. It differs from the names GL hands out, so the next comparison
// fails and the object is bound again. Zero cannot serve here, as it is the window's framebuffer
// or an empty binding.
constexpr GLuint kUnknownName = ~0u;

// Indexed by the Blend value itself. Direct3D's numbering starts at 1 and skips 12 and 13, so
// entries 0, 12 and 13 are fillers that keep the later factors in place.
constexpr GLenum kBlendFactor[] = {
    GL_ZERO, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, GL_ZERO, GL_ZERO, GL_CONSTANT_COLOR,
    GL_ONE_MINUS_CONSTANT_COLOR, GL_SRC1_COLOR, GL_ONE_MINUS_SRC1_COLOR, GL_SRC1_ALPHA, GL_ONE_MINUS_SRC1_ALPHA,
};
static_assert(std::size(kBlendFactor) == size_t(Blend::InvSrc1Alpha) + 1, "one GL factor per blend value");

constexpr GLenum kBlendOp[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
static_assert(std::size(kBlendOp) == size_t(BlendOp::Max) + 1, "one GL equation per blend operation");

constexpr GLenum kCompare[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
static_assert(std::size(kCompare) == size_t(ComparisonFunc::Always) + 1, "one GL function per comparison");

// PrimitiveTopology::Undefined is not looked up here: Draw and DrawIndexed return before they
// index the table.
constexpr GLenum kTopology[] = {GL_TRIANGLES, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP};
static_assert(std::size(kTopology) == size_t(PrimitiveTopology::TriangleStrip) + 1, "one GL mode per topology");

GLenum BlendFactor(Blend b) {
    // A value beyond the table falls back to GL_ONE instead of reading past the end; BlendEquation
    // and Compare guard their tables the same way.
    const size_t i = size_t(b);
    return i < std::size(kBlendFactor) ? kBlendFactor[i] : GL_ONE;
}
GLenum BlendEquation(BlendOp op) {
    const size_t i = size_t(op);
    return i < std::size(kBlendOp) ? kBlendOp[i] : GL_FUNC_ADD;
}
GLenum Compare(ComparisonFunc f) {
    const size_t i = size_t(f);
    return i < std::size(kCompare) ? kCompare[i] : GL_ALWAYS;
}

// Put into a shadow to force the state out at the next draw. It has to differ from 0, which stands
// for the default state.
constexpr uint64_t kUnknownSerial = ~0ull;

// The serial a shadow keeps for a bound state object; 0 for none (the default state).
template <class T>
uint64_t SerialOf(const std::shared_ptr<T>& object) {
    return object ? object->serial() : 0;
}

bool IsLineTopology(PrimitiveTopology t) {
    return t == PrimitiveTopology::LineList || t == PrimitiveTopology::LineStrip;
}

// The descriptions applied while no state object is bound, as a null state means the defaults in
// Direct3D.
const BlendDesc kDefaultBlend{};
const RasterizerDesc kDefaultRasterizer{};
const DepthStencilDesc kDefaultDepthStencil{};

} // namespace

// Holds two sets of state: what the caller asked for and what GL was last told. The apply methods
// bring the second in line with the first, then clear their dirty flag or store the serial they
// applied.
struct DeviceContext::Impl {
    Impl(DeviceContext& s, Device& d, detail::TokenPtr t) : self(s), device(d), token(std::move(t)) {}

    DeviceContext& self;
    Device& device;
    detail::TokenPtr token;
    // The token's deletion count at the last checkDeletions; a different count there means GL
    // names were deleted in between.
    uint64_t seenDeletions = 0;
    GLuint vao = 0;

    // What the caller bound.
    std::shared_ptr<RenderTargetView> rtv;
    std::shared_ptr<BlendState> blend;
    float blendFactor[4] = {0, 0, 0, 0};
    uint32_t sampleMask = 0xFFFFFFFFu;
    std::shared_ptr<DepthStencilState> depth;
    uint32_t stencilRef = 0;
    std::shared_ptr<RasterizerState> raster;
    Viewport viewport;
    Rect scissor;
    std::shared_ptr<VertexShader> vs;
    std::shared_ptr<PixelShader> ps;
    std::array<std::shared_ptr<Buffer>, kConstantBufferSlots> vsConstants, psConstants;
    std::array<std::shared_ptr<ShaderResourceView>, kPSResourceSlots> views;
    std::array<std::shared_ptr<SamplerState>, kSamplerSlots> samplers;
    std::shared_ptr<InputLayout> layout;
    std::array<std::shared_ptr<Buffer>, kVertexBufferSlots> vertexBuffers;
    std::array<uint32_t, kVertexBufferSlots> strides{}, offsets{};
    std::shared_ptr<Buffer> indexBuffer;
    Format indexFormat = Format::R16_UInt;
    uint32_t indexOffset = 0;
    PrimitiveTopology topology = PrimitiveTopology::Undefined;

    // What GL has.
    GLuint fbo = kUnknownName;
    // True while an offscreen target is bound. Viewport and scissor then keep the caller's y,
    // hvn_YFlip gets -1 and the front face winding is reversed. For the window the y values are
    // converted instead, and the uniform is 1.
    bool flip = false;
    bool srgb = false;
    // Serials of the applied state objects (0: the default one); never reused, unlike addresses.
    uint64_t appliedBlend = kUnknownSerial;
    uint64_t appliedDepth = kUnknownSerial;
    uint64_t appliedRaster = kUnknownSerial;
    // The front face depends on flip as well as on the state object, so a change of target kind
    // has to run applyRaster again even under the same serial.
    bool appliedRasterFlip = false;
    int multisample = -1;  // GL_MULTISAMPLE: 0 off, 1 on, -1 unknown
    // Starts at GL's own initial value, as does colorMask; the shadows are right before the first
    // state is applied.
    bool scissorTest = false;
    uint8_t colorMask = ColorWriteAll;
    bool viewportDirty = true;
    bool scissorDirty = true;
    bool attributesDirty = true;
    bool indexDirty = true;
    // One bit per attribute location whose array is enabled in vao, which lets applyAttributes
    // switch just the ones that changed.
    uint32_t enabledAttributes = 0;
    GLuint program = kUnknownName;
    // Texture target and name per GL unit. Units follow the order of the program's textures, so
    // the index here is not the resource slot.
    std::array<std::pair<GLenum, GLuint>, kPSResourceSlots> units{};
    std::array<GLuint, kPSResourceSlots> unitSamplers{};
    GLuint scratchTexture = 0, scratchFbo = 0;
    GLuint zeroTexture = 0;  // 1x1 (0, 0, 0, 0): what an unbound slot reads in Direct3D
    GLuint readFbo = 0;      // reads a texture level for region copies
    std::unique_ptr<detail::ResolvePass> resolvePass;
    uint32_t scratchWidth = 0, scratchHeight = 0;

    // A group of GL calls counts as one, however many it makes: a full applyBlend adds 1, a
    // skipped one adds nothing.
    void count() { ++self.m_stateCalls; }

    // Takes the context as the device does. False once the device is removed: no GL may be
    // called. (Held by another thread, the call goes on as it always has, and GL ignores it.)
    bool enter() { return device.ensureCurrent() || !Failed(device.GetDeviceRemovedReason()); }

    // Returns the framebuffer that renders into t, made on first use and kept on the texture; 0 is
    // the window. Making it disturbs the binding, so the framebuffer in the shadow is bound again
    // before returning.
    GLuint fboOf(Texture2D& t) {
        if (t.isBackBuffer()) return 0;
        if (!t.m_fbo && t.m_texture) {
            glGenFramebuffers(1, &t.m_fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, t.m_fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                   t.m_desc.sampleCount > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, t.m_texture, 0);
            // With the shadow unknown this binds 0 and leaves the shadow unknown, so the next
            // bindTarget still binds properly.
            glBindFramebuffer(GL_FRAMEBUFFER, fbo == kUnknownName ? 0 : fbo);
        }
        return t.m_fbo;
    }

    // Names deleted since the last look may be reused: forget the GL bindings remembered.
    void checkDeletions() {
        if (token->deletions == seenDeletions) return;
        seenDeletions = token->deletions.load();
        fbo = kUnknownName;
        program = kUnknownName;
        // This pair matches no binding that bindUnits asks for, so the units get bound afresh.
        units.fill({0, kUnknownName});
        unitSamplers.fill(kUnknownName);
        // The vertex array refers to its buffers by name too, so the pointers and the index
        // binding have to be set again.
        attributesDirty = indexDirty = true;
    }

    // Binds t, or the window for null, and brings sRGB encoding and flip in line with it. A change
    // of framebuffer dirties viewport and scissor, because their y depends on the target's kind
    // and height.
    void bindTarget(Texture2D* t) {
        checkDeletions();
        const GLuint name = t ? fboOf(*t) : 0;
        if (name != fbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, name);
            fbo = name;
            count();
            viewportDirty = scissorDirty = true;
        }
        // Encoding on write is switched on for sRGB textures alone; for the window it stays off.
        const bool wantSrgb = t && !t->isBackBuffer() && t->m_desc.format == Format::R8G8B8A8_UNorm_SRGB;
        if (wantSrgb != srgb) {
            wantSrgb ? glEnable(GL_FRAMEBUFFER_SRGB) : glDisable(GL_FRAMEBUFFER_SRGB);
            srgb = wantSrgb;
            count();
        }
        flip = t && !t->isBackBuffer();
    }

    // Makes a pending clear of t now. Binds t's framebuffer; the caller binds its own back.
    void settle(Texture2D& t) {
        if (!t.m_clearPending) return;
        // Goes through bindTarget so that the sRGB state fits t as well: GL encodes the clear
        // colour just as it does a shader's output.
        bindTarget(&t);
        clearBound(t);
    }

    // Clears the bound target t with its pending colour, whatever the scissor and write mask.
    void clearBound(Texture2D& t) {
        t.m_clearPending = false;
        // glClear obeys the scissor test and the colour mask, whereas a Direct3D clear covers the
        // whole view. Both are lifted for the clear and put back from the shadows, so the next
        // draw finds them as they were.
        const bool hadScissor = scissorTest;
        const uint8_t mask = colorMask;
        if (hadScissor) glDisable(GL_SCISSOR_TEST);
        if (mask != ColorWriteAll) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // glClearBufferfv leaves the window untouched on Mesa; glClear clears both kinds of target.
        glClearColor(t.m_clearColor[0], t.m_clearColor[1], t.m_clearColor[2], t.m_clearColor[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        if (hadScissor) glEnable(GL_SCISSOR_TEST);
        if (mask != ColorWriteAll) setColorMask(mask);
        // Counted once, when it was asked for.
    }

    // Read from the caller's bound view, not from the framebuffer GL has, so it is meaningful once
    // prepareDraw has bound that same view.
    uint32_t targetHeight() const { return rtv ? rtv->m_texture->m_desc.height : 0; }

    void applyBlend() {
        if (appliedBlend == SerialOf(blend)) return;
        const BlendDesc& d = blend ? blend->m_desc : kDefaultBlend;
        // Entry 0 is the one that counts, as OMSetRenderTargets keeps just the first view.
        const RenderTargetBlendDesc& rt = d.renderTarget[0];
        rt.blendEnable ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBlendFuncSeparate(BlendFactor(rt.srcBlend), BlendFactor(rt.destBlend), BlendFactor(rt.srcBlendAlpha),
                            BlendFactor(rt.destBlendAlpha));
        glBlendEquationSeparate(BlendEquation(rt.blendOp), BlendEquation(rt.blendOpAlpha));
        setColorMask(rt.renderTargetWriteMask);
        d.alphaToCoverageEnable ? glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE) : glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        // The factor has no shadow of its own and travels with the state object, which is why
        // OMSetBlendState resets appliedBlend when the factor changes.
        glBlendColor(blendFactor[0], blendFactor[1], blendFactor[2], blendFactor[3]);
        appliedBlend = SerialOf(blend);
        count();
    }

    // Keeps the shadow in step with GL. clearBound and resolveInto read it to learn whether a mask
    // is in force, so a bare glColorMask has to be undone by its caller.
    void setColorMask(uint8_t mask) {
        glColorMask(mask & ColorWriteRed, mask & ColorWriteGreen, mask & ColorWriteBlue, mask & ColorWriteAlpha);
        colorMask = mask;
    }

    void setScissorTest(bool on) {
        on ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        scissorTest = on;
    }

    void applyRaster() {
        if (appliedRaster == SerialOf(raster) && appliedRasterFlip == flip) return;
        const RasterizerDesc& d = raster ? raster->m_desc : kDefaultRasterizer;
        if (d.cullMode == CullMode::None) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(d.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
        }
        // Clip space keeps the winding Direct3D sees on screen; the y flip of offscreen targets
        // mirrors it.
        const bool clockwise = flip == d.frontCounterClockwise;
        // With frontCounterClockwise false, the window has flip false, the two are equal and GL_CW
        // is set. An offscreen target has flip true, they differ, and GL_CCW is set.
        glFrontFace(clockwise ? GL_CW : GL_CCW);
        glPolygonMode(GL_FRONT_AND_BACK, d.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
        setScissorTest(d.scissorEnable);
        // The two settings are opposites: where Direct3D does not clip by depth, GL has to clamp
        // it.
        d.depthClipEnable ? glDisable(GL_DEPTH_CLAMP) : glEnable(GL_DEPTH_CLAMP);
        if (d.depthBias != 0 || d.slopeScaledDepthBias != 0) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // The slope-scaled bias is GL's factor and the constant bias its units, so the
            // arguments come in the reverse order of the Direct3D fields.
            glPolygonOffset(d.slopeScaledDepthBias, float(d.depthBias));
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        appliedRaster = SerialOf(raster);
        appliedRasterFlip = flip;
        count();
    }

    // Direct3D multisamples triangles whatever the state says; the antialiased-line state
    // (antialiasedLineEnable without multisampleEnable) only changes how lines are drawn.
    void applyMultisample() {
        const RasterizerDesc& d = raster ? raster->m_desc : kDefaultRasterizer;
        // Gives 0 in one case: a line topology with antialiasedLineEnable set and
        // multisampleEnable clear. The same state with triangles gives 1, so this needs a shadow
        // apart from the rasterizer's serial.
        const int want = IsLineTopology(topology) && d.antialiasedLineEnable && !d.multisampleEnable ? 0 : 1;
        if (want == multisample) return;
        want ? glEnable(GL_MULTISAMPLE) : glDisable(GL_MULTISAMPLE);
        multisample = want;
        count();
    }

    void applyDepth() {
        if (appliedDepth == SerialOf(depth)) return;
        const DepthStencilDesc& d = depth ? depth->m_desc : kDefaultDepthStencil;
        // Targets have no depth buffer, so depth testing is left off whatever the description says.
        // FIXME: depth and stencil attachments are not made.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(d.depthWriteMask == DepthWriteMask::All);
        glDepthFunc(Compare(d.depthFunc));
        glDisable(GL_STENCIL_TEST);
        appliedDepth = SerialOf(depth);
        count();
    }

    void applyViewport() {
        if (!viewportDirty) return;
        const Viewport& v = viewport;
        // GL measures up from the bottom. In a 600 pixel high window a viewport at y 100 with
        // height 200 starts at 600 - 100 - 200 = 300; offscreen it stays at 100.
        const float y = flip ? v.topLeftY : float(targetHeight()) - v.topLeftY - v.height;
        glViewport(GLint(v.topLeftX), GLint(y), GLsizei(v.width), GLsizei(v.height));
        glDepthRange(v.minDepth, v.maxDepth);
        viewportDirty = false;
        count();
    }

    void applyScissor() {
        if (!scissorDirty) return;
        const Rect& r = scissor;
        // An inverted rectangle becomes an empty one, since glScissor rejects negative sizes.
        const int32_t w = std::max(0, r.right - r.left), h = std::max(0, r.bottom - r.top);
        // The box's lower edge is its GL origin in the window: with a height of 600 and bottom at
        // 250, y is 350.
        const int32_t y = flip ? r.top : int32_t(targetHeight()) - r.bottom;
        glScissor(r.left, y, w, h);
        scissorDirty = false;
        count();
    }

    // Finds the linked program for the bound shader pair in a map kept on the vertex shader, keyed
    // by the pixel shader's serial, and links it on first use. A failed link keeps its entry, so
    // it is not tried again at the next draw; the null result makes prepareDraw give up.
    Program* program_() {
        auto [it, inserted] = vs->m_programs.try_emplace(ps->serial());
        Program& p = it->second;
        if (inserted) link(p);
        return p.program ? &p : nullptr;
    }

    // Links the bound pair and gathers what later draws need: uniform locations with their slots,
    // the texture units, and room for the uploaded versions. On failure it logs GL's message and
    // leaves p.program unset.
    void link(Program& p) {
        const GLuint prog = glCreateProgram();
        glAttachShader(prog, vs->m_shader);
        glAttachShader(prog, ps->m_shader);
        glLinkProgram(prog);
        GLint ok = GL_FALSE;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint length = 0;
            glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &length);
            // At least one byte, as GL may report a length of 0; c_str() below then cuts the text
            // at its terminator.
            std::string log(size_t(std::max(length, 1)), '\0');
            glGetProgramInfoLog(prog, GLsizei(log.size()), nullptr, log.data());
            sys::win::WriteDebugOutput("sys/d3d11: program link failed: " + std::string(log.c_str()) + "\n");
            glDeleteProgram(prog);
            return;
        }
        p.program = prog;
        p.yFlipLocation = glGetUniformLocation(prog, "hvn_YFlip");
        for (const auto& cb : vs->m_blob.constantBuffers)
            p.vsConstants.push_back({glGetUniformLocation(prog, cb.uniform.c_str()), cb.slot, cb.vec4Count});
        for (const auto& cb : ps->m_blob.constantBuffers)
            p.psConstants.push_back({glGetUniformLocation(prog, cb.uniform.c_str()), cb.slot, cb.vec4Count});
        // One entry per constant buffer uniform, those of the vertex shader first. uploadConstants
        // walks the uniforms in the same order, so the two must change together.
        p.uploaded.assign(p.vsConstants.size() + p.psConstants.size(), 0);
        // glUniform calls act on the program in use, so this one is made current, and the shadow
        // is told so that prepareDraw does not bind it again.
        glUseProgram(prog);
        program = prog;
        for (const auto& t : ps->m_blob.textures) {
            // A texture's unit is its index in p.units: a shader whose single texture sits in slot
            // 5 reads it from unit 0. Textures beyond the limit get no unit.
            if (p.units.size() >= kPSResourceSlots) break;
            glUniform1i(glGetUniformLocation(prog, t.uniform.c_str()), GLint(p.units.size()));
            p.units.push_back({t.textureSlot, t.samplerSlot});
        }
        if (p.yFlipLocation >= 0) glUniform1f(p.yFlipLocation, 1.0f);
        // Mirrors the uniform's value in this program, so prepareDraw sends a new one just when
        // the kind of target changes.
        p.lastFlip = 1.0f;
    }

    // Skips a uniform when the version of the buffer in its slot equals the one last sent to this
    // program. The versions are kept per program because uniform values belong to the program
    // object, not to the context.
    void uploadConstants(Program& p) {
        size_t i = 0;
        auto upload = [&](const std::vector<Program::Uniform>& uniforms, const auto& slots) {
            for (const Program::Uniform& u : uniforms) {
                // Advances for skipped uniforms too; otherwise later ones would be compared with
                // another uniform's version.
                auto& last = p.uploaded[i++];
                const Buffer* b = u.slot < slots.size() ? slots[u.slot].get() : nullptr;
                if (!b || u.location < 0) continue;
                if (last == b->m_version) continue;
                // Limited to the whole vec4s the buffer holds: 40 bytes give 2, even if the shader
                // declares 4, so GL does not read past m_cpu.
                const uint32_t vec4s = std::min<uint32_t>(u.vec4Count, uint32_t(b->m_cpu.size() / 16));
                glUniform4fv(u.location, GLsizei(vec4s), reinterpret_cast<const float*>(b->m_cpu.data()));
                last = b->m_version;
                count();
            }
        };
        upload(p.vsConstants, vsConstants);
        upload(p.psConstants, psConstants);
    }

    // Pending clears of the textures the program reads; before its own target is bound.
    void settleSampled(const Program& p) {
        for (const Program::Unit& u : p.units) {
            const ShaderResourceView* view = u.textureSlot < views.size() ? views[u.textureSlot].get() : nullptr;
            if (view && view->m_texture->m_clearPending) settle(*view->m_texture);
        }
    }

    // Brings texture and sampler bindings in line for the units this program uses. Units beyond
    // them keep what they had, and their shadows stay valid.
    void bindUnits(const Program& p) {
        for (size_t unit = 0; unit < p.units.size(); ++unit) {
            const Program::Unit& u = p.units[unit];
            const ShaderResourceView* view = u.textureSlot < views.size() ? views[u.textureSlot].get() : nullptr;
            std::pair<GLenum, GLuint> want{GL_TEXTURE_2D, zeroTexture};
            if (view) want = {view->m_texture->m_desc.sampleCount > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, view->m_texture->m_texture};
            const SamplerState* s = u.samplerSlot < samplers.size() ? samplers[u.samplerSlot].get() : nullptr;
            // Sampler 0 makes the unit use the texture's own parameters.
            const GLuint sampler = s ? s->m_sampler : 0;
            if (units[unit] != want) {
                glActiveTexture(GLenum(GL_TEXTURE0 + unit));
                glBindTexture(want.first, want.second);
                units[unit] = want;
                count();
            }
            if (unitSamplers[unit] != sampler) {
                glBindSampler(GLuint(unit), sampler);
                unitSamplers[unit] = sampler;
                count();
            }
        }
    }

    // The index buffer binding and the attribute pointers are stored in the vertex array object,
    // so vao has to be the bound one here.
    void applyAttributes() {
        if (indexDirty) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer ? indexBuffer->m_buffer : 0);
            indexDirty = false;
            count();
        }
        if (!attributesDirty) return;
        uint32_t enabled = 0;
        if (layout) {
            for (const InputLayout::Attribute& a : layout->m_attributes) {
                const Buffer* vb = vertexBuffers[a.inputSlot].get();
                const detail::FormatInfo* f = detail::FindFormat(a.format);
                // An attribute with no usable buffer, no known format or a location past the 32
                // bit mask is left out, and its array ends up disabled.
                if (!vb || !vb->m_buffer || !f || a.location >= 32) continue;
                glBindBuffer(GL_ARRAY_BUFFER, vb->m_buffer);
                // GL takes the byte offset into the bound buffer in the form of a pointer: a slot
                // offset of 64 plus an attribute offset of 12 gives 76.
                const auto* pointer = reinterpret_cast<const void*>(uintptr_t(offsets[a.inputSlot]) + a.offset);
                if (f->integer)
                    glVertexAttribIPointer(a.location, f->components, f->pixelType, GLsizei(strides[a.inputSlot]), pointer);
                else
                    glVertexAttribPointer(a.location, f->components, f->pixelType, f->normalized, GLsizei(strides[a.inputSlot]), pointer);
                // A divisor of 0 advances the attribute per vertex, 1 per instance, and 2 after
                // two instances.
                glVertexAttribDivisor(a.location, a.perInstance ? a.stepRate : 0);
                enabled |= 1u << a.location;
            }
        }
        for (uint32_t i = 0; i < 32; ++i) {
            const uint32_t bit = 1u << i;
            if ((enabled & bit) && !(enabledAttributes & bit)) glEnableVertexAttribArray(i);
            if (!(enabled & bit) && (enabledAttributes & bit)) glDisableVertexAttribArray(i);
        }
        enabledAttributes = enabled;
        attributesDirty = false;
        count();
    }

    // False when nothing can be drawn (no target or no shaders).
    bool prepareDraw() {
        // The order of the steps matters. Deletions are checked before a shadow is relied on,
        // sampled textures are settled before the target is bound because settling binds their
        // framebuffers, and the target comes before raster, viewport and scissor state, which
        // depend on flip. The program has to be in use before its uniforms are set.
        if (!rtv || !vs || !ps) return false;
        checkDeletions();
        Program* p = program_();
        if (!p) return false;
        settleSampled(*p);
        bindTarget(rtv->m_texture.get());
        // Made here, with the target already bound, so a clear followed by a draw costs no further
        // framebuffer change.
        if (rtv->m_texture->m_clearPending) clearBound(*rtv->m_texture);
        if (program != p->program) {
            glUseProgram(p->program);
            program = p->program;
            count();
        }
        const float yFlip = flip ? -1.0f : 1.0f;
        if (p->yFlipLocation >= 0 && p->lastFlip != yFlip) {
            glUniform1f(p->yFlipLocation, yFlip);
            p->lastFlip = yFlip;
            count();
        }
        applyBlend();
        applyDepth();
        applyRaster();
        applyMultisample();
        applyViewport();
        applyScissor();
        // Works on the program made current above, as glUniform4fv takes no program argument.
        uploadConstants(*p);
        bindUnits(*p);
        applyAttributes();
        return true;
    }

    // Binds a framebuffer reading the texture's level as GL_READ_FRAMEBUFFER; the caller binds
    // the target's framebuffer back.
    void levelFbo(Texture2D& t, uint32_t level) {
        // A framebuffer apart from the texture's own, whose attachment is level 0 and has to stay
        // so for rendering.
        if (!readFbo) glGenFramebuffers(1, &readFbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.m_texture, GLint(level));
        fbo = kUnknownName;  // GL_FRAMEBUFFER's read half moved
    }

    // A single-sample texture and framebuffer of the given size, kept for resolves.
    GLuint scratch(uint32_t width, uint32_t height) {
        // One size is kept at a time, so resolves that alternate between two sizes allocate the
        // storage anew at each change.
        if (scratchWidth != width || scratchHeight != height) {
            if (!scratchTexture) glGenTextures(1, &scratchTexture);
            if (!scratchFbo) glGenFramebuffers(1, &scratchFbo);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, scratchTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The texture was bound to unit 0 behind bindUnits' back, so the shadow gives up what
            // it knew of that unit.
            units[0] = {0, kUnknownName};
            glBindFramebuffer(GL_FRAMEBUFFER, scratchFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratchTexture, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo == kUnknownName ? 0 : fbo);
            scratchWidth = width;
            scratchHeight = height;
        }
        return scratchFbo;
    }

    // One draw into dst (the window, or a single-sample texture of src's size): averages the
    // samples, turning the rows over into the window. GL state the draw used or that would
    // change it is set aside and the shadows told.
    void resolveInto(Texture2D& src, Texture2D& dst) {
        const uint32_t w = src.m_desc.width, h = src.m_desc.height;
        if (!resolvePass) resolvePass = std::make_unique<detail::ResolvePass>();
        const GLuint dstFbo = fboOf(dst);
        glBindFramebuffer(GL_FRAMEBUFFER, dstFbo);
        // Set without bindTarget, so flip may still describe the previous target. That does no
        // harm to the next draw, whose prepareDraw calls bindTarget and sets it again.
        fbo = dstFbo;
        // These calls go past the shadows, which is why appliedBlend and appliedRaster are reset
        // after the draw. The scissor test and colour mask go through their setters and need no
        // reset.
        glDisable(GL_BLEND);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (scissorTest) setScissorTest(false);
        if (colorMask != ColorWriteAll) setColorMask(ColorWriteAll);
        if (srgb) {
            glDisable(GL_FRAMEBUFFER_SRGB);
            srgb = false;
        }
        const bool drawn = resolvePass->draw(src.m_texture, src.m_desc.sampleCount, w, h, dst.isBackBuffer());
        // applyAttributes changes whichever vertex array is bound, so vao has to be back before
        // the next draw.
        glBindVertexArray(vao);
        appliedBlend = appliedRaster = kUnknownSerial;
        program = kUnknownName;
        units[0] = {0, kUnknownName};
        viewportDirty = scissorDirty = true;
        count();
        if (drawn) return;
        if (!dst.isBackBuffer()) {  // no program: a blit
            blit(fboOf(src), false, dstFbo, false, w, h);
            return;
        }
        // Into the window, two blits.
        const GLuint resolved = scratch(w, h);
        // The first blit resolves the samples between equal rectangles, as GL demands equal sizes
        // of a multisample blit; the second turns the rows over.
        blit(fboOf(src), false, resolved, false, w, h);
        blit(resolved, false, 0, true, w, h);
    }

    // Blits src into dst (same size), with GL's draw state that affects blits turned off for it.
    // A transfer between the window and an offscreen target turns the rows over.
    void blit(GLuint srcFbo, bool srcWindow, GLuint dstFbo, bool dstWindow, uint32_t width, uint32_t height) {
        // Both the scissor test and sRGB encoding would change what a blit writes. They are
        // switched directly and put back at the end, so the shadows stay true.
        const bool hadScissor = scissorTest;
        if (hadScissor) glDisable(GL_SCISSOR_TEST);
        if (srgb) glDisable(GL_FRAMEBUFFER_SRGB);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, srcFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dstFbo);
        const GLint w = GLint(width), h = GLint(height);
        // Naming the destination's y range as h to 0 mirrors the image: with a height of 600,
        // source row 0 lands in row 599.
        if (srcWindow != dstWindow)
            glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        else
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Rejoins the read and draw halves of the binding, which the shadow treats as one.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo == kUnknownName ? 0 : fbo);
        if (hadScissor) glEnable(GL_SCISSOR_TEST);
        if (srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    }
};

// Creates GL names right away, so the device's context has to be current when this runs. A core
// profile cannot draw without a vertex array, and the one made here is the one the attribute
// shadows describe.
DeviceContext::DeviceContext(Device& device, detail::TokenPtr token) : m(std::make_unique<Impl>(*this, device, std::move(token))) {
    glGenVertexArrays(1, &m->vao);
    glBindVertexArray(m->vao);
    // Rows are passed without padding. Under GL's default alignment of 4, a row of 3 bytes would
    // be taken to occupy 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m->units.fill({0, kUnknownName});
    // Starts as unknown instead of 0, so the first draw sets the sampler of the units it uses.
    m->unitSamplers.fill(kUnknownName);
    const uint8_t zero[4] = {0, 0, 0, 0};
    glGenTextures(1, &m->zeroTexture);
    glBindTexture(GL_TEXTURE_2D, m->zeroTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, zero);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

DeviceContext::~DeviceContext() {
    // A removed device's context is never made current again: its names stay with it.
    if (Failed(m->device.GetDeviceRemovedReason())) {
        if (m->resolvePass) m->resolvePass->forgetNames();
        return;
    }
    if (m->scratchFbo) glDeleteFramebuffers(1, &m->scratchFbo);
    if (m->scratchTexture) glDeleteTextures(1, &m->scratchTexture);
    glDeleteTextures(1, &m->zeroTexture);
    if (m->readFbo) glDeleteFramebuffers(1, &m->readFbo);
    m->resolvePass.reset();
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &m->vao);
}

void DeviceContext::OMSetRenderTargets(std::span<const std::shared_ptr<RenderTargetView>> views) {
    // The first view is the one kept. An empty span unbinds the target, and draws are then skipped
    // by prepareDraw.
    m->rtv = views.empty() ? nullptr : views[0];
    // The y of both is worked out from the target's height, so they are due again for a new
    // target.
    m->viewportDirty = m->scissorDirty = true;
}

void DeviceContext::OMSetBlendState(const std::shared_ptr<BlendState>& state, const float blendFactor[4], uint32_t sampleMask) {
    // A null factor means ones, as in Direct3D.
    float factor[4] = {1, 1, 1, 1};
    if (blendFactor) std::copy(blendFactor, blendFactor + 4, factor);
    // applyBlend compares just the serial, so the same state object with a new factor would
    // otherwise be skipped and the old factor kept.
    if (!std::equal(factor, factor + 4, m->blendFactor) || m->sampleMask != sampleMask) m->appliedBlend = kUnknownSerial;
    m->blend = state;
    std::copy(factor, factor + 4, m->blendFactor);
    m->sampleMask = sampleMask;
}

void DeviceContext::OMSetDepthStencilState(const std::shared_ptr<DepthStencilState>& state, uint32_t stencilRef) {
    m->depth = state;
    m->stencilRef = stencilRef;
}

// Records the clear without touching GL. A second clear before the texture is used simply replaces
// the colour, and a resolve that covers the whole texture drops it. It is counted here, as
// clearBound does not count. The colour has to point to four floats.
void DeviceContext::ClearRenderTargetView(const std::shared_ptr<RenderTargetView>& view, const float color[4]) {
    if (!view || !view->m_texture) return;
    Texture2D& t = *view->m_texture;
    t.m_clearPending = true;
    std::copy(color, color + 4, t.m_clearColor);
    ++m_stateCalls;
}

void DeviceContext::RSSetState(const std::shared_ptr<RasterizerState>& state) {
    // Needs no dirty flag: applyRaster compares serials at the next draw, so switching away and
    // back in between costs no GL call.
    m->raster = state;
}

void DeviceContext::RSSetViewports(std::span<const Viewport> viewports) {
    // An empty span keeps the viewport set before; RSSetScissorRects does likewise with its
    // rectangle.
    if (viewports.empty()) return;
    const Viewport& v = viewports[0];
    if (std::memcmp(&v, &m->viewport, sizeof v) == 0) return;
    m->viewport = v;
    m->viewportDirty = true;
}

void DeviceContext::RSSetScissorRects(std::span<const Rect> rects) {
    if (rects.empty()) return;
    const Rect& r = rects[0];
    if (r.left == m->scissor.left && r.top == m->scissor.top && r.right == m->scissor.right && r.bottom == m->scissor.bottom) return;
    m->scissor = r;
    m->scissorDirty = true;
}

void DeviceContext::VSSetShader(const std::shared_ptr<VertexShader>& shader) {
    // Linking waits for the next draw, when both halves of the pair are known.
    m->vs = shader;
}

void DeviceContext::PSSetShader(const std::shared_ptr<PixelShader>& shader) {
    m->ps = shader;
}

void DeviceContext::VSSetConstantBuffers(uint32_t start, std::span<const std::shared_ptr<Buffer>> buffers) {
    // Buffers that would land past the last slot are dropped, and slots outside the given range
    // keep theirs. No flag is set, since uploadConstants compares versions at the draw.
    for (size_t i = 0; i < buffers.size() && start + i < kConstantBufferSlots; ++i) m->vsConstants[start + i] = buffers[i];
}

void DeviceContext::PSSetConstantBuffers(uint32_t start, std::span<const std::shared_ptr<Buffer>> buffers) {
    for (size_t i = 0; i < buffers.size() && start + i < kConstantBufferSlots; ++i) m->psConstants[start + i] = buffers[i];
}

void DeviceContext::PSSetShaderResources(uint32_t start, std::span<const std::shared_ptr<ShaderResourceView>> views) {
    // A null view in the span unbinds its slot, and bindUnits then puts zeroTexture there.
    for (size_t i = 0; i < views.size() && start + i < kPSResourceSlots; ++i) m->views[start + i] = views[i];
}

void DeviceContext::PSSetSamplers(uint32_t start, std::span<const std::shared_ptr<SamplerState>> samplers) {
    for (size_t i = 0; i < samplers.size() && start + i < kSamplerSlots; ++i) m->samplers[start + i] = samplers[i];
}

void DeviceContext::IASetInputLayout(const std::shared_ptr<InputLayout>& layout) {
    if (m->layout == layout) return;
    m->layout = layout;
    m->attributesDirty = true;
}

void DeviceContext::IASetVertexBuffers(uint32_t start, std::span<const std::shared_ptr<Buffer>> buffers, const uint32_t* strides,
                                       const uint32_t* offsets) {
    for (size_t i = 0; i < buffers.size() && start + i < kVertexBufferSlots; ++i) {
        const size_t slot = start + i;
        const uint32_t stride = strides ? strides[i] : 0, offset = offsets ? offsets[i] : 0;
        // One changed slot makes applyAttributes specify the whole layout again, so a repeated
        // binding must not raise the flag.
        if (m->vertexBuffers[slot] == buffers[i] && m->strides[slot] == stride && m->offsets[slot] == offset) continue;
        m->vertexBuffers[slot] = buffers[i];
        m->strides[slot] = stride;
        m->offsets[slot] = offset;
        m->attributesDirty = true;
    }
}

void DeviceContext::IASetIndexBuffer(const std::shared_ptr<Buffer>& buffer, Format format, uint32_t offset) {
    // GL takes the index format and offset as arguments of the draw call, so a change in those
    // alone needs no new binding.
    if (m->indexBuffer != buffer) m->indexDirty = true;
    m->indexBuffer = buffer;
    // Formats other than R32_UInt are read as 16 bit indices.
    m->indexFormat = format == Format::R32_UInt ? Format::R32_UInt : Format::R16_UInt;
    m->indexOffset = offset;
}

void DeviceContext::IASetPrimitiveTopology(PrimitiveTopology topology) {
    m->topology = topology;
}

void DeviceContext::Draw(uint32_t vertexCount, uint32_t startVertex) {
    // Stricter than enter(): it returns whenever the context could not be made current, even if
    // the device has not been removed.
    if (!m->device.ensureCurrent()) return;
    if (m->topology == PrimitiveTopology::Undefined || !m->prepareDraw()) return;
    glDrawArrays(kTopology[size_t(m->topology)], GLint(startVertex), GLsizei(vertexCount));
}

void DeviceContext::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) {
    if (!m->device.ensureCurrent()) return;
    if (m->topology == PrimitiveTopology::Undefined || !m->indexBuffer || !m->prepareDraw()) return;
    const bool wide = m->indexFormat == Format::R32_UInt;
    // An offset in bytes: with m_indexOffset 100 and startIndex 6 it is 112 for 16 bit indices and
    // 124 for 32 bit ones.
    const uintptr_t offset = m->indexOffset + uintptr_t(startIndex) * (wide ? 4 : 2);
    glDrawElementsBaseVertex(kTopology[size_t(m->topology)], GLsizei(indexCount), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(offset), baseVertex);
}

Result DeviceContext::Map(const std::shared_ptr<Buffer>& buffer, MapType type, MappedSubresource* out) {
    return Map(buffer, type, 0, out);
}

// Serves two kinds of storage. A buffer with a GL name hands out GL's own mapped memory, which
// ends with Unmap; the others hand out m_cpu. A buffer that is already mapped is refused, so maps
// do not nest.
Result DeviceContext::Map(const std::shared_ptr<Buffer>& buffer, MapType type, uint32_t /*flags*/, MappedSubresource* out) {
    if (!buffer || !out || buffer->m_mapped) return kInvalidArg;
    const BufferDesc& d = buffer->m_desc;
    const bool read = type == MapType::Read || type == MapType::ReadWrite;
    const bool writable = (d.bindFlags & BindConstantBuffer) || d.usage == Usage::Dynamic || d.usage == Usage::Staging;
    // Reading takes a staging buffer; writing takes a constant, dynamic or staging one. A Read map
    // of a dynamic buffer therefore returns kInvalidArg.
    if (read ? d.usage != Usage::Staging : !writable) return kInvalidArg;
    if (buffer->m_buffer) {
        // GL's own memory: nothing is copied on unmap. Discard gives fresh storage while draws
        // still read the old; no-overwrite promises not to touch what they read, so neither
        // waits (and the do-not-wait flag has nothing to refuse).
        if (!m->device.ensureCurrent()) return Failed(m->device.GetDeviceRemovedReason()) ? kDeviceRemoved : kFail;
        GLbitfield access = GL_MAP_WRITE_BIT;
        if (type == MapType::WriteDiscard) access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        // GL neither waits nor checks here, so the caller has to keep off the ranges that pending
        // draws still read.
        if (type == MapType::WriteNoOverwrite) access |= GL_MAP_UNSYNCHRONIZED_BIT;
        // Binding to this target disturbs neither the index buffer stored in the vertex array nor
        // GL_ARRAY_BUFFER.
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_buffer);
        void* data = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(d.byteWidth), access);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        if (!data) return kFail;
        // The second flag tells Unmap that GL has a mapping to end; memory buffers leave it false.
        buffer->m_mapped = buffer->m_mappedGL = true;
        *out = {data, d.byteWidth, d.byteWidth};
        return kOk;
    }
    // The memory copy is sized on first use and starts as zeros; later maps see the earlier
    // contents.
    if (buffer->m_cpu.size() != d.byteWidth) buffer->m_cpu.assign(d.byteWidth, 0);
    buffer->m_mapped = true;
    *out = {buffer->m_cpu.data(), d.byteWidth, d.byteWidth};
    return kOk;
}

void DeviceContext::Unmap(const std::shared_ptr<Buffer>& buffer) {
    if (!buffer || !buffer->m_mapped) return;
    buffer->m_mapped = false;
    buffer->changed();
    if (!buffer->m_mappedGL) return;
    buffer->m_mappedGL = false;
    if (!m->device.ensureCurrent()) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_buffer);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

Result DeviceContext::Map(const std::shared_ptr<Texture2D>& texture, MapType type, MappedSubresource* out) {
    return Map(texture, 0, type, 0, out);
}

Result DeviceContext::Map(const std::shared_ptr<Texture2D>& texture, uint32_t subresource, MapType type, uint32_t /*flags*/,
                          MappedSubresource* out) {
    // Staging and dynamic textures live in memory here, filled by the copies that read into them,
    // so a map never waits. A removed device's copies did nothing: there is nothing to read.
    if (Failed(m->device.GetDeviceRemovedReason())) return kDeviceRemoved;
    // m_mappedLevel is negative while nothing is mapped, so one level of a texture can be mapped
    // at a time.
    if (!texture || !out || texture->m_mappedLevel >= 0 || subresource >= texture->m_desc.mipLevels) return kInvalidArg;
    const Usage usage = texture->m_desc.usage;
    const bool read = type == MapType::Read || type == MapType::ReadWrite;
    // Staging textures accept the map types for reading and writing alike, dynamic ones just those
    // that do not read.
    if (usage != Usage::Staging && !(usage == Usage::Dynamic && !read)) return kInvalidArg;
    texture->m_mappedLevel = int32_t(subresource);
    const size_t pitch = texture->levelPitch(subresource);
    *out = {texture->m_cpu.data() + texture->levelOffset(subresource), uint32_t(pitch),
            uint32_t(pitch * texture->levelHeight(subresource))};
    return kOk;
}

void DeviceContext::Unmap(const std::shared_ptr<Texture2D>& texture, uint32_t subresource) {
    if (!texture || texture->m_mappedLevel != int32_t(subresource)) return;
    texture->m_mappedLevel = -1;
    // A dynamic texture's memory goes to GL at this point. The null box and the pitch of 0 stand
    // for the whole level with tightly packed rows.
    if (texture->m_desc.usage == Usage::Dynamic)
        UpdateSubresource(texture, subresource, nullptr, texture->m_cpu.data() + texture->levelOffset(subresource), 0);
}

void DeviceContext::Unmap(const std::shared_ptr<Texture2D>& texture) {
    Unmap(texture, 0);
}

void DeviceContext::UpdateSubresource(const std::shared_ptr<Buffer>& buffer, const void* data, size_t size) {
    if (!m->enter()) return;
    if (!buffer || !data || buffer->m_mapped) return;
    // Writes from the start of the buffer and cuts data that is longer than it; shorter data
    // leaves the rest as it was.
    const size_t n = std::min<size_t>(size, buffer->m_desc.byteWidth);
    buffer->changed();
    if (!buffer->m_buffer) {
        if (buffer->m_cpu.size() != buffer->m_desc.byteWidth) buffer->m_cpu.assign(buffer->m_desc.byteWidth, 0);
        std::memcpy(buffer->m_cpu.data(), data, n);
        return;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->m_buffer);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(n), data);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    // Counts bytes sent to GL; updates of memory buffers have returned above.
    m_copiedBufferBytes += n;
}

void DeviceContext::UpdateSubresource(const std::shared_ptr<Texture2D>& texture, const Rect* box, const void* data, uint32_t rowPitch) {
    UpdateSubresource(texture, 0, box, data, rowPitch);
}

// Writes a box of one level, or the whole level for a null box. A texture without a GL name is
// written in memory, the rest through glTexSubImage2D. Unmap, CopyResource and
// CopySubresourceRegion rely on it for their uploads.
void DeviceContext::UpdateSubresource(const std::shared_ptr<Texture2D>& texture, uint32_t subresource, const Rect* box, const void* data,
                                      uint32_t rowPitch) {
    if (!m->enter()) return;
    if (!texture || !data || texture->isBackBuffer() || subresource >= texture->m_desc.mipLevels) return;
    const uint32_t level = subresource;
    Rect r{0, 0, int32_t(texture->levelWidth(level)), int32_t(texture->levelHeight(level))};
    if (box) {
        // A box that is empty or reaches outside the level drops the whole update; it is not
        // clipped.
        if (box->left < 0 || box->top < 0 || box->right > r.right || box->bottom > r.bottom || box->left >= box->right || box->top >= box->bottom)
            return;
        r = *box;
    }
    const detail::FormatInfo* f = detail::FindFormat(texture->m_desc.format);
    const uint32_t width = uint32_t(r.right - r.left), height = uint32_t(r.bottom - r.top);
    // A pitch of 0 means packed rows: 100 pixels of 4 bytes give 400.
    const uint32_t pitch = rowPitch ? rowPitch : width * f->size;
    if (!texture->m_texture) {  // staging
        const size_t rowBytes = texture->levelPitch(level);
        uint8_t* base = texture->m_cpu.data() + texture->levelOffset(level);
        // Copied row by row, because the caller's pitch and the level's own may differ.
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(base + (size_t(r.top) + y) * rowBytes + size_t(r.left) * f->size, static_cast<const uint8_t*>(data) + size_t(y) * pitch,
                        size_t(width) * f->size);
        return;
    }
    // GL_UNPACK_ROW_LENGTH counts pixels, so the pitch has to be a whole number of them: 1024
    // bytes at 4 per pixel give 256.
    if (texture->m_desc.sampleCount > 1 || pitch % f->size != 0) return;
    // A clear left pending would be made later and wipe out the pixels uploaded here.
    m->settle(*texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->m_texture);
    // The upload leaves this texture on unit 0, so the shadow records it.
    m->units[0] = {GL_TEXTURE_2D, texture->m_texture};
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / f->size));
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.left, r.top, GLsizei(width), GLsizei(height), f->pixelFormat, f->pixelType, data);
    // This is context-wide state, and 0 makes later uploads use their own width again.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Takes its route by where the pixels live: from memory it is an upload, between GL textures or
// the window a blit, and from GL to memory a read-back. The sizes have to match, as nothing is
// scaled.
void DeviceContext::CopyResource(const std::shared_ptr<Texture2D>& dst, const std::shared_ptr<Texture2D>& src) {
    if (!m->enter()) return;
    m->checkDeletions();
    if (!dst || !src || dst == src) return;
    const Texture2DDesc &dd = dst->m_desc, &sd = src->m_desc;
    if (dd.width != sd.width || dd.height != sd.height) return;
    // Both clears have to be made before the copy: the source does not hold its colour until then,
    // and a late clear of the destination would erase the copied pixels.
    m->settle(*src);
    m->settle(*dst);
    // Levels past the first (same chains only) copy as regions.
    for (uint32_t level = 1; level < std::min(dd.mipLevels, sd.mipLevels); ++level) CopySubresourceRegion(dst, level, 0, 0, src, level, nullptr);
    if (!src->m_texture && !src->isBackBuffer()) {  // from staging memory
        UpdateSubresource(dst, nullptr, src->m_cpu.data(), 0);
        return;
    }
    GLuint srcFbo = m->fboOf(*src);
    // glReadPixels cannot read a multisampled framebuffer and a multisample blit cannot be relied
    // on to mirror rows, so the samples are resolved first and the rest works on the result.
    if (sd.sampleCount > 1) {
        const GLuint resolved = m->scratch(sd.width, sd.height);
        m->blit(srcFbo, false, resolved, false, sd.width, sd.height);
        srcFbo = resolved;
    }
    if (dst->m_texture || dst->isBackBuffer()) {
        if (dd.sampleCount > 1) return;  // GL cannot blit into a multisampled target
        m->blit(srcFbo, src->isBackBuffer(), m->fboOf(*dst), dst->isBackBuffer(), sd.width, sd.height);
        return;
    }
    const detail::FormatInfo* f = detail::FindFormat(dd.format);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, srcFbo);
    glReadPixels(0, 0, GLsizei(sd.width), GLsizei(sd.height), f->pixelFormat, f->pixelType, dst->m_cpu.data());
    glBindFramebuffer(GL_FRAMEBUFFER, m->fbo == kUnknownName ? 0 : m->fbo);
    if (src->isBackBuffer()) {  // the window's row 0 is its bottom
        const size_t rowBytes = size_t(dd.width) * f->size;
        std::vector<uint8_t> row(rowBytes);
        // Swaps rows from both ends towards the middle: with a height of 5, rows 0 and 4 and then
        // 1 and 3 trade places, and row 2 stays.
        for (uint32_t y = 0; y < dd.height / 2; ++y) {
            uint8_t* a = dst->m_cpu.data() + y * rowBytes;
            uint8_t* b = dst->m_cpu.data() + (dd.height - 1 - y) * rowBytes;
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
        }
    }
}

// Copies a box between single levels of two textures that are neither multisampled nor the window,
// so no rows need turning over. A request that does not fit is dropped whole.
void DeviceContext::CopySubresourceRegion(const std::shared_ptr<Texture2D>& dst, uint32_t dstSubresource, uint32_t dstX, uint32_t dstY,
                                          const std::shared_ptr<Texture2D>& src, uint32_t srcSubresource, const Rect* srcBox) {
    if (!m->enter()) return;
    m->checkDeletions();
    if (!dst || !src || dst->isBackBuffer() || src->isBackBuffer() || dst->m_desc.sampleCount > 1 || src->m_desc.sampleCount > 1) return;
    if (dstSubresource >= dst->m_desc.mipLevels || srcSubresource >= src->m_desc.mipLevels) return;
    // The formats may differ as long as their pixels take the same number of bytes.
    if (FormatSize(dst->m_desc.format) != FormatSize(src->m_desc.format)) return;
    Rect r{0, 0, int32_t(src->levelWidth(srcSubresource)), int32_t(src->levelHeight(srcSubresource))};
    if (srcBox) {
        if (srcBox->left < 0 || srcBox->top < 0 || srcBox->right > r.right || srcBox->bottom > r.bottom || srcBox->left >= srcBox->right ||
            srcBox->top >= srcBox->bottom)
            return;
        r = *srcBox;
    }
    const uint32_t w = uint32_t(r.right - r.left), h = uint32_t(r.bottom - r.top);
    // Added in 64 bits, because a dstX close to the 32 bit limit would otherwise wrap round and
    // pass the test.
    if (uint64_t(dstX) + w > dst->levelWidth(dstSubresource) || uint64_t(dstY) + h > dst->levelHeight(dstSubresource)) return;
    m->settle(*src);
    m->settle(*dst);
    const detail::FormatInfo* f = detail::FindFormat(dst->m_desc.format);
    if (!src->m_texture) {  // from memory: an upload (or a memory copy into another staging texture)
        const size_t pitch = src->levelPitch(srcSubresource);
        // Points at the box's first pixel. With a pitch of 1024 and 4 byte pixels, left 8 and top
        // 2 start 2 * 1024 + 8 * 4 = 2080 bytes into the level.
        const uint8_t* from = src->m_cpu.data() + src->levelOffset(srcSubresource) + size_t(r.top) * pitch + size_t(r.left) * f->size;
        const Rect to{int32_t(dstX), int32_t(dstY), int32_t(dstX + w), int32_t(dstY + h)};
        UpdateSubresource(dst, dstSubresource, &to, from, uint32_t(pitch));
        return;
    }
    // From GL: read through a framebuffer on the source level.
    m->levelFbo(*src, srcSubresource);
    if (dst->m_texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, dst->m_texture);
        m->units[0] = {GL_TEXTURE_2D, dst->m_texture};
        glCopyTexSubImage2D(GL_TEXTURE_2D, GLint(dstSubresource), GLint(dstX), GLint(dstY), r.left, r.top, GLsizei(w), GLsizei(h));
    } else {
        const size_t pitch = dst->levelPitch(dstSubresource);
        // Spaces the rows by the full width of the level, so the box lands in place and the pixels
        // beside it stay untouched.
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(dst->levelWidth(dstSubresource)));
        glReadPixels(r.left, r.top, GLsizei(w), GLsizei(h), f->pixelFormat, f->pixelType,
                     dst->m_cpu.data() + dst->levelOffset(dstSubresource) + size_t(dstY) * pitch + size_t(dstX) * f->size);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    // levelFbo left the shadow unknown, so this binds 0, and the next bindTarget binds its target
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, m->fbo == kUnknownName ? 0 : m->fbo);
}

void DeviceContext::ResolveSubresource(const std::shared_ptr<Texture2D>& dst, const std::shared_ptr<Texture2D>& src) {
    if (!m->enter()) return;
    m->checkDeletions();
    // Needs a multisampled source and a single-sample destination; other pairs are ignored.
    if (!dst || !src || src->m_desc.sampleCount <= 1 || dst->m_desc.sampleCount != 1) return;
    const uint32_t w = src->m_desc.width, h = src->m_desc.height;
    const bool sameSize = dst->m_desc.width == w && dst->m_desc.height == h;
    if (dst->isBackBuffer()) {
        // A source larger than the window in either direction is ignored, not cropped.
        if (w > dst->m_desc.width || h > dst->m_desc.height) return;
        m->settle(*src);
        // The same size writes every pixel; a smaller source lands in the bottom-left corner.
        if (sameSize) dst->m_clearPending = false;
        else m->settle(*dst);
        m->resolveInto(*src, *dst);
        return;
    }
    if (!sameSize || !dst->m_texture) return;
    m->settle(*src);
    // Left set, the flag would make the next use of dst clear the resolved image away.
    dst->m_clearPending = false;  // every pixel is written
    m->resolveInto(*src, *dst);
}

void DeviceContext::Flush() {
    if (!m->device.ensureCurrent()) return;
    glFlush();
}

// The window's viewport and scissor are placed from its height, so a resize moves them in GL even
// though the caller's values have not changed.
void DeviceContext::backBufferResized() {
    m->viewportDirty = m->scissorDirty = true;
}

// Makes a deferred clear happen at the request of code outside this class. With nothing pending it
// returns before touching the context. The texture's framebuffer stays bound afterwards, which the
// next prepareDraw corrects from the fbo shadow.
void DeviceContext::makePendingClear(Texture2D& texture) {
    if (!texture.m_clearPending) return;
    if (!m->enter()) return;
    m->checkDeletions();
    m->settle(texture);
}

// For use after textures were bound without this class knowing: the next bindUnits binds the units
// it needs again. The sampler shadows are kept, so sampler bindings have to be left as they were.
void DeviceContext::forgetTextureBindings() {
    m->units.fill({0, kUnknownName});
}

} // namespace hvn::sys::d3d11
