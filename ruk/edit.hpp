#pragma once
// ruk::EDIT: the single-line text field, optionally a number field (integer or float with a
// range and a step). Editing is its TEXTEDITOR's; the field commits on Enter or when it loses
// the focus and cancels on Escape, each after applying the numeric mode, and fires exactly one
// of EditFinishEvent (the text changed since the last finish or cancel) and EditCancelEvent.
#include <memory>

#include "ruk/component.hpp"
#include "ruk/texteditor.hpp"

namespace ruk {

class EDIT : public COMPONENT {
public:
    EDIT(COMPONENT* owner, COMPONENT* parent);
    ~EDIT() override;

    // Claims the clipboard and undo shortcuts while focused, so the form does not act on them.
    bool OnKey(hvn::uint32 key) override;
    void Paint() override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnWheelDown() override { StepDown(); }
    void OnWheelUp() override { StepUp(); }
    void OnKeyDown() override;

    virtual const hvn::String& GetEditText() const { return EditText; }
    // The hint has no setter: write it here and give CaptionText the same text.
    virtual hvn::String& GetHint() { return Hint; }
    RUK_GETTER(bool, ReadOnly)
    // 0 text, 1 integer, 2 float.
    RUK_PROPERTY(hvn::int32, Mode)
    RUK_PROPERTY(hvn::int32, Max)
    RUK_PROPERTY(hvn::int32, Min)
    RUK_PROPERTY(hvn::int32, Step)
    RUK_GETTER(hvn::int32, Value)
    RUK_PROPERTY(float, FMax)
    RUK_PROPERTY(float, FMin)
    RUK_PROPERTY(float, FStep)
    RUK_GETTER(float, FValue)

    // Replaces the text without an event. (Named as the component's text setter but not it: the
    // component's SetText stores the plain Text property; hiding it is meant, so clang's warning
    // about it is off here.)
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    bool SetText(hvn::StringView text);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    // Integer mode with the value, range and step; the text shows the clamped value.
    void SetIntRange(hvn::int32 value, hvn::int32 min, hvn::int32 max, hvn::int32 step);
    // In a numeric mode: reads the number from the text when `parse`, clamps it to the range
    // (unless both bounds are 0) and rewrites the text.
    void ApplyNumber(bool parse);
    void StepUp();
    void StepDown();
    void SetReadOnly(const bool& value);

    TEXTEDITOR* Editor = nullptr;
    bool Modified = false;
    bool Active = false;
    hvn::String EditText;
    hvn::String Hint;
    bool ReadOnly = false;
    hvn::int32 Mode = 0;
    hvn::int32 Max = 0, Min = 0, Step = 1, Value = 0;
    float FMax = 0, FMin = 0, FStep = 1.0f, FValue = 0;
    EVENT EditFinishEvent, EditChangeEvent, EditCancelEvent;

protected:
    // Leaves editing: the finish event when modified (clearing Modified), else the cancel event.
    void FinishOrCancel();

private:
    void StepBy(hvn::int32 sign);
};

// The Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z and Ctrl+Shift+Z key codes a text field keeps from its form.
bool IsEditShortcut(hvn::uint32 key) noexcept;
// A text field's OnKey: a child takes the key, or the focused field claims an editing shortcut.
bool ClaimEditKey(COMPONENT& field, hvn::uint32 key);
// One frame of a text field's editor over `view` (absolute): the field's font when the editor
// was made without one, then the input step with the field's focus and mouse capture. True when
// the text changed.
bool RunEditor(COMPONENT& field, TEXTEDITOR& editor, const hvn::Rect& view, bool active);

} // namespace ruk
