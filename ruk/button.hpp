#pragma once
// ruk::BUTTON: a push button with an optional glyph (one of the cursor's shapes). The widget
// set builds on it; here it carries what forms need for their system buttons.
#include "ruk/component.hpp"

namespace ruk {

class BUTTON : public COMPONENT {
public:
    BUTTON(COMPONENT* owner, COMPONENT* parent);

    void Paint() override;

    // The cursor shape drawn centred on the face as a glyph; 0 = none.
    hvn::int32 GlyphKind = 0;
};

} // namespace ruk
