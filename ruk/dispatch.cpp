// COMPONENT::Dispatch: one message to its handler, then the matching event record.
#include "ruk/component.hpp"
#include "ruk/form.hpp"

namespace ruk {

// Runs the handlers before returning. Callers rely on null being ignored, for instance when Hover
// is empty. The message lives on this stack frame, so a handler must not keep its address.
void Send(COMPONENT* target, hvn::int32 type) {
    if (!target) return;
    MESSAGE message;
    message.Target = target;
    message.Type = type;
    target->Dispatch(&message);
}

namespace {

// A key message's handler, run on the component and then on its enclosing form.
void RouteKey(COMPONENT* c, void (COMPONENT::*handler)()) {
    (c->*handler)();
    // The form's handler runs second, but the caller fires the key event on the component alone.
    if (FORM* form = c->ParentForm()) (form->*handler)();
}

} // namespace

// The handler runs before the event, and it runs even on a disabled component; only the event of
// an input message is held back. Paint, resize and focus events do not depend on being enabled.
hvn::int32 COMPONENT::Dispatch(MESSAGE* message) {
    if (!message) return 0;
    // The event of an input message fires only while enabled.
    const auto fireEnabled = [this](EVENT& event) {
        if (IsEnabled()) event.Fire(this);
    };
    switch (message->Type) {
    case PAINT:
        // The scissor must be in place before Paint draws.
        ApplyScissor();
        Paint();
        if (IsDrawable()) PaintEvent.Fire(this);
        break;
    case RESIZE:
        OnResize();
        ResizeEvent.Fire(this);
        break;
    case SETFOCUS:
        OnSetFocus();
        SetFocusEvent.Fire(this);
        break;
    case KILLFOCUS:
        OnKillFocus();
        KillFocusEvent.Fire(this);
        break;
    case MOUSEENTER:
        OnMouseEnter();
        fireEnabled(MouseEnterEvent);
        break;
    case MOUSELEAVE:
        OnMouseLeave();
        fireEnabled(MouseLeaveEvent);
        break;
    case MOUSEMOVE:
        // The desktop sends MOUSEMOVE every frame, which makes this the repeat timer. LBUTTONDOWN
        // sets the first delay to 120 ms and later ones are 35, so repeats come at the soonest
        // just past 120, 155 and 190 ms.
        if (AutoRepeat && RepeatStopwatch.ElapsedMs() > RepeatDelayMs) {
            RepeatDelayMs = 35;
            RepeatStopwatch.Restart();
            OnMouseDown();
            MouseDownEvent.Fire(this);
        }
        OnMouseMove();
        fireEnabled(MouseMoveEvent);
        break;
    case CLICK:
        OnClick();
        fireEnabled(ClickEvent);
        break;
    case DBLCLICK:
        OnDblClick();
        fireEnabled(DblClickEvent);
        break;
    case LBUTTONDOWN:
        RepeatDelayMs = 120;
        RepeatStopwatch.Restart();
        OnMouseDown();
        fireEnabled(MouseDownEvent);
        break;
    case LBUTTONUP:
        RepeatStopwatch.Stop();
        OnMouseUp();
        fireEnabled(MouseUpEvent);
        break;
    // Right and middle presses share the left button's handler and event but leave the repeat
    // timer alone.
    case RBUTTONDOWN:
    case MBUTTONDOWN:
        OnMouseDown();
        fireEnabled(MouseDownEvent);
        break;
    case RBUTTONUP:
    case MBUTTONUP:
        OnMouseUp();
        fireEnabled(MouseUpEvent);
        break;
    case WHEELDOWN:
        OnWheelDown();
        fireEnabled(WheelDownEvent);
        break;
    case WHEELUP:
        OnWheelUp();
        fireEnabled(WheelUpEvent);
        break;
    case WHEELLEFT:
        OnWheelLeft();
        fireEnabled(WheelLeftEvent);
        break;
    case WHEELRIGHT:
        OnWheelRight();
        fireEnabled(WheelRightEvent);
        break;
    case DRAGBEGIN:
        OnDragBegin();
        fireEnabled(DragBeginEvent);
        break;
    case DRAGOVER:
        OnDragOver();
        fireEnabled(DragOverEvent);
        break;
    case DROP:
        OnDrop();
        fireEnabled(DropEvent);
        break;
    case DRAGEND:
        OnDragEnd();
        fireEnabled(DragEndEvent);
        break;
    case KEYDOWN:
        RouteKey(this, &COMPONENT::OnKeyDown);
        fireEnabled(KeyDownEvent);
        break;
    case KEYUP:
        RouteKey(this, &COMPONENT::OnKeyUp);
        fireEnabled(KeyUpEvent);
        break;
    case KEYREPEAT:
        RouteKey(this, &COMPONENT::OnKeyRepeat);
        fireEnabled(KeyRepeatEvent);
        break;
    case KEYHOLD:
        RouteKey(this, &COMPONENT::OnKeyHold);
        fireEnabled(KeyHoldEvent);
        break;
    case POPUPOPEN:
    // The handler runs on the parent before its children, and no event record fires. The same
    // message is passed down, so Target still names the component it was first sent to.
    case POPUPCLOSE: {
        if (message->Type == POPUPOPEN) OnPopupOpen();
        else OnPopupClose();
        // A handler may reshape the tree; walk a copy.
        const std::vector<COMPONENT*> children = Children;
        for (COMPONENT* child : children) child->Dispatch(message);
        break;
    }
    default: break;
    }
    return 0;
}

} // namespace ruk
