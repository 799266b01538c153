/*
 * Runs a single-line text field with an optional numeric mode. The editor's input step happens
 * inside Paint: RunEditor gives the TEXTEDITOR its frame, and a changed text is copied to
 * EditText. In the numeric modes Value or FValue is the number and the text is its printed form,
 * with ApplyNumber converting between the two. Enter, Escape and focus loss apply the number first
 * and then report the outcome, so a handler finds the settled value.
 */
#include "ruk/edit.hpp"

#include <algorithm>
#include <limits>

#include "framework/core/engine/engine.hpp"
#include "framework/font/font.hpp"
#include "ruk/desktop.hpp"
#include "ruk/number_text.hpp"
#include "ruk/virtual_keys.hpp"
#include "ruk/widget_draw.hpp"

namespace ruk {

namespace {

// The range applies unless both bounds are 0; the upper bound is tested first.
template <class T>
T Clamped(T value, T min, T max) {
    // Lifting the limit needs both bounds at 0, so 0 to 100 is still a real range: -5 becomes 0
    // and 120 becomes 100.
    if (min == 0 && max == 0) return value;
    if (value > max) return max;
    if (value < min) return min;
    return value;
}

} // namespace

bool IsEditShortcut(hvn::uint32 key) noexcept {
    switch (key) {
    case 0x40000043u:
    case 0x40000056u:
    case 0x40000058u:
    case 0x4000005Au:
    case 0xC000005Au: return true;
    default: return false;
    }
}

EDIT::EDIT(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"EDIT";
    TabStop = true;
    CanFocus = true;
    FrameStyle = 1;
    // Without an engine there are no fonts; the editor then takes the font at the first paint.
    Editor = new TEXTEDITOR(hvn::HalvernEngine::instance ? GetFont() : nullptr);
    Editor->MultiLine = false;
    MakeCaptionText(*this, Hint);
}

EDIT::~EDIT() {
    delete Editor;
    Editor = nullptr;
}

bool ClaimEditKey(COMPONENT& field, hvn::uint32 key) {
    // The base handler is named explicitly because a virtual call on an EDIT would come back here
    // through EDIT::OnKey and recurse without end.
    if (field.COMPONENT::OnKey(key)) return true;
    return field.Focused && IsEditShortcut(key);
}

namespace {

bool IsCaptured(const COMPONENT& c) {
    const DESKTOP* desktop = DESKTOP::Instance();
    return desktop && desktop->Capture == &c;
}

} // namespace

bool RunEditor(COMPONENT& field, TEXTEDITOR& editor, const hvn::Rect& view, bool active) {
    if (!editor.Font) {
        editor.Font = field.GetFont();
        editor.Layout();
    }
    editor.ViewRect = view;
    return editor.Update(active, IsCaptured(field));
}

bool EDIT::OnKey(hvn::uint32 key) { return ClaimEditKey(*this, key); }

void EDIT::Paint() {
    if (!IsDrawable()) return;
    const hvn::Point o = AbsoluteOrigin();
    COMPONENT::Paint();
    if (EditText.empty() && !Hint.empty() && CaptionText)
        CaptionText->draw(hvn::Vec2(o.x + 1, o.y + 2), hvn::ColorF(128 / 255.0, 128 / 255.0, 128 / 255.0, 1.0));
    // A field that is not drawable has already returned above, so its editor gets no input step in
    // that frame.
    if (RunEditor(*this, *Editor, hvn::Rect{o.x, o.y, Rect.w, Rect.h}, Active)) {
        EditText = Editor->Text;
        Modified = true;
        EditChangeEvent.Fire(this);
    }
    Editor->Draw();
    DrawFocus(RECT{o.x + 1, o.y + 1, Rect.w - 2, Rect.h - 2});
}

void EDIT::OnSetFocus() {
    Active = true;
    Editor->SelStart = 0;
    Editor->SelLength = Editor->Caret = Editor->Length();
    Editor->Focused = true;
}

void EDIT::FinishOrCancel() {
    // Modified is cleared before the event, so a change is reported as finished once: Enter after
    // typing fires the finish event, and losing the focus with no further change fires the cancel
    // event.
    if (Modified) {
        Modified = false;
        EditFinishEvent.Fire(this);
    } else {
        EditCancelEvent.Fire(this);
    }
}

void EDIT::OnKillFocus() {
    ApplyNumber(true);
    Active = false;
    Editor->Focused = false;
    FinishOrCancel();
}

void EDIT::OnKeyDown() {
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return;
    INPUT_SOURCE& in = desktop->Input();
    if (in.KeyDown(vk::Enter)) {
        ApplyNumber(true);
        FinishOrCancel();
    } else if (in.KeyDown(vk::Escape)) {
        // Escape also takes over the number typed so far and does not bring back the earlier one;
        // clearing Modified makes it count as a cancel.
        ApplyNumber(true);
        Modified = false;
        EditCancelEvent.Fire(this);
    } else if (in.KeyDown(vk::Up)) {
        StepUp();
    } else if (in.KeyDown(vk::Down)) {
        StepDown();
    }
}

bool EDIT::SetText(hvn::StringView text) {
    EditText = hvn::String(text);
    Editor->SetText(EditText);
    return Editor->Update(false, IsCaptured(*this));
}

void EDIT::SetIntRange(hvn::int32 value, hvn::int32 min, hvn::int32 max, hvn::int32 step) {
    Value = value;
    Mode = 1;
    Min = min;
    Max = max;
    Step = step;
    ApplyNumber(false);
}

void EDIT::ApplyNumber(bool parse) {
    if (Mode == 1) {
        // Parsing is for callers whose text is the newer side. After a step the text still holds
        // the old number, so reading it would undo the step.
        if (parse) Value = ParseInt(EditText);
        Value = Clamped(Value, Min, Max);
        SetText(IntToString(Value, 0));
    } else if (Mode == 2) {
        if (parse) FValue = ParseFloat(EditText);
        FValue = Clamped(FValue, FMin, FMax);
        SetText(FloatToString(FValue));
    }
}

void EDIT::StepBy(hvn::int32 sign) {
    if (ReadOnly) return;
    if (Mode == 1) {
        // Saturating, so a step past the int32 range stops at its end.
        const hvn::int64 next = static_cast<hvn::int64>(Value) + sign * static_cast<hvn::int64>(Step);
        // With Value 2147483647 and Step 1 the 64-bit sum is 2147483648, which is cut back to
        // 2147483647 before the narrowing cast; the field's own range applies after that.
        Value = Clamped(static_cast<hvn::int32>(std::clamp<hvn::int64>(next, std::numeric_limits<hvn::int32>::min(),
                                                                       std::numeric_limits<hvn::int32>::max())),
                        Min, Max);
    } else if (Mode == 2) {
        FValue = Clamped(FValue + static_cast<float>(sign) * FStep, FMin, FMax);
    } else {
        ApplyNumber(false);
        return;
    }
    Modified = true;
    EditChangeEvent.Fire(this);
    ApplyNumber(false);
}

void EDIT::StepUp() { StepBy(1); }
void EDIT::StepDown() { StepBy(-1); }

void EDIT::SetReadOnly(const bool& value) {
    ReadOnly = value;
    Editor->Editable = !value;
}

} // namespace ruk
