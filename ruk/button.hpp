#pragma once
// ruk::BUTTON: the toolkit's push button. The same class serves as a command button, a radio
// button (a numbered group among its siblings), a toggle button and a glyph button (a shape of
// the cursor's library drawn on the face: the form's title-bar buttons, scroll arrows, the
// combo box's drop button). A click fires ClickEvent; Space clicks the focused button.
#include "ruk/component.hpp"

namespace ruk {

class BUTTON : public COMPONENT {
public:
    BUTTON(COMPONENT* owner, COMPONENT* parent);
    ~BUTTON() override;

    void Paint() override;
    // Radio and toggle behaviour; runs before the dispatcher fires ClickEvent.
    void OnClick() override;
    // Space clicks the button when KeyClick is set (whether or not it is enabled).
    void OnKeyDown() override;

    virtual const hvn::String& GetCaption() const { return Caption; }
    RUK_PROPERTY(hvn::int32, Glyph)
    RUK_PROPERTY(hvn::int32, Radius)
    RUK_PROPERTY(bool, Gloss)
    RUK_PROPERTY(hvn::int32, Group)
    // Only stores the value: no event, no change to the rest of the group.
    RUK_PROPERTY(bool, Down)
    RUK_PROPERTY(bool, Toggle)
    RUK_PROPERTY(bool, KeyClick)

    // Stores the caption and the text drawn for it.
    void SetCaption(const hvn::String& caption);

    hvn::String Caption;
    // Shape kind drawn centred on the face (the cursor's shapes); 0 = none.
    hvn::int32 Glyph = 0;
    hvn::int32 Radius = 3;
    bool Gloss = true;
    // Radio group among the parent's children; 0 = none.
    hvn::int32 Group = 0;
    bool Down = false;
    // A click on a Down button releases it.
    bool Toggle = false;
    bool KeyClick = true;
};

} // namespace ruk
