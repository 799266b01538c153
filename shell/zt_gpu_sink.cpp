/*
 * Passes the shell's drawing calls on to the 2D renderer, converting between the shell's value
 * types and the renderer's. Meshes are queued in the renderer, while clearing acts on the texture
 * itself, so the queue has to be flushed first. An empty optional means the back buffer for render
 * targets and the renderer's own shader for the adjust constants. The sink's own state is the
 * adjust shader and its constant buffer, kept between calls.
 */
#include "shell/zt_gpu_sink.hpp"

#include "QD/qd_texture.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/media/texture.hpp"
#include "framework/media/texture_region.hpp"

namespace {

hvn::ColorF ColorOf(const hvn::Float4& c) { return hvn::ColorF(c.x, c.y, c.z, c.w); }

} // namespace

void ZT_GPU_SINK::DrawMesh(const hvn::Mesh2D& mesh, const hvn::Texture* texture) {
    if (mesh.vertices.empty() || mesh.indices.empty()) {
        return;
    }
    if (texture != nullptr) {
        m_renderer.addTexturedMesh(*texture, mesh);
    } else {
        m_renderer.addIndexedVertices(mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data(),
                                      mesh.indices.size());
    }
}

hvn::RenderTexture ZT_GPU_SINK::CreateRenderTexture(std::int32_t width, std::int32_t height,
                                                         const hvn::Float4& clear) {
    return hvn::RenderTexture(hvn::Point{width, height}, ColorOf(clear));
}

void ZT_GPU_SINK::ClearRenderTexture(const hvn::RenderTexture& target, const hvn::Float4& color) {
    // Commands already queued for the target draw before it is cleared.
    m_renderer.flush();
    target.clear(ColorOf(color));
}

// An empty result stands for the back buffer, and SetRenderTarget reads it the same way, so a
// caller can save the target and restore it later.
std::optional<hvn::RenderTexture> ZT_GPU_SINK::GetRenderTarget() const {
    const hvn::Optional<hvn::RenderTexture> target = m_renderer.getRenderTarget();
    if (!target.has_value()) {
        return std::nullopt;
    }
    return *target;
}

void ZT_GPU_SINK::SetRenderTarget(const std::optional<hvn::RenderTexture>& target) {
    hvn::Optional<hvn::RenderTexture> to;
    hvn::Optional<hvn::Rect> viewport;
    if (target) {
        to = *target;
        viewport = hvn::Rect(target->size());
    }
    m_renderer.setRenderTarget(to);
    // The whole target; the back buffer goes back to the scene's own viewport.
    m_renderer.setViewport(viewport);
}

const hvn::Texture* ZT_GPU_SINK::TextureOf(const QD_TEXTURE& image) { return image.GetTexture(); }

void ZT_GPU_SINK::SetAdjustShader(const std::optional<hvn::Float4>& constants) {
    if (!constants) {
        m_renderer.setCustomPixelShader(hvn::none);
        return;
    }
    // A failed shader stays in m_adjust as an empty one, so creation is tried once and the error
    // is logged once, not at each frame.
    if (!m_adjust) {
        m_adjust = hvn::PixelShader(U"/shader/adjust.ps", {{U"PSConstants2D", 0}});
        if (m_adjust->isEmpty()) {
            hvn::Logger.write(hvn::LogKind::Error, U"The colour-adjust shader could not be made: the screen is drawn unadjusted");
        }
    }
    if (m_adjust->isEmpty()) {
        return;
    }
    // Slot 1, because the shader was made with PSConstants2D in slot 0.
    m_renderer.setConstants(hvn::ShaderStage::Pixel, 1, m_adjustConstants, &*constants, 1);
    m_renderer.setCustomPixelShader(*m_adjust);
}

// The blur runs along one direction only: the screen pass gives (e, e), a diagonal.
void ZT_GPU_SINK::GaussianBlur(const hvn::RenderTexture& from, const hvn::RenderTexture& to,
                                    const hvn::Vec2& direction) {
    hvn::Shader::GaussianBlur(hvn::TextureRegion(from), to, direction);
}
