/*
 * Stands in for the GPU by making up IDs and keeping lists of what was asked for. Textures and
 * render targets take their IDs from one counter that starts at 1, so no two share an ID and 0 is
 * left to mean none.
 */
#include "shell/zt_recording_sink.hpp"

#include "QD/qd_texture.hpp"

namespace {

// Handles of the sink's own made-up IDs; a texture subsystem ignores IDs it never issued.
struct RecordedTexture : hvn::Texture {
    explicit RecordedTexture(hvn::AssetID id) : Texture(id) {}
};

struct RecordedRenderTexture : hvn::RenderTexture {
    explicit RecordedRenderTexture(hvn::AssetID id) : RenderTexture(id) {}
};

} // namespace

void ZT_RECORDING_SINK::DrawMesh(const hvn::Mesh2D& mesh, const hvn::Texture* texture) {
    // The states are copied now, so later setter calls leave this record as it is.
    meshes.push_back({mesh, texture ? texture->id() : 0, texture != nullptr, blend, colorAdd, colorMul,
                      target ? target->id() : 0, adjust});
}

hvn::RenderTexture ZT_RECORDING_SINK::CreateRenderTexture(std::int32_t width, std::int32_t height,
                                                          const hvn::Float4& clear) {
    const hvn::AssetID id = NextId();
    created.push_back({id, width, height, clear});
    return RecordedRenderTexture(id);
}

void ZT_RECORDING_SINK::ClearRenderTexture(const hvn::RenderTexture& to, const hvn::Float4& color) {
    clears.emplace_back(to.id(), color);
}

const hvn::Texture* ZT_RECORDING_SINK::TextureOf(const QD_TEXTURE& image) {
    if (!image.IsDecoded()) {
        return nullptr;
    }
    // Keyed by the reference's address. Map nodes do not move, so the returned pointer stays good
    // as more images are added.
    auto [it, added] = m_textures.try_emplace(&image);
    if (added) {
        it->second = RecordedTexture(NextId());
    }
    return &it->second;
}
