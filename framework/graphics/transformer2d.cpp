/*
 * Swaps a transform into the renderer, and optionally the cursor, on construction and puts the old
 * one back on destruction. The constructors funnel into apply, whose saved matrices tell the
 * destructor what to undo. Nested objects must end in reverse order, since each restores the whole
 * matrix it found.
 */
#include "framework/graphics/transformer2d.hpp"

#include "framework/core/api/cursor.hpp"
#include "framework/graphics/graphics2d.hpp"

namespace hvn {

namespace {

// SetLocal is 2, so bit 0 is clear and bit 1 set: the local transform is replaced.
bool IsCamera(Transformer2D::Target target) { return (static_cast<int32>(target) & 1) != 0; }
bool IsSet(Transformer2D::Target target) { return (static_cast<int32>(target) & 2) != 0; }

const Mat3x2& RendererTransform(bool camera) {
    return camera ? Graphics2D::GetCameraTransform() : Graphics2D::GetLocalTransform();
}
void SetRendererTransform(bool camera, const Mat3x2& matrix) {
    if (camera) Graphics2D::SetCameraTransform(matrix);
    else Graphics2D::SetLocalTransform(matrix);
}
const Mat3x2& CursorTransform(bool camera) {
    return camera ? Cursor::GetCameraTransform() : Cursor::GetLocalTransform();
}
void SetCursorTransform(bool camera, const Mat3x2& matrix) {
    if (camera) Cursor::SetCameraTransform(matrix);
    else Cursor::SetLocalTransform(matrix);
}

} // namespace

Transformer2D::Transformer2D(const Mat3x2& transform, Target target) : Transformer2D(transform, false, target) {}

Transformer2D::Transformer2D(const Mat3x2& transform, bool transformCursor, Target target) : m_target(target) {
    apply(transform, transformCursor ? Optional<Mat3x2>(transform) : Optional<Mat3x2>());
}

Transformer2D::Transformer2D(const Mat3x2& transform, const Mat3x2& cursorTransform, Target target)
    : m_target(target) {
    apply(transform, cursorTransform);
}

void Transformer2D::apply(const Mat3x2& transform, const Optional<Mat3x2>& cursorTransform) {
    const bool camera = IsCamera(m_target);
    const bool replace = IsSet(m_target);
    m_oldTransform = RendererTransform(camera);
    // When multiplying, the new matrix goes on the left of the saved one; swapping them would
    // change the result.
    SetRendererTransform(camera, replace ? transform : transform * *m_oldTransform);
    if (!cursorTransform) return;
    m_oldCursorTransform = CursorTransform(camera);
    SetCursorTransform(camera, replace ? *cursorTransform : *cursorTransform * *m_oldCursorTransform);
}

Transformer2D::~Transformer2D() {
    const bool camera = IsCamera(m_target);
    // A default-constructed object saved nothing, so both tests fail and nothing is touched.
    if (m_oldTransform) SetRendererTransform(camera, *m_oldTransform);
    if (m_oldCursorTransform) SetCursorTransform(camera, *m_oldCursorTransform);
}

} // namespace hvn
