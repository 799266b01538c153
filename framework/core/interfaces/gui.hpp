#pragma once
// GUI font: engine holder slot 4.

namespace hvn {

class Font;
class Texture;

class IHalvernGUI {
public:
    virtual ~IHalvernGUI() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // The default GUI font (the null font when it could not be made).
    virtual const Font& getFont() const = 0;
    // A 49 x 49 colour wheel, made on first use.
    virtual const Texture& getColorPickerTexture() = 0;
};

} // namespace hvn
