#pragma once
// Test fixture for the text fields: real fonts (glyph advances matter to the caret and to hit
// tests), the recording renderer, and a desktop of 800 x 600 on a hand-driven input source and
// clock, with one active form to hold the fields. A frame is the desktop's step and then its
// paint pass, in which the fields read their input.
#include <memory>

#include "ruk/desktop.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"
#include "tests/ruk/event_recorder.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace ruk::test {

class EditFixture : public hvn::test::FontEngine {
protected:
    void SetUp() override {
        FontEngine::SetUp();
        if (HasFatalFailure()) return;
        desktop = std::make_unique<DESKTOP>(input);
        desktop->SetBounds(RECT{0, 0, 800, 600});
        desktop->Align(desktop->Rect);
        desktop->Realign();
        form = new FORM(desktop.get(), desktop.get());
        form->SetBounds(RECT{0, 0, 500, 400});
        recorder = new EventRecorder(form);
    }
    void TearDown() override {
        desktop.reset();
        FontEngine::TearDown();
    }

    // Lays the form out and makes it the active one, with `focus` focused.
    void Activate(COMPONENT* focus) {
        form->Align(form->Rect);
        form->Realign();
        desktop->ActivateForm(form, true);
        if (focus) form->SetFocus(focus);
    }

    void Frame() {
        desktop->Update();
        desktop->PaintPass();
        input.down.clear();
        input.up.clear();
        input.keysDown.clear();
        input.keysUp.clear();
        input.typed.clear();
        input.delta = {0, 0};
        input.wheel = input.wheelH = 0;
    }
    void AdvanceMs(hvn::int64 ms) { input.now += ms * 1000; }

    void KeyPress(hvn::uint8 code) { input.PressKey(code); }
    void KeyRelease(hvn::uint8 code) { input.ReleaseKey(code); }
    // One frame with the key pressed and released.
    void Tap(hvn::uint8 code) {
        KeyPress(code);
        Frame();
        KeyRelease(code);
    }
    // One frame of Ctrl + the key.
    void Control(hvn::uint8 code) {
        input.keysHeld.insert(17);
        Tap(code);
        input.keysHeld.erase(17);
    }
    void Type(const hvn::String& text) {
        input.typed = text;
        Frame();
    }
    void MoveTo(hvn::Point p) {
        input.delta = {p.x - input.pos.x, p.y - input.pos.y};
        input.pos = p;
    }
    void Press() {
        input.down.insert(0);
        input.held.insert(0);
    }
    void Release() {
        input.up.insert(0);
        input.held.erase(0);
    }

    FakeInput input;
    std::unique_ptr<DESKTOP> desktop;
    FORM* form = nullptr;
    EventRecorder* recorder = nullptr;
};

} // namespace ruk::test
