#pragma once
// Painting a desktop with the real renderer on a headless device and comparing the picture with
// a reference in tests/ruk/data. To remake a reference after a deliberate change of look, run
// the test with HVN_WRITE_PICTURE set to a PNG path, look at the picture, and copy it over the
// reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/core/text/unicode.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "ruk/desktop.hpp"
#include "tests/support/test_data_dir.hpp"

namespace ruk::test {

// A laid-out desktop of w x h reading `input`, whose pointer is kept off the picture.
inline std::unique_ptr<DESKTOP> PictureDesktop(INPUT_SOURCE& input, hvn::int32 w, hvn::int32 h) {
    auto desktop = std::make_unique<DESKTOP>(input);
    desktop->SetBounds({0, 0, w, h});
    desktop->Align(desktop->Rect);
    desktop->Realign();
    return desktop;
}

// Runs one desktop update and paints the desktop into a render texture of its own, so the
// picture does not depend on the scene; the caller flushes the renderer before reading.
inline void PaintInto(DESKTOP& desktop, const hvn::RenderTexture& target) {
    desktop.Update();
    const hvn::ScopedRenderTarget2D scoped(target);
    desktop.PaintPass();
}

// Reads the target back opaque, writes it where HVN_WRITE_PICTURE says, and compares it with
// the reference `name`.
inline void ExpectMatchesReference(const hvn::RenderTexture& target, const char* name) {
    hvn::Image drawn;
    target.readAsImage(drawn);
    const int width = drawn.width(), height = drawn.height();
    drawn.forEachPixel([](hvn::Color& c) { c.a = 255; });
    if (const char* out = std::getenv("HVN_WRITE_PICTURE")) {
        ASSERT_TRUE(drawn.savePNG(hvn::Unicode::FromUTF8(out), hvn::PNGFilter::None));
    }
    const hvn::Image reference(hvn::Unicode::FromUTF8(hvn::test::DataPath(name)));
    ASSERT_EQ(reference.width(), width);
    ASSERT_EQ(reference.height(), height);
    // Software rasterisers may round edges differently: a few steps per channel anywhere, and a
    // handful of antialiased edge pixels further off.
    int far = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const hvn::Color a = drawn[y][x], b = reference[y][x];
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (d > 48) ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs by " << d;
            if (d > 6) ++far;
        }
    EXPECT_LE(far, width * height / 100);
}

} // namespace ruk::test
