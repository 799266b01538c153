#pragma once
// ruk::CAPTION: a form's title bar. It paints a gradient that shows whether its form is active,
// draws the title, and hands mouse presses, moves and releases to its parent, which is how
// dragging the bar drags the form.
#include "ruk/component.hpp"

namespace ruk {

class CAPTION : public COMPONENT {
public:
    CAPTION(COMPONENT* owner, COMPONENT* parent);
    ~CAPTION() override;

    void Paint() override;
    void OnMouseDown() override;
    void OnMouseMove() override;
    void OnMouseUp() override;

    virtual const hvn::String& GetCaption() const { return Caption; }
    virtual void SetActiveColors(const COLORGROUP& colors) { ActiveColors = colors; }
    virtual const COLORGROUP& GetActiveColors() const { return ActiveColors; }
    virtual void SetInactiveColors(const COLORGROUP& colors) { InactiveColors = colors; }
    virtual const COLORGROUP& GetInactiveColors() const { return InactiveColors; }
    // Sets the title and its drawable text, as BUTTON::SetCaption does.
    void SetCaption(const hvn::String& caption);

    hvn::String Caption;
    COLORGROUP ActiveColors{{{240, 240, 240}, {208, 224, 192}, {208, 224, 192}}};
    COLORGROUP InactiveColors{{{224, 224, 224}, {176, 192, 160}, {128, 144, 112}}};
};

} // namespace ruk
