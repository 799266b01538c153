/*
 * Holds the GUI's font and colour-wheel texture. init() makes the font, the texture waits for its
 * first request, and both go with the object.
 */
#include "framework/font/gui.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/math/hsv.hpp"
#include "framework/media/image.hpp"

namespace hvn {

CGUI::~CGUI() {
    detail::LogDestroyed(U"CGUI");
    m_colorPicker.reset();
    m_font.reset();
}

void CGUI::init() {
    detail::LogInitStarted(U"CGUI");
    // A null font is no reason to stop the engine: GUI text then draws nothing.
    m_font = std::make_unique<Font>(20, Typeface::Medium, FontStyle::Default);
    detail::LogInitialized(U"CGUI");
}

namespace detail {
Image MakeColorWheelImage() {
    constexpr size_t size = 49;
    constexpr int32 c = int32(size / 2);
    Image image(size, size);
    for (size_t y = 0; y < size; ++y) {
        for (size_t x = 0; x < size; ++x) {
            // Measured from pixel centres. For x = 48, y = 24, dx is 24.5 and dy 0.5: the hue is
            // about 91.2 degrees, and the saturation, 24.5 / 24, is clamped to 1.
            const double dx = double(x) + 0.5 - c, dy = double(y) + 0.5 - c;
            double hue = std::atan2(dx, -dy);
            if (hue <= -std::numbers::pi) hue += 2 * std::numbers::pi;
            hue *= 57.29577951308232;
            const double saturation = std::clamp(std::sqrt(dx * dx + dy * dy) / 24, 0.0, 1.0);
            image[y][x] = Color(HSV(hue, saturation, 1.0, 1.0));
        }
    }
    return image;
}
} // namespace detail

const Font& CGUI::getFont() const {
    // Serves a call made before init(), which then replaces this font, so a reference taken
    // earlier does not outlast init().
    if (!m_font) m_font = std::make_unique<Font>();
    return *m_font;
}

const Texture& CGUI::getColorPickerTexture() {
    if (!m_colorPicker) m_colorPicker = std::make_unique<Texture>(detail::MakeColorWheelImage(), TextureDesc::Mipped);
    return *m_colorPicker;
}

} // namespace hvn
