#pragma once
// ruk::CHECKBOX: a label with a square box beside its text and a three-valued check state
// (0 unchecked, positive checked, negative indeterminate). A left click or Space toggles it and
// fires CheckEvent; setting Checked in code fires nothing.
#include "ruk/label.hpp"

namespace ruk {

class CHECKBOX : public LABEL {
public:
    CHECKBOX(COMPONENT* owner, COMPONENT* parent);
    ~CHECKBOX() override;

    void Paint() override;
    void OnMouseUp() override;
    void OnKeyDown() override;
    // The automatic width also makes room for the box and the gap.
    void SetCaption(const hvn::String& caption) override;
    // Also moves the text clear of the box for alignments 0 to 8.
    void SetTextAlign(const hvn::int32& align) override;

    // Changing these leaves TextOffset as it is until SetTextAlign runs again.
    RUK_PROPERTY(hvn::int32, BoxSize)
    RUK_PROPERTY(hvn::int32, BoxGap)
    RUK_PROPERTY(hvn::int32, Checked)

    // The box's offset inside the check box for the current alignment.
    hvn::Point BoxOffset() const;

    EVENT CheckEvent;
    hvn::int32 BoxSize = 16;
    hvn::int32 BoxGap = 3;
    hvn::int32 Checked = 0;

private:
    void ToggleByUser();
};

} // namespace ruk
