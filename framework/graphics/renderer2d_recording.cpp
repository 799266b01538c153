/*
 * Turns 2D drawing operations into comparable records instead of GPU work. The setters only change
 * the current state; an add operation then calls begin(), which copies that state into a new entry
 * of m_pending, and Args appends the operation's values to that entry. State therefore has to be
 * set before the primitive it should apply to. Constant pushes go to a list of their own, tied to
 * the calls by position. flush() turns the pending list into the last flushed one, while the state
 * carries over into the next frame.
 */
#include "framework/graphics/renderer2d_recording.hpp"

#include <initializer_list>

#include "framework/graphics/particle2d.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/mesh2d.hpp"

namespace hvn {

namespace {

// Appends values in the flattening order of the header.
struct Args {
    // Refers to the args of a call stored inside m_pending, so an Args must not be used after
    // another begin(), which may move the calls to new storage.
    std::vector<float>& out;

    // The other overloads all end up here. An integer would match the float and bool overloads
    // equally well and not compile, which is why counts and IDs are cast to float first.
    Args& operator<<(float value) {
        out.push_back(value);
        return *this;
    }
    Args& operator<<(bool value) { return *this << (value ? 1.0f : 0.0f); }
    Args& operator<<(const Float2& v) { return *this << v.x << v.y; }
    Args& operator<<(const Vec2& v) { return *this << Float2(v); }
    // A style takes five floats, so whatever follows a leading style starts at index 5.
    Args& operator<<(const LineStyle& s) {
        return *this << static_cast<float>(s.dotOffset) << s.hasCap << s.isRound << s.isDotted << s.hasAlignedDot;
    }
    Args& operator<<(const Float4& v) { return *this << v.x << v.y << v.z << v.w; }
    Args& operator<<(const FloatRect& r) { return *this << r.left << r.top << r.right << r.bottom; }
    Args& operator<<(const Vertex2D& v) { return *this << v.pos << v.tex << v.color; }
    // Takes one float when empty and three when set, so the positions of later arguments depend on
    // this flag.
    Args& operator<<(const Optional<Float2>& v) {
        if (!v) return *this << 0.0f;
        return *this << 1.0f << *v;
    }
    // A fixed-size array: its elements.
    template <class T>
    Args& all(const T* values, size_t count) {
        // Arrays need this loop: given to << directly, one would decay to a pointer and pick the
        // bool overload, recording a single 1.
        for (size_t i = 0; i < count; ++i) *this << values[i];
        return *this;
    }
    // A variable-size array: its element count, then its elements.
    template <class T>
    Args& counted(const T* values, size_t count) {
        // Three Float2 points give seven floats: 3, x0, y0, x1, y1, x2, y2. The count tells a
        // reader where the elements end.
        return (*this << static_cast<float>(count)).all(values, count);
    }
};

} // namespace

// Replaces the calls of the flush before, so flushing with nothing pending leaves lastFlushed()
// empty. Constant pushes are dropped rather than handed over and have to be read before the flush.
void RecordingRenderer2D::flush() {
    m_lastFlushed = std::move(m_pending);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly before new calls
    // arrive.
    m_pending.clear();
    m_constantPushes.clear();
    ++m_flushCount;
}

// Forgets the recorded calls, pushes and flush count, but leaves the render states and the
// full-screen draw counts as they are.
void RecordingRenderer2D::clearRecords() {
    m_pending.clear();
    m_lastFlushed.clear();
    m_constantPushes.clear();
    m_flushCount = 0;
}

// Takes a snapshot by value, so later setter calls don't alter calls already recorded. Of the
// samplers only slot 0 is kept; SDF parameters and pixel-shader textures are not part of the
// snapshot. The returned reference is good until the next begin().
DrawCall& RecordingRenderer2D::begin(DrawKind kind) {
    DrawState state;
    state.customPS = m_customPS ? m_customPS->id() : DrawState::NoID;
    state.renderTarget = m_renderTarget ? m_renderTarget->id() : DrawState::NoID;
    state.blend = m_blend;
    state.rasterizer = m_rasterizer;
    state.sampler0 = getSamplerState(0);
    // The flag tells an unset viewport from one set to the same value as a default Rect.
    state.hasViewport = m_viewport.has_value();
    if (m_viewport) state.viewport = *m_viewport;
    state.internalPSConstants = m_internalPSConstants;
    state.colorMul = m_colorMul;
    state.colorAdd = m_colorAdd;
    state.localTransform = m_localTransform;
    state.cameraTransform = m_cameraTransform;
    state.scissorRect = m_scissorRect;
    return m_pending.emplace_back(DrawCall{kind, {}, {}, state});
}

// The untextured begin() leaves state.texture at NoID; this form fills it in afterwards, so the ID
// does not appear among the arguments.
DrawCall& RecordingRenderer2D::begin(DrawKind kind, const Texture& texture) {
    DrawCall& call = begin(kind);
    call.state.texture = texture.id();
    return call;
}

RecordingRenderer2D::RecordingRenderer2D() : m_rasterizer(RasterizerState(RasterizerState::SolidCullNone)) {
    // The renderer's start: clamped linear sampling in every slot.
    for (SamplerState& s : m_samplers) s = SamplerState(SamplerState::Default2D);
}

// Slots 0 to 7 exist; a higher one reads as the default sampler, matching setSamplerState(), which
// ignores it.
SamplerState RecordingRenderer2D::getSamplerState(uint32 slot) const {
    return slot < 8 ? m_samplers[slot] : SamplerState(SamplerState::Default2D);
}

void RecordingRenderer2D::setSamplerState(uint32 slot, const SamplerState& state) {
    if (slot < 8) m_samplers[slot] = state;
}

void RecordingRenderer2D::addTextureRegion(const Texture& texture, const FloatRect& rect, const FloatRect& uv, const Float4& color) {
    Args{begin(DrawKind::TextureRegion, texture).args} << rect << uv << color;
}

// Records 24 floats (4 + 4 + 16) against 12 for the one-colour form, which shares the same kind.
void RecordingRenderer2D::addTextureRegion(const Texture& texture, const FloatRect& rect, const FloatRect& uv, const Float4 colors[4]) {
    Args{begin(DrawKind::TextureRegion, texture).args}.all(&rect, 1).all(&uv, 1).all(colors, 4);
}

void RecordingRenderer2D::addTexturedQuad(const Texture& texture, const Float2 corners[4], const FloatRect& uv, const Float4& color) {
    Args{begin(DrawKind::TexturedQuad, texture).args}.all(corners, 4) << uv << color;
}

void RecordingRenderer2D::addTexturedCircle(const Texture& texture, const Circle& circle, const FloatRect& uv, const Float4& color) {
    Args{begin(DrawKind::TexturedCircle, texture).args} << float(circle.x) << float(circle.y) << float(circle.r) << uv << color;
}

// Writes the same layout as counted() would: the vertex count, then the vertices. The call is held
// by reference because both its arguments and its indices are filled; a second begin() would
// record another call.
void RecordingRenderer2D::addTexturedMesh(const Texture& texture, const Mesh2D& mesh) {
    DrawCall& call = begin(DrawKind::TexturedMesh, texture);
    Args args{call.args};
    args << float(mesh.vertices.size());
    for (const Vertex2D& v : mesh.vertices) args << v.pos << v.tex << v.color;
    call.indices.assign(mesh.indices.begin(), mesh.indices.end());
}

void RecordingRenderer2D::addLine(const LineStyle& style, const Float2& from, const Float2& to, float thickness,
                                  const Float4 colors[2]) {
    (Args{begin(DrawKind::Line).args} << style << from << to << thickness).all(colors, 2);
}

// Corners come first, then colours, not interleaved: 6 + 12 = 18 floats, or 10 with a single
// colour.
void RecordingRenderer2D::addTriangle(const Float2 points[3], const Float4 colors[3]) {
    Args{begin(DrawKind::Triangle).args}.all(points, 3).all(colors, 3);
}

void RecordingRenderer2D::addTriangle(const Float2 points[3], const Float4& color) {
    Args{begin(DrawKind::Triangle).args}.all(points, 3) << color;
}

void RecordingRenderer2D::addRect(const FloatRect& edges, const Float4 colors[4]) {
    (Args{begin(DrawKind::Rect).args} << edges).all(colors, 4);
}

void RecordingRenderer2D::addRect(const FloatRect& edges, const Float4& color) {
    Args{begin(DrawKind::Rect).args} << edges << color;
}

// The inner edges are stored as given, with the thickness beside them; no outer rectangle is
// worked out. Two colours make 13 floats, one makes 9.
void RecordingRenderer2D::addRectFrame(const FloatRect& inner, float thickness, const Float4& innerColor,
                                       const Float4& outerColor) {
    Args{begin(DrawKind::RectFrame).args} << inner << thickness << innerColor << outerColor;
}

void RecordingRenderer2D::addRectFrame(const FloatRect& inner, float thickness, const Float4& color) {
    Args{begin(DrawKind::RectFrame).args} << inner << thickness << color;
}

void RecordingRenderer2D::addCircle(const Float2& center, float r, const Float4& innerColor,
                                    const Float4& outerColor) {
    Args{begin(DrawKind::Circle).args} << center << r << innerColor << outerColor;
}

void RecordingRenderer2D::addCircleFrame(const Float2& center, float rInner, float thickness,
                                         const Float4& innerColor, const Float4& outerColor) {
    Args{begin(DrawKind::CircleFrame).args} << center << rInner << thickness << innerColor << outerColor;
}

void RecordingRenderer2D::addCirclePie(const Float2& center, float r, float startAngle, float angle,
                                       const Float4& innerColor, const Float4& outerColor) {
    Args{begin(DrawKind::CirclePie).args} << center << r << startAngle << angle << innerColor << outerColor;
}

void RecordingRenderer2D::addCirclePie(const Float2& center, float r, float startAngle, float angle,
                                       const Float4& color) {
    Args{begin(DrawKind::CirclePie).args} << center << r << startAngle << angle << color;
}

// Thickness follows the angles here, whereas addCircleFrame() puts it straight after the inner
// radius. Two colours make 14 floats, one makes 10.
void RecordingRenderer2D::addCircleArc(const Float2& center, float rInner, float startAngle, float angle,
                                       float thickness, const Float4& innerColor, const Float4& outerColor) {
    Args{begin(DrawKind::CircleArc).args} << center << rInner << startAngle << angle << thickness << innerColor
                                          << outerColor;
}

void RecordingRenderer2D::addCircleArc(const Float2& center, float rInner, float startAngle, float angle,
                                       float thickness, const Float4& color) {
    Args{begin(DrawKind::CircleArc).args} << center << rInner << startAngle << angle << thickness << color;
}

void RecordingRenderer2D::addEllipse(const Float2& center, float a, float b, const Float4& innerColor,
                                     const Float4& outerColor) {
    Args{begin(DrawKind::Ellipse).args} << center << a << b << innerColor << outerColor;
}

void RecordingRenderer2D::addEllipseFrame(const Float2& center, float aInner, float bInner, float thickness,
                                          const Float4& innerColor, const Float4& outerColor) {
    Args{begin(DrawKind::EllipseFrame).args} << center << aInner << bInner << thickness << innerColor << outerColor;
}

// Eight corner floats and sixteen colour floats make 24; the one-colour form has 12.
void RecordingRenderer2D::addQuad(const Float2 corners[4], const Float4 colors[4]) {
    Args{begin(DrawKind::Quad).args}.all(corners, 4).all(colors, 4);
}

void RecordingRenderer2D::addQuad(const Float2 corners[4], const Float4& color) {
    Args{begin(DrawKind::Quad).args}.all(corners, 4) << color;
}

void RecordingRenderer2D::addRoundRect(const FloatRect& edges, float w, float h, float r, const Float4& color) {
    Args{begin(DrawKind::RoundRect).args} << edges << w << h << r << color;
}

// The length varies with both the point count and the offset: two points without an offset give 5
// + 5 + 1 + 7 = 18 floats, with one 20.
void RecordingRenderer2D::addLineString(const LineStyle& style, const Vec2* points, uint16 count,
                                        const Optional<Float2>& offset, float thickness, bool inner,
                                        const Float4& color, bool isClosed) {
    (Args{begin(DrawKind::LineString).args} << style).counted(points, count)
        << offset << thickness << inner << color << isClosed;
}

// Three vertices without an offset give 7 + 1 + 4 = 12 floats, with one 14. The indices are copied
// as integers, so the caller's arrays may change afterwards.
void RecordingRenderer2D::addPolygon(const Array<Float2>& vertices, const Array<uint16>& indices,
                                     const Optional<Float2>& offset, const Float4& color) {
    DrawCall& call = begin(DrawKind::Polygon);
    Args{call.args}.counted(vertices.data(), vertices.size()) << offset << color;
    call.indices.assign(indices.begin(), indices.end());
}

// Keeps s, c and the offset as separate values and leaves the vertices untransformed. The offset
// is not optional here, so it has no leading flag.
void RecordingRenderer2D::addPolygonTransformed(const Array<Float2>& vertices, const Array<uint16>& indices,
                                                float s, float c, const Float2& offset, const Float4& color) {
    DrawCall& call = begin(DrawKind::PolygonTransformed);
    Args{call.args}.counted(vertices.data(), vertices.size()) << s << c << offset << color;
    call.indices.assign(indices.begin(), indices.end());
}

void RecordingRenderer2D::addPolygonFrame(const Float2* points, size_t count, float thickness, const Float4& color) {
    Args{begin(DrawKind::PolygonFrame).args}.counted(points, count) << thickness << color;
}

namespace {
// Shared by both addSprite() forms. The texture ID is the first argument, which puts the vertex
// count at index 1; state.texture stays NoID for sprites.
void RecordSprite(DrawCall& call, float textureId, const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) {
    (Args{call.args} << textureId).counted(mesh.vertices.data(), mesh.vertices.size())
        << static_cast<float>(startIndex) << static_cast<float>(indexCount);
    // The whole index array is copied, not just the range that startIndex and indexCount select.
    call.indices.assign(mesh.indices.begin(), mesh.indices.end());
}
} // namespace

void RecordingRenderer2D::addSprite(const Texture& texture, const Mesh2D& mesh, uint32 startIndex,
                                    uint32 indexCount) {
    RecordSprite(begin(DrawKind::Sprite), static_cast<float>(texture.id()), mesh, startIndex, indexCount);
}

void RecordingRenderer2D::addSprite(const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) {
    RecordSprite(begin(DrawKind::Sprite), -1.0f, mesh, startIndex, indexCount);
}

// Worked out anew from the stored sizes on each query, so setLetterboxSizes() takes effect at
// once.
LetterboxComposition RecordingRenderer2D::getLetterboxComposition() const {
    return ComputeLetterboxComposition(m_letterboxScene, m_letterboxBackBuffer);
}

void RecordingRenderer2D::setLetterboxSizes(const Point& sceneSize, const Point& backBufferSize) {
    m_letterboxScene = sceneSize;
    m_letterboxBackBuffer = backBufferSize;
}

// An empty texture stores NoID, so an unbound slot reads the same as one never set. Slots from 8
// up are ignored.
void RecordingRenderer2D::setPSTexture(uint32 slot, const Optional<Texture>& texture) {
    if (slot < 8) m_psTextures[slot] = texture ? texture->id() : DrawState::NoID;
}

// Copies both ranges, so the caller's buffers need not outlive the call.
void RecordingRenderer2D::addIndexedVertices(const Vertex2D* vertices, size_t vertexCount, const uint16* indices,
                                             size_t indexCount) {
    DrawCall& call = begin(DrawKind::IndexedVertices);
    Args{call.args}.counted(vertices, vertexCount);
    call.indices.assign(indices, indices + indexCount);
}

// The size and colour functions run here, while recording, so the call holds their results and not
// the particles' raw parameters.
void RecordingRenderer2D::addTexturedParticles(const Texture& texture, const Array<Particle2D>& particles,
                                               ParticleSizeFunction sizeFunction, ParticleColorFunction colorFunction) {
    Args args{begin(DrawKind::TexturedParticles, texture).args};
    args << static_cast<float>(particles.size());
    for (const Particle2D& p : particles)
        args << p.pos << sizeFunction(p.sizeParameter, p.a, p.b) << colorFunction(p.colorParameters, p.a, p.b);
}

void RecordingRenderer2D::setConstants(ShaderStage stage, uint32 slot, const detail::ConstantBufferBase& buffer,
                                       const Float4* data, uint32 num_vectors) {
    // The pending count is also the index of the first call recorded after the push: with two
    // calls pending it is 2, and pending()[2] is the next one. Null data gives an empty vector
    // whatever num_vectors says.
    m_constantPushes.push_back(
        {stage, slot, buffer.byteSize(), data ? std::vector<Float4>(data, data + num_vectors) : std::vector<Float4>{}, m_pending.size()});
}

// Later calls return the same object, so the reference stays good as long as the renderer does.
const Texture& RecordingRenderer2D::getBoxShadowTexture() const {
    if (!m_boxShadowTexture) m_boxShadowTexture.emplace();
    return *m_boxShadowTexture;
}

} // namespace hvn
