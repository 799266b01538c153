#pragma once
// Transformer2D: multiplies onto or replaces the 2D renderer's local or camera transform (and,
// on request, the cursor's matching one) for its lifetime, then puts back what it found.
#include "framework/core/base/optional.hpp"
#include "framework/core/values/mat3x2.hpp"

namespace hvn {

class Transformer2D {
public:
    // Bit 0: camera (1) or local (0) transform; bit 1: replace (1) or multiply onto (0) it.
    enum class Target : int32 {
        PushLocal = 0,
        PushCamera = 1,
        SetLocal = 2,
        SetCamera = 3,
    };

    // Changes nothing now or later.
    Transformer2D() = default;
    explicit Transformer2D(const Mat3x2& transform, Target target);
    explicit Transformer2D(const Mat3x2& transform, bool transformCursor = false, Target target = Target::PushLocal);
    // The cursor gets its own transform.
    Transformer2D(const Mat3x2& transform, const Mat3x2& cursorTransform, Target target = Target::PushLocal);
    ~Transformer2D();
    Transformer2D(const Transformer2D&) = delete;
    Transformer2D& operator=(const Transformer2D&) = delete;

private:
    void apply(const Mat3x2& transform, const Optional<Mat3x2>& cursorTransform);

    Target m_target = Target::PushLocal;
    Optional<Mat3x2> m_oldTransform;
    Optional<Mat3x2> m_oldCursorTransform;
};

} // namespace hvn
