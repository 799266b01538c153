#pragma once
// ZT_DEVICE: what the game runtime's primitives need of the shell's device record: the blend kind,
// the sampler settings, the current texture, the shared batch buffer and the primitive draw.
//
// The shell's record (ZT_SHELL_DEVICE: settings, input words, screen targets, the renderer behind
// DrawPrimitives) derives from this; the runtime's tests derive a recording device from it.
// Application thread only.
#include <array>
#include <cstdint>

#include "QD/runtime/zt_vertex.hpp"

class QD_TEXTURE;

enum ZT_BLEND : std::int32_t {
    ZT_BLEND_OPAQUE = 0,
    ZT_BLEND_TRANSLUCENT = 1,
    ZT_BLEND_ADD = 2,
    ZT_BLEND_SUBTRACT = 3,
};

enum ZT_PRIMITIVE : std::int32_t {
    ZT_PRIM_STRIP = 0, // count triangles, count + 2 vertices
    ZT_PRIM_LIST = 1,  // count triangles, 3 x count vertices
    ZT_PRIM_LINES = 2, // count segments, each vertex to the next
};

class ZT_DEVICE {
public:
    // Room of the shared batch: 256 quads of six vertices.
    static constexpr std::int32_t kBatchVertices = 1536;

    ZT_DEVICE() = default;
    ZT_DEVICE(const ZT_DEVICE&) = delete;
    ZT_DEVICE& operator=(const ZT_DEVICE&) = delete;
    virtual ~ZT_DEVICE() = default;

    // Stores the blend kind (0 to 3) and sets the matching renderer state.
    virtual void SetBlendMode(std::int32_t kind) { blend = kind; }
    // Pixel-shader slot 0: filter 1 linear, else point; address 1 repeat, 2 mirror, else clamp.
    virtual void SetSamplerState(std::int32_t filterKind, std::int32_t address) {
        filter = filterKind;
        addressMode = address;
    }
    // Draws count primitives of the kind (ZT_PRIMITIVE) with the current texture and states.
    virtual void DrawPrimitives(std::int32_t kind, std::int32_t count, const ZT_VERTEX* vertices) = 0;
    // Draws count separate segments, vertices 2i to 2i + 1, each in its start vertex's multiply
    // colour, through the renderer's own line drawing (collision outlines).
    virtual void DrawSegments(std::int32_t count, const ZT_VERTEX* pairs) = 0;

    // The screen size in pixels (the tile maps' visible range).
    virtual std::int32_t ScreenW() const { return 640; }
    virtual std::int32_t ScreenH() const { return 480; }

    // Makes a screen target the current texture: 1 the play target, 2 the previous play target;
    // 0 goes back to the runtime's images (texture). False when the device has no such target.
    virtual bool UseScreenTexture(std::int32_t /*which*/) { return false; }

    // Draws the pending batch as a triangle list and closes it; nothing when none is open.
    void FlushBatch() {
        if (pending > 0) {
            DrawPrimitives(ZT_PRIM_LIST, pending / 3, batch.data());
        }
        pending = -1;
    }

    const QD_TEXTURE* texture = nullptr; // current texture; null draws untextured
    std::int32_t blend = ZT_BLEND_OPAQUE;
    std::int32_t filter = 0;
    std::int32_t addressMode = 0;
    std::array<ZT_VERTEX, kBatchVertices> batch{};
    std::int32_t pending = -1; // vertices in the batch; -1 when no batch is open
};
