#pragma once
// A stand-in for the sprite batch's reserve: hands out fresh arrays (vertices marked unwritten),
// remembers what it was asked, or refuses. With the colours and checks the builder tests share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "framework/graphics/vertex2d_builder.hpp"

namespace hvn::test {

inline constexpr Float4 kRed{1, 0, 0, 1};
inline constexpr Float4 kBlue{0, 0, 1, 1};

inline void ExpectNear(const Float2& actual, const Float2& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

struct VertexSink {
    std::vector<Vertex2D> vertices;
    std::vector<uint16> indices;
    uint16 base = 0;
    bool refuse = false;
    int calls = 0;

    static Vertex2D Unwritten() {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {{nan, nan}, {nan, nan}, {nan, nan, nan, nan}};
    }

    Vertex2DReservation operator()(uint16 v, uint16 i) {
        ++calls;
        if (refuse) return {};
        vertices.assign(v, Unwritten());
        indices.assign(i, 0xDEAD);
        return {vertices.data(), indices.data(), base};
    }

    bool allPositionsWritten() const {
        for (const Vertex2D& v : vertices)
            if (std::isnan(v.pos.x) || std::isnan(v.pos.y)) return false;
        return true;
    }
    // Every index within [base, base + vertex count).
    bool indicesInRange() const {
        for (uint16 i : indices)
            if (i < base || i >= base + vertices.size()) return false;
        return true;
    }
};

} // namespace hvn::test
