// The desktop's input steps: GatherInput turns the frame's pointer, buttons and wheel into
// messages; DispatchKeys handles Escape for popups, Tab focus cycling and the key messages.
#include <algorithm>
#include <cmath>

#include "ruk/desktop.hpp"
#include "ruk/virtual_keys.hpp"

namespace ruk {

namespace {

constexpr hvn::int32 DoubleClickMs = 500;
// The test is strict: a second press 8 units away no longer counts as a double click.
constexpr hvn::int32 DoubleClickDistance = 8;
constexpr hvn::int32 DragDistance = 3;

// The fraction is cut off, so a move of (2, 2), about 2.83, counts as 2 and does not yet start a
// drag, while (3, 0) does.
hvn::int32 Distance(const hvn::Point& a, const hvn::Point& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return static_cast<hvn::int32>(std::sqrt(dx * dx + dy * dy));
}

} // namespace

COMPONENT* DESKTOP::HitAt(const hvn::Point& point) {
    COMPONENT* hit = PopupComponent ? HitTest(PopupComponent, point) : nullptr;
    if (!hit) hit = HitTest(this, point);
    // The modal limit is lifted while a popup is open, so a popup lying outside the modal form can
    // still be hit.
    if (!ModalForms.empty() && !PopupComponent && !IsDescendant(ModalForms.back(), hit)) hit = nullptr;
    return hit;
}

// The hover state is still set while MOUSELEAVE is handled and already set when MOUSEENTER
// arrives. `old` keeps the erase on the right component should a handler change Hover.
void DESKTOP::SetHover(COMPONENT* hover) {
    if (hover == Hover) return;
    if (Hover) {
        COMPONENT* old = Hover;
        Send(old, MOUSELEAVE);
        old->States.erase(STATE_HOVER);
    }
    Hover = hover;
    if (Hover) {
        Hover->States.insert(STATE_HOVER);
        Send(Hover, MOUSEENTER);
    }
}

// Needs an open popup, as the pointer is used unchecked. It is copied first because a handler may
// clear PopupComponent before the popup is hidden.
void DESKTOP::DismissPopup() {
    COMPONENT* popup = PopupComponent;
    Send(popup, KILLFOCUS);
    Send(this, POPUPCLOSE);
    popup->SetVisible(false, 2);
    PopupComponent = nullptr;
    Hover = nullptr;
}

void DESKTOP::GatherInput() {
    INPUT_SOURCE& in = Input();
    // A ratio of zero or less counts as 1. With UIScale 1.5 and DpiRatio 2 the factor is 0.75, so
    // position 200 becomes 150.
    const double f = UIScale / (DpiRatio > 0 ? DpiRatio : 1.0);
    const hvn::Point pos = in.CursorPos(), delta = in.CursorDelta();
    CursorPos = hvn::Point{static_cast<hvn::int32>(pos.x * f), static_cast<hvn::int32>(pos.y * f)};
    CursorDelta = hvn::Point{static_cast<hvn::int32>(delta.x * f), static_cast<hvn::int32>(delta.y * f)};

    ButtonsDown.clear();
    ButtonsUp.clear();
    ButtonsHeld.clear();
    WheelMoves.clear();
    for (hvn::int32 button = 0; button < 3; ++button) {
        if (in.ButtonDown(button)) ButtonsDown.insert(button);
        if (in.ButtonUp(button)) ButtonsUp.insert(button);
        if (in.ButtonHeld(button)) ButtonsHeld.insert(button);
    }
    const double wheel = in.Wheel(), wheelH = in.WheelH();
    // The numbers 0 to 3 index the message table in Wheel.
    if (wheel < 0) WheelMoves.insert(0);
    if (wheel > 0) WheelMoves.insert(1);
    if (wheelH < 0) WheelMoves.insert(2);
    if (wheelH > 0) WheelMoves.insert(3);

    // Runs before hit testing so pad buttons join the mouse buttons in the same sets. CursorPos is
    // already read, so a stick movement shows up there no sooner than the next frame.
    if (PadCursor && in.PadsEnabled()) PadStep();

    // Hover: the captured component, else the hit, else the desktop.
    COMPONENT* hit = HitAt(CursorPos);
    SetHover(Capture ? Capture : hit ? hit : this);

    const bool anyDown = !ButtonsDown.empty();
    // The press that dismisses a popup is used up: returning here keeps it from also activating a
    // form or pressing what lies underneath. A press on an ancestor of the popup leaves it open.
    if (PopupComponent && anyDown && Hover != PopupComponent && !IsDescendant(PopupComponent, Hover) &&
        !IsDescendant(Hover, PopupComponent)) {
        DismissPopup();
        return;
    }

    // Activation and focus come before the button steps, so a press handler finds its form and
    // focus already updated.
    if (anyDown && Hover) {
        if (FORM* form = Hover->EnclosingForm()) {
            ActivateForm(form, false);
            if (Hover->CanFocus) form->SetFocus(Hover);
        }
    }

    LeftButton();
    OtherButtons();
    Wheel();
    // Sent every frame, even if the cursor rests; the auto-repeat in COMPONENT::Dispatch is driven
    // by it.
    Send(Capture ? Capture : Hover, MOUSEMOVE);
}

double DESKTOP::PadAxis(double v) {
    const double a = std::abs(v);
    if (a <= 0.2) return 0.0;
    const double offset = std::min(a, 1.0) - 0.2;
    return v < 0 ? -offset : offset;
}

void DESKTOP::PadStep() {
    INPUT_SOURCE& in = Input();
    for (hvn::int32 index = 0; index < 4; ++index) {
        const PAD_STATE pad = in.Pad(index);
        if (!pad.Connected) continue;
        const auto button = [this](bool down, bool up, bool held, hvn::int32 number) {
            if (down) ButtonsDown.insert(number);
            if (up) ButtonsUp.insert(number);
            if (held) ButtonsHeld.insert(number);
        };
        button(pad.Button1Down, pad.Button1Up, pad.Button1Held, 0);
        button(pad.Button2Down, pad.Button2Up, pad.Button2Held, 2);
        if (pad.WheelToward) WheelMoves.insert(1);
        if (pad.WheelAway) WheelMoves.insert(0);
        // Full deflection gives 0.8 * 12 = 9.6 units per frame, and a direction button adds 3
        // more.
        double dx = PadAxis(pad.StickX) * 12.0;
        // Cursor y grows downwards, so a pad whose stick reports up as positive has its sign
        // flipped.
        double dy = PadAxis(pad.StickY) * (pad.YUp ? -12.0 : 12.0);
        if (pad.Up) dy -= 3;
        if (pad.Down) dy += 3;
        if (pad.Left) dx -= 3;
        if (pad.Right) dx += 3;
        if (dx != 0.0 || dy != 0.0) in.MoveSystemCursor(dx, dy);
    }
}

void DESKTOP::DragCheck() {
    if (Hover && Hover->DragMode == 1 && Distance(CursorPos, PressPos) >= DragDistance) {
        // The press ends with LBUTTONUP and no CLICK. State 100 is acted on at the next step,
        // which sends DRAGBEGIN.
        Send(Hover, LBUTTONUP);
        Capture = Hover;
        ClickState = 100;
    }
}

void DESKTOP::LeftButton() {
    const bool pressed = ButtonsDown.contains(0);
    const bool released = ButtonsUp.contains(0);
    const hvn::int32 before = ClickState;
    LeftButtonStep(pressed, released);
    // A press and its release inside one frame (the button is up again at its end): the release
    // follows the press in the same frame, or the click would be lost and the press held.
    const bool pressTaken = (before == 0 || before == 2) && (ClickState == 1 || ClickState == 3);
    // From idle, the first step sends LBUTTONDOWN and the second CLICK and LBUTTONUP, ending in
    // state 2. If the button is still held, the release belonged to an earlier press and is not
    // replayed.
    if (pressTaken && released && !ButtonsHeld.contains(0)) LeftButtonStep(false, true);
}

// Advances the click state by one step. State 2 has no timeout; whether a press makes a double
// click is decided only when it arrives.
void DESKTOP::LeftButtonStep(bool pressed, bool released) {
    switch (ClickState) {
    case 0:
        if (!pressed) break;
        PressPos = CursorPos;
        // Capture pins Hover to this component until release, so letting go elsewhere still clicks
        // it.
        Capture = Hover;
        if (Hover) Hover->States.insert(STATE_PRESSED);
        Send(Hover, LBUTTONDOWN);
        ClickState = 1;
        ClickStopwatch.Restart();
        break;
    case 1:
        if (released) {
            COMPONENT* target = Hover;
            Send(target, CLICK);
            // The click may have closed or rebuilt things; only a live hover is touched.
            if (Hover == target && target) {
                target->States.erase(STATE_PRESSED);
                Send(target, LBUTTONUP);
            }
            Capture = nullptr;
            ClickState = 2;
        } else {
            DragCheck();
        }
        break;
    case 2:
        if (!pressed || !Hover) break;
        Capture = Hover;
        Hover->States.insert(STATE_PRESSED);
        // Time and distance are measured from the first press, not its release. A second press
        // after 300 ms and 5 units away is a double click; after 500 ms it starts a new single
        // press.
        if (ClickStopwatch.ElapsedMs() < DoubleClickMs && Distance(CursorPos, PressPos) < DoubleClickDistance) {
            Send(Hover, CLICK);
            Send(Hover, DBLCLICK);
            Send(Hover, LBUTTONDOWN);
            ClickState = 3;
        } else {
            Send(Hover, LBUTTONDOWN);
            PressPos = CursorPos;
            ClickState = 1;
            ClickStopwatch.Restart();
        }
        break;
    case 3:
        if (released) {
            if (Hover) {
                Hover->States.erase(STATE_PRESSED);
                Send(Hover, LBUTTONUP);
            }
            Capture = nullptr;
            // Back to 0 rather than 2, so a quick third press does not count as another double
            // click.
            ClickState = 0;
        } else {
            DragCheck();
        }
        break;
    case 100:
        DragSource = Capture;
        Send(DragSource, DRAGBEGIN);
        ClickState = 101;
        [[fallthrough]];
    case 101:
        // Hover stays on the captured source during a drag, so the target needs its own hit test.
        DropTarget = HitAt(CursorPos);
        if (released) {
            if (DropTarget) {
                // Cleared before each DRAGOVER: a target must accept again in the release frame to
                // receive DROP. DRAGEND reaches the source either way.
                DropAccepted = false;
                Send(DropTarget, DRAGOVER);
                if (DropAccepted) Send(DropTarget, DROP);
            }
            Send(DragSource, DRAGEND);
            Capture = DragSource = DropTarget = nullptr;
            ClickState = 0;
        } else if (DropTarget) {
            DropAccepted = false;
            Send(DropTarget, DRAGOVER);
        }
        break;
    default: break;
    }
}

// The held flag lets an up message out only after its down message. AddForm and CloseForm zero the
// flags, so a release after them sends nothing.
void DESKTOP::OtherButtons() {
    const auto step = [this](hvn::int32& held, hvn::int32 button, hvn::int32 downMessage, hvn::int32 upMessage) {
        if (held == 0 && ButtonsDown.contains(button)) {
            Send(Hover, downMessage);
            held = 1;
        } else if (held == 1 && ButtonsUp.contains(button)) {
            Send(Hover, upMessage);
            held = 0;
        }
    };
    step(RightDown, 2, RBUTTONDOWN, RBUTTONUP);
    step(MiddleDown, 1, MBUTTONDOWN, MBUTTONUP);
}

// One message per direction and frame, however far the wheel turned.
void DESKTOP::Wheel() {
    if (!Hover) return;
    static constexpr hvn::int32 Messages[4] = {WHEELUP, WHEELDOWN, WHEELLEFT, WHEELRIGHT};
    for (hvn::int32 move = 0; move < 4; ++move)
        if (WheelMoves.contains(move)) Send(Hover, Messages[move]);
}

void DESKTOP::DispatchKeys() {
    INPUT_SOURCE& in = Input();
    ModifierKeys.clear();
    if (in.HasEditingText()) {
        // Once editing ends, three more frames pass without key handling; the fourth dispatches
        // again.
        KeySkipFrames = 3;
        return;
    }
    if (KeySkipFrames >= 1) {
        --KeySkipFrames;
        return;
    }
    const bool shift = in.KeyHeld(vk::Shift), control = in.KeyHeld(vk::Control), alt = in.KeyHeld(vk::Alt),
               command = in.KeyHeld(vk::Command);
    if (shift) ModifierKeys.insert(0);
    if (control) ModifierKeys.insert(1);
    if (alt) ModifierKeys.insert(2);
    if (command) ModifierKeys.insert(3);

    FORM* r = ActiveForm ? ActiveForm : KeyTargetForm;
    if (!r) return;

    // An open popup turns off Tab cycling. Escape closes it and ends the step; other keys still go
    // to the form.
    if (PopupComponent) {
        if (in.KeyDown(vk::Escape)) {
            DismissPopup();
            return;
        }
    } else if (in.KeyDown(vk::Tab)) {
        std::vector<COMPONENT*> list;
        CollectTabOrder(r, list);
        if (!list.empty()) {
            const auto it = std::find(list.begin(), list.end(), r->FocusedControl);
            COMPONENT* next;
            // Both directions wrap around. If the focused control is not in the list, Tab takes
            // the first entry and Shift+Tab the last.
            if (shift) next = (it == list.end() || it == list.begin()) ? list.back() : *(it - 1);
            else next = (it == list.end() || it + 1 == list.end()) ? list.front() : *(it + 1);
            r->SetFocus(next);
        }
    }

    bool down = false, up = false, held = false;
    for (const hvn::uint8 code : AllKeys) {
        down = down || in.KeyDown(code);
        up = up || in.KeyUp(code);
        held = held || in.KeyHeld(code);
    }
    // Read after the Tab step, so a focus change made there already counts.
    COMPONENT* target = r->FocusedControl ? r->FocusedControl : r;
    // At most one message of each kind is sent, however many keys changed; the codes themselves go
    // to OnKey below.
    if (down) Send(target, KEYDOWN);
    if (up) Send(target, KEYUP);
    if (held) Send(target, KEYHOLD);

    // Modifiers fill the top four bits above the key code: Shift+Control with code 65 gives
    // 0xC0000041.
    hvn::uint32 high = 0;
    if (shift) high |= 0x80000000u;
    if (control) high |= 0x40000000u;
    if (alt) high |= 0x20000000u;
    if (command) high |= 0x10000000u;
    InKeyDispatch = true;
    for (const hvn::uint8 code : AllKeys) {
        if (code == vk::Shift || code == vk::Control || code == vk::Alt || !in.KeyDown(code)) continue;
        // A form closed through CloseForm by a handler is only queued, so `r` remains valid for
        // the rest of the loop.
        r->OnKey(high | code);
    }
    InKeyDispatch = false;
}

} // namespace ruk
