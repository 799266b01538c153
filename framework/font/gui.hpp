#pragma once
// hvn::CGUI: the GUI subsystem (engine holder slot 4): the framework's default GUI font (M+ 1
// Medium, 20 px) and, on request, a small colour-wheel texture.
#include <memory>

#include "framework/core/interfaces/gui.hpp"
#include "framework/font/font.hpp"
#include "framework/media/texture.hpp"

namespace hvn {

class Image;

class CGUI final : public IHalvernGUI {
public:
    ~CGUI() override;
    void init() override;
    const Font& getFont() const override;
    const Texture& getColorPickerTexture() override;

private:
    // Made by init and on first use: the engine holder builds this subsystem before a handle
    // may exist.
    mutable std::unique_ptr<Font> m_font;
    std::unique_ptr<Texture> m_colorPicker;
};

namespace detail {
// 49 x 49: hue by the angle from straight up (clockwise, degrees in (-180, 180]), saturation by
// the distance from the centre (24 px = 1), value 1.
Image MakeColorWheelImage();
} // namespace detail

} // namespace hvn
