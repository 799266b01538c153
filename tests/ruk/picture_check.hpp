#pragma once
// Compares a painted render texture with a reference picture in tests/ruk/data. With
// HVN_WRITE_PICTURE set to a PNG path the painted picture is written there first, to be looked
// at and copied over the reference after a deliberate change of look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "framework/core/unicode.hpp"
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

inline void ExpectPictureMatches(const hvn::RenderTexture& target, const char* reference_name) {
    hvn::Image drawn;
    target.readAsImage(drawn);
    drawn.forEachPixel([](hvn::Color& c) { c.a = 255; });
    if (const char* out = std::getenv("HVN_WRITE_PICTURE")) {
        ASSERT_TRUE(drawn.savePNG(hvn::Unicode::FromUTF8(out), hvn::PNGFilter::None));
    }
    const hvn::Image reference(hvn::Unicode::FromUTF8(hvn::test::DataPath(reference_name)));
    ASSERT_EQ(reference.width(), drawn.width());
    ASSERT_EQ(reference.height(), drawn.height());
    // Software rasterisers may round edges differently: a few steps per channel anywhere, and a
    // handful of antialiased edge pixels further off.
    int far = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const hvn::Color a = drawn[y][x], b = reference[y][x];
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (d > 48) ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs by " << d;
            if (d > 6) ++far;
        }
    EXPECT_LE(far, drawn.width() * drawn.height() / 100);
}

} // namespace ruk::test
