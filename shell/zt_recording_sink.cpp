#include "shell/zt_recording_sink.hpp"

#include <memory>

#include "QD/qd_texture.hpp"

void ZT_RECORDING_SINK::DrawMesh(const hvn::Mesh2D& mesh, const hvn::Texture* texture) {
    meshes.push_back({mesh, texture ? texture->id() : 0, texture != nullptr, blend, colorAdd, colorMul,
                      target ? target->id() : 0});
}

hvn::RenderTexture ZT_RECORDING_SINK::CreateRenderTexture(std::int32_t width, std::int32_t height,
                                                          const hvn::Float4& clear) {
    const hvn::AssetID id = NextId();
    created.push_back({id, width, height, clear});
    return hvn::RenderTexture(id, std::make_shared<int>(0));
}

void ZT_RECORDING_SINK::ClearRenderTexture(const hvn::RenderTexture& to, const hvn::Float4& color) {
    clears.emplace_back(to.id(), color);
}

std::optional<hvn::Texture> ZT_RECORDING_SINK::TextureOf(const QD_TEXTURE& image) {
    const hvn::Image* decoded = image.GetImage();
    if (decoded == nullptr || decoded->isEmpty()) {
        return std::nullopt;
    }
    auto [it, added] = m_textures.try_emplace(&image);
    if (added) {
        it->second = hvn::Texture(NextId(), std::make_shared<int>(0));
    }
    return it->second;
}
