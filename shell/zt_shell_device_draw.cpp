// The drawing side of the shell's device: blend kinds, the runtime's primitives and the screen
// passes of the CRT effect.
#include <algorithm>
#include <array>
#include <cmath>

#include "QD/qd_texture.hpp"
#include "shell/zt_shell_device.hpp"

namespace {

// One colour blend setting: the factors for the drawn colour and for what the target already
// holds.
struct BlendRow {
    bool enable;
    hvn::BlendFactor src;
    hvn::BlendFactor dest;
};
// Indexed by blend kind, so the order of the rows is fixed. The last row drops the source term and
// scales the target by 1 - source: 0.25 drawn over 0.8 leaves 0.8 x 0.75 = 0.6.
constexpr std::array<BlendRow, ZT_BLEND_KIND_COUNT> kBlendKinds = {{
    {false, hvn::BlendFactor::One, hvn::BlendFactor::Zero},
    {true, hvn::BlendFactor::SrcAlpha, hvn::BlendFactor::InvSrcAlpha},
    {true, hvn::BlendFactor::One, hvn::BlendFactor::One},
    {true, hvn::BlendFactor::Zero, hvn::BlendFactor::InvSrcColor},
}};

// 16-bit mesh indices address at most this many vertices.
constexpr std::int32_t kMaxMeshVertices = 65535;

hvn::Float2 At(const ZT_VERTEX& v) { return {v.x, v.y}; }

constexpr hvn::Float4 kDrawWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr hvn::Float4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr hvn::Float4 kClear{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

bool ZT_SHELL_DEVICE::UseScreenTexture(std::int32_t which) {
    // Any value but 1 picks PlayTarget2 here, but it is used only for 2; other values switch back
    // to the runtime's image and return true.
    const std::optional<hvn::RenderTexture>& target = which == 1 ? PlayTarget : PlayTarget2;
    TextureIsTarget = which == 1 || which == 2;
    TargetTexture = TextureIsTarget ? target : std::nullopt;
    // False means a play target was asked for and its slot is empty. TextureIsTarget stays true
    // then, so DrawPrimitives takes the untextured path.
    return !TextureIsTarget || target.has_value();
}

void ZT_SHELL_DEVICE::SetBlendMode(std::int32_t kind) {
    // The kind is kept as given, even when an unknown one falls back to row 0 below.
    blend = kind;
    const bool known = kind >= 0 && kind < ZT_BLEND_KIND_COUNT;
    const BlendRow& row = kBlendKinds[known ? static_cast<std::size_t>(kind) : 0];
    m_sink.SetBlendState(m_sink.GetBlendState().withColour(row.enable, row.src, row.dest));
}

void ZT_SHELL_DEVICE::SetSamplerState(std::int32_t filterKind, std::int32_t address) {
    ZT_DEVICE::SetSamplerState(filterKind, address);
    // Presets: 3 x address (repeat, mirror, clamp) + filter (point, linear).
    const hvn::uint32 addressIndex = address == 1 ? 0 : (address == 2 ? 1 : 2);
    // Address 2 with filter 1 is preset 3 x 1 + 1 = 4.
    m_sink.SetSamplerState(hvn::SamplerState(3 * addressIndex + (filterKind == 1 ? 1 : 0)));
}

void ZT_SHELL_DEVICE::DrawPrimitives(std::int32_t kind, std::int32_t count, const ZT_VERTEX* vertices) {
    if (count <= 0 || vertices == nullptr || kind < ZT_PRIM_STRIP || kind > ZT_PRIM_LINES) {
        return;
    }
    // Pointers, not copies: this runs for every sprite the runtime draws unbatched.
    const hvn::Texture* image = nullptr;
    // A target chosen by UseScreenTexture wins over the runtime's texture, even when it is empty.
    if (TextureIsTarget) {
        image = TargetTexture ? &*TargetTexture : nullptr;
    } else if (texture != nullptr) {
        if (texture->IsRefused()) {
            return; // the memory limit left it out: not shown, not a yellow block in its place
        }
        image = m_sink.TextureOf(*texture);
        if (image == nullptr) {
            // An image that did not decode draws with the null texture.
            if (!m_nullTexture) {
                m_nullTexture.emplace();
            }
            image = &*m_nullTexture;
        }
    }
    // The count is above 0 by now, so the first vertex can be read. The named object lasts to the
    // end of the function and so covers both the quad path and the mesh.
    const ZT_SCOPED_COLOR_ADD add(m_sink, ZT_ArgbToFloat4(vertices[0].offset));
    if (!image) {
        DrawQuads(kind, count, vertices);
        return;
    }
    if (kind == ZT_PRIM_LINES) {
        return;
    }
    // A strip of count triangles needs count + 2 vertices, a list 3 x count. The limits are 65533
    // and 21845 triangles, both exactly 65535 vertices, so no index wraps in 16 bits; triangles
    // past the limit are not drawn.
    const std::int32_t limit = kind == ZT_PRIM_STRIP ? kMaxMeshVertices - 2 : kMaxMeshVertices / 3;
    count = std::min(count, limit);
    const std::int32_t vertexCount = kind == ZT_PRIM_STRIP ? count + 2 : 3 * count;
    hvn::Mesh2D& mesh = ReusedMesh();
    mesh.vertices.resize(static_cast<std::size_t>(vertexCount));
    mesh.indices.resize(static_cast<std::size_t>(3 * count));
    for (std::int32_t i = 0; i < vertexCount; ++i) {
        const ZT_VERTEX& v = vertices[i];
        mesh.vertices[static_cast<std::size_t>(i)] = {At(v), {v.u, v.v}, ZT_ArgbToFloat4(v.mul)};
    }
    hvn::uint16* index = mesh.indices.data();
    for (std::int32_t t = 0; t < count; ++t) {
        // A strip's triangle shares two vertices with the one before, a list's shares none:
        // triangle 2 uses vertices 2, 3, 4 in a strip and 6, 7, 8 in a list.
        const std::int32_t first = kind == ZT_PRIM_STRIP ? t : 3 * t;
        for (std::int32_t corner = 0; corner < 3; ++corner) {
            *index++ = static_cast<hvn::uint16>(first + corner);
        }
    }
    m_sink.DrawMesh(mesh, image);
}

void ZT_SHELL_DEVICE::DrawQuads(std::int32_t kind, std::int32_t count, const ZT_VERTEX* v) {
    if (kind == ZT_PRIM_LINES) {
        DrawLines(count, v);
        return;
    }
    // Strip quads are (2k, 2k + 2, 2k + 3, 2k + 1); list quads the two triangles of a sprite,
    // (6k, 6k + 2, 6k + 5, 6k + 1).
    const bool strip = kind == ZT_PRIM_STRIP;
    // Counted in 64 bits because the count is not capped on this path and three times it can pass
    // the 32-bit range.
    const std::int64_t vertexCount = strip ? std::int64_t{count} + 2 : 3 * std::int64_t{count};
    const std::array<std::int32_t, 4> corners = strip ? std::array<std::int32_t, 4>{0, 2, 3, 1}
                                                      : std::array<std::int32_t, 4>{0, 2, 5, 1};
    const std::int32_t step = strip ? 2 : 6;
    const std::int32_t last = strip ? 3 : 5;
    // Two triangles make a quad. A strip of 3 triangles has 5 vertices: k = 0 draws vertices 0 to
    // 3, k = 1 would need vertex 5 and ends the loop. A list of 1 triangle has 3 vertices and
    // draws nothing.
    for (std::int32_t k = 0; k <= (count - 1) / 2; ++k) {
        const std::int64_t base = std::int64_t{k} * step;
        if (base + last >= vertexCount) {
            break;
        }
        const ZT_VERTEX* q = v + base;
        const hvn::Float4 color = ZT_ArgbToFloat4(q[0].mul);
        if (color.w == 0.0f) {
            continue;
        }
        const hvn::Float2 points[4] = {At(q[corners[0]]), At(q[corners[1]]), At(q[corners[2]]), At(q[corners[3]])};
        m_sink.Shapes().addQuad(points, color);
    }
}

void ZT_SHELL_DEVICE::DrawLines(std::int32_t count, const ZT_VERTEX* pairs) {
    for (std::int32_t j = 0; j < count; ++j) {
        const ZT_VERTEX& from = pairs[2 * j];
        // Both ends take the first vertex's colour; the second vertex gives only its position.
        const hvn::Float4 colors[2] = {ZT_ArgbToFloat4(from.mul), ZT_ArgbToFloat4(from.mul)};
        m_sink.Shapes().addLine(hvn::LineStyle::Default, At(from), At(pairs[2 * j + 1]), 1.0f, colors);
    }
}

void ZT_SHELL_DEVICE::DrawSegments(std::int32_t count, const ZT_VERTEX* pairs) {
    if (count > 0 && pairs != nullptr) {
        DrawLines(count, pairs);
    }
}

void ZT_SHELL_DEVICE::DrawScreenTinted(const hvn::Float4& mul, const hvn::Float4& add, double offsetX,
                                       double offsetY) {
    if (!TextureIsTarget || !TargetTexture) {
        return;
    }
    hvn::Mesh2D& mesh = ReusedMesh();
    // The 33 x 33 points give 1089 vertices, and the 32 x 32 cells of two triangles give 6144
    // indices. The offset goes into the mesh only, so Grid itself does not drift from pass to
    // pass.
    mesh.vertices.reserve(ZT_GRID_VERTICES);
    for (const ZT_VERTEX& g : Grid) {
        mesh.vertices.push_back(
            {{static_cast<float>(g.x + offsetX), static_cast<float>(g.y + offsetY)}, {g.u, g.v}, kDrawWhite});
    }
    constexpr std::int32_t kCells = ZT_GRID_SIDE - 1;
    mesh.indices.reserve(6 * kCells * kCells);
    for (std::int32_t row = 0; row < kCells; ++row) {
        for (std::int32_t col = 0; col < kCells; ++col) {
            const auto v = static_cast<hvn::uint16>(row * ZT_GRID_SIDE + col);
            // The two triangles share the cell's diagonal: cell 0 is 0, 1, 33 and 1, 34, 33.
            for (const hvn::uint16 i : {v, hvn::uint16(v + 1), hvn::uint16(v + ZT_GRID_SIDE), hvn::uint16(v + 1),
                                        hvn::uint16(v + ZT_GRID_SIDE + 1), hvn::uint16(v + ZT_GRID_SIDE)}) {
                mesh.indices.push_back(i);
            }
        }
    }
    // Both are named locals so that they are still alive when DrawMesh runs.
    const ZT_SCOPED_COLOR_MUL scopedMul(m_sink, mul);
    const ZT_SCOPED_COLOR_ADD scopedAdd(m_sink, add);
    m_sink.DrawMesh(mesh, &*TargetTexture);
}

void ZT_SHELL_DEVICE::DrawCurvedScreen(double centerX, double centerY) {
    // The mode is not put back on return, so later draws stay translucent until it is set again.
    SetBlendMode(ZT_BLEND_TRANSLUCENT);
    constexpr std::int32_t n = ZT_GRID_SIDE;
    // The rim as indices into Grid, clockwise: 0 to 32, 32 to 1088, 1088 to 1056, 1056 to 0.
    // Corners come twice, and the walk ends where it began, which closes the band.
    std::array<std::int32_t, 4 * n> border{};
    for (std::int32_t i = 0; i < n; ++i) {
        border[i] = i;                             // top, left to right
        border[n + i] = (i + 1) * n - 1;           // right, top to bottom
        border[2 * n + i] = n * n - 1 - i;         // bottom, right to left
        border[3 * n + i] = (n - 1 - i) * n;       // left, bottom to top
    }
    // How far the band reaches inwards: a centerX of 320 gives 3.2.
    const double inset = centerX * 0.01;
    hvn::Mesh2D& mesh = ReusedMesh();
    mesh.vertices.reserve(2 * border.size());
    for (const std::int32_t index : border) {
        const ZT_VERTEX& g = Grid[static_cast<std::size_t>(index)];
        // The outer edge moves 2 sideways only, away from the centre, and is opaque black; the
        // inner one is fully clear, so the rim fades towards the picture.
        const float outerX = g.x < centerX ? g.x - 2.0f : g.x + 2.0f;
        mesh.vertices.push_back({{outerX, g.y}, {}, kBlack});
        const double dx = centerX - g.x;
        const double dy = centerY - g.y;
        const double length = std::hypot(dx, dy);
        // A border vertex on the centre itself stays where it is.
        const double scale = length > 0.0 ? inset / length : 0.0;
        mesh.vertices.push_back(
            {{static_cast<float>(g.x + dx * scale), static_cast<float>(g.y + dy * scale)}, {}, kClear});
    }
    // Outer and inner vertices alternate, so each run of three is one triangle of the band: 264
    // vertices give 262 triangles.
    for (std::size_t i = 2; i < mesh.vertices.size(); ++i) {
        for (const std::size_t corner : {i - 2, i - 1, i}) {
            mesh.indices.push_back(static_cast<hvn::uint16>(corner));
        }
    }
    m_sink.DrawMesh(mesh, nullptr);
}

void ZT_SHELL_DEVICE::DrawScanline(const hvn::Rect& rect, double y, float alpha) {
    const hvn::Float4 colors[2] = {{0.0f, 0.0f, 0.0f, alpha}, {0.0f, 0.0f, 0.0f, alpha}};
    const auto fy = static_cast<float>(y);
    m_sink.Shapes().addLine(hvn::LineStyle::Default, {static_cast<float>(rect.x), fy},
                            {static_cast<float>(rect.x + rect.w), fy}, 1.0f, colors);
}

void ZT_SHELL_DEVICE::DrawScanlines(hvn::Rect& rect) {
    const std::int32_t style = Settings.ScanlineE;
    if (style < 0 || style > 2) {
        return;
    }
    // A ScanlineN of 50 gives alphas of 0.5 and 0.25.
    const float strong = static_cast<float>(Settings.ScanlineN * 0.01);
    const float weak = static_cast<float>(Settings.ScanlineN * 0.005);
    if (style == 0) {
        SetBlendMode(ZT_BLEND_TRANSLUCENT);
        rect.y += m_scanPhaseA;
        // The step of 2 darkens every second row, and the 0.5 puts a line of thickness 1 on the
        // middle of its pixel row.
        for (std::int32_t i = 0; i <= rect.h / 2; ++i) {
            DrawScanline(rect, rect.y + 2.0 * i + 0.5, strong);
        }
        // Flipped after drawing, so the change shows in the next call; with flicker off the phase
        // keeps its last value.
        if (Settings.Flicker) {
            m_scanPhaseA = 1 - m_scanPhaseA;
        }
    }
    SetBlendMode(ZT_BLEND_TRANSLUCENT);
    for (std::int32_t i = 0; i <= rect.h / 4; ++i) {
        // In each group of 4 rows a strong line has a weak one on either side and one row stays
        // clear. Phase 2 moves the pattern by half a group.
        const double y = rect.y + 4.0 * i + m_scanPhaseB;
        DrawScanline(rect, y + 0.5, strong);
        DrawScanline(rect, y + 1.5, weak);
        DrawScanline(rect, y - 0.5, weak);
    }
    if (Settings.Flicker) {
        m_scanPhaseB = 2 - m_scanPhaseB;
    }
}
