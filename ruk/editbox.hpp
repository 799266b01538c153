#pragma once
// ruk::EDITBOX: a caption label and an EDIT in one component, with a small glyph button on the
// left and a "..." button on the right that its owner can show. In hex mode a finished edit is
// rewritten as a hexadecimal colour number, which the box keeps in its Tag.
#include "ruk/component.hpp"

namespace ruk {

class BUTTON;
class EDIT;
class LABEL;

class EDITBOX : public COMPONENT {
public:
    EDITBOX(COMPONENT* owner, COMPONENT* parent);
    ~EDITBOX() override;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    void Paint() override;
    // The buttons follow their own visibility flags as well: a hidden button stays hidden.
    void SetVisible(const bool& value, hvn::int32 mode) override;

    // No setter: a caller that wants the hexadecimal rewrite sets it here.
    virtual bool& GetHexMode() { return HexMode; }
    RUK_GETTER(bool, GlyphButtonVisible)
    RUK_GETTER(bool, DotsButtonVisible)
    RUK_GETTER(hvn::int32, LabelPosition)

    EDIT* GetEdit() const { return Edit; }
    LABEL* GetLabel() const { return Label; }
    // 0 top, 1 bottom, 2 left, 3 right; other values are stored without effect.
    void SetLabelPosition(const hvn::int32& position);
    void SetButtonVisible(const bool& value);
    void SetGlyphButtonVisible(const bool& value);
    // In hex mode rewrites the EDIT's number as "0x" and 6 digits (label Tag not 0) or 8; then
    // fires FinishEvent.
    void FormatHex();

    COMPONENT* Panel = nullptr;
    BUTTON* GlyphButton = nullptr;
    BUTTON* DotsButton = nullptr;
    EDIT* Edit = nullptr;
    LABEL* Label = nullptr;
    bool HexMode = false;
    bool GlyphButtonVisible = false;
    bool DotsButtonVisible = true;
    hvn::int32 LabelPosition = 0;
    EVENT GlyphClickEvent, GlyphDblClickEvent, DotsClickEvent, DotsDblClickEvent, SpareEvent, FinishEvent;

private:
    static void ShowButton(BUTTON* button, bool value);
};

} // namespace ruk
