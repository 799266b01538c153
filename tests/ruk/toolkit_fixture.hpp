#pragma once
// Test fixture for the toolkit: an engine whose only subsystem is the recording 2D renderer, a
// desktop of 800 x 600 that reads a hand-driven input source, and a log of the messages that
// chosen components receive.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/api/text_input.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/graphics/renderer2d_recording.hpp"
#include "ruk/desktop.hpp"

namespace ruk::test {

// Input driven by the test: set the state of the next frame, then call Frame().
class FakeInput : public INPUT_SOURCE {
public:
    hvn::Point pos{0, 0};
    hvn::Point delta{0, 0};
    std::set<hvn::int32> down, up, held;
    double wheel = 0, wheelH = 0;
    std::set<hvn::uint8> keysDown, keysUp, keysHeld;
    bool editing = false;
    hvn::int64 now = 1'000'000;

    hvn::Point CursorPos() override { return pos; }
    hvn::Point CursorDelta() override { return delta; }
    bool ButtonDown(hvn::int32 b) override { return down.contains(b); }
    bool ButtonUp(hvn::int32 b) override { return up.contains(b); }
    bool ButtonHeld(hvn::int32 b) override { return held.contains(b); }
    double Wheel() override { return wheel; }
    double WheelH() override { return wheelH; }
    bool KeyDown(hvn::uint8 c) override { return keysDown.contains(c); }
    bool KeyUp(hvn::uint8 c) override { return keysUp.contains(c); }
    bool KeyHeld(hvn::uint8 c) override { return keysHeld.contains(c); }
    bool HasEditingText() override { return editing || !composition.empty(); }
    hvn::int64 NowMicrosec() override { return now; }

    // What the shell would supply: pads, the pad control pressed this frame, the key-name codes.
    PAD_STATE pads[4];
    hvn::int32 padPressed = 0;
    std::vector<hvn::int32> keyNameCodes;
    PAD_STATE Pad(hvn::int32 index) override { return index >= 0 && index < 4 ? pads[index] : PAD_STATE{}; }
    hvn::int32 PressedPadButton() override { return padPressed; }
    std::span<const hvn::int32> KeyNameCodes() override { return keyNameCodes; }

    // What the text fields read: when each held key went down, the characters typed in this
    // frame, the IME composition and its target clause, and a clipboard of its own unless the
    // real one is asked for.
    std::map<hvn::uint8, hvn::int64> keyDownAt;
    hvn::String typed;
    hvn::String composition;
    std::pair<hvn::int32, hvn::int32> target{0, 0};
    hvn::String clipboard;
    bool realClipboard = false;
    // A key goes down (held from now) or comes up in the next frame.
    void PressKey(hvn::uint8 c) {
        keysDown.insert(c);
        keysHeld.insert(c);
        keyDownAt[c] = now;
    }
    void ReleaseKey(hvn::uint8 c) {
        keysHeld.erase(c);
        keysUp.insert(c);
    }
    hvn::int64 KeyHeldMicrosec(hvn::uint8 c) override {
        const auto it = keyDownAt.find(c);
        return keysHeld.contains(c) && it != keyDownAt.end() ? now - it->second : 0;
    }
    size_t UpdateText(hvn::String& text, size_t cursor, hvn::uint32 flags) override {
        return hvn::TextInput::ApplyChars(text, cursor, typed, flags);
    }
    hvn::String EditingText() override { return composition; }
    std::pair<hvn::int32, hvn::int32> EditingTarget() override { return target; }
    // Each candidate window the text fields asked for, in order; drawn by the text input as well
    // when realCandidateWindow is set.
    bool realCandidateWindow = false;
    struct CandidateWindow {
        const hvn::Font* font = nullptr;
        hvn::Vec2 basePos;
        hvn::ColorF box, selected, frame, text;
    };
    std::vector<CandidateWindow> candidateWindows;
    void DrawCandidateWindow(const hvn::Font& font, const hvn::Vec2& basePos, const hvn::ColorF& box,
                             const hvn::ColorF& selected, const hvn::ColorF& frame, const hvn::ColorF& text) override {
        candidateWindows.push_back({&font, basePos, box, selected, frame, text});
        if (realCandidateWindow) INPUT_SOURCE::DrawCandidateWindow(font, basePos, box, selected, frame, text);
    }
    bool GetClipboardText(hvn::String& text) override {
        if (realClipboard) return INPUT_SOURCE::GetClipboardText(text);
        text = clipboard;
        return !text.empty();
    }
    void SetClipboardText(const hvn::String& text) override {
        if (realClipboard) INPUT_SOURCE::SetClipboardText(text);
        else clipboard = text;
    }
};

// A component that logs the messages it is sent, by name, into a shared log.
class Probe : public COMPONENT {
public:
    Probe(COMPONENT* owner, COMPONENT* parent, std::vector<std::string>* log, std::string tag = {})
        : COMPONENT(owner, parent), m_log(log), m_tag(std::move(tag)) {}

    hvn::int32 Dispatch(MESSAGE* message) override {
        if (m_log && message->Type != PAINT && message->Type != MOUSEMOVE) m_log->push_back(m_tag + MessageName(message->Type));
        return COMPONENT::Dispatch(message);
    }
    void OnDragOver() override {
        if (acceptDrop) DESKTOP::Instance()->DropAccepted = true;
    }
    bool acceptDrop = false;

    static std::string MessageName(hvn::int32 type) {
        static const std::map<hvn::int32, std::string> names{
            {SETFOCUS, "SETFOCUS"},       {KILLFOCUS, "KILLFOCUS"},     {MOUSEENTER, "MOUSEENTER"},
            {MOUSELEAVE, "MOUSELEAVE"},   {CLICK, "CLICK"},             {DBLCLICK, "DBLCLICK"},
            {LBUTTONDOWN, "LBUTTONDOWN"}, {LBUTTONUP, "LBUTTONUP"},     {RBUTTONDOWN, "RBUTTONDOWN"},
            {RBUTTONUP, "RBUTTONUP"},     {MBUTTONDOWN, "MBUTTONDOWN"}, {MBUTTONUP, "MBUTTONUP"},
            {WHEELDOWN, "WHEELDOWN"},     {WHEELUP, "WHEELUP"},         {DRAGBEGIN, "DRAGBEGIN"},
            {DRAGOVER, "DRAGOVER"},       {DROP, "DROP"},               {DRAGEND, "DRAGEND"},
            {KEYDOWN, "KEYDOWN"},         {KEYUP, "KEYUP"},             {KEYHOLD, "KEYHOLD"},
            {POPUPOPEN, "POPUPOPEN"},     {POPUPCLOSE, "POPUPCLOSE"},   {MOUSEMOVE, "MOUSEMOVE"}};
        const auto it = names.find(type);
        return it == names.end() ? std::to_string(type) : it->second;
    }

private:
    std::vector<std::string>* m_log;
    std::string m_tag;
};

class ToolkitTest : public ::testing::Test {
protected:
    ToolkitTest() : ToolkitTest(hvn::HalvernEngine::Factories{}) {}
    // With the subsystems `factories` makes besides the recording renderer (a keyboard, say).
    explicit ToolkitTest(hvn::HalvernEngine::Factories factories) {
        factories.createRenderer2D = []() -> hvn::IHalvernRenderer2D* { return new hvn::RecordingRenderer2D; };
        m_engine = std::make_unique<hvn::HalvernEngine>(factories);
        desktop = std::make_unique<DESKTOP>(input);
        desktop->SetBounds(RECT{0, 0, 800, 600});
        desktop->Align(desktop->Rect);
        desktop->Realign();
    }
    ~ToolkitTest() override {
        desktop.reset();
        m_engine.reset();
    }

    hvn::RecordingRenderer2D& renderer() const {
        return static_cast<hvn::RecordingRenderer2D&>(*m_engine->getRenderer2D());
    }

    // A top-level form of the desktop at `rect`, laid out.
    FORM* AddTopForm(const RECT& rect) {
        auto* form = new FORM(desktop.get(), desktop.get());
        form->SetBounds(rect);
        form->Align(form->Rect);
        form->Realign();
        return form;
    }

    // One desktop frame; the per-frame button and key edges are cleared afterwards.
    void Frame() {
        desktop->Update();
        input.down.clear();
        input.up.clear();
        input.keysDown.clear();
        input.keysUp.clear();
        input.delta = {0, 0};
        input.wheel = input.wheelH = 0;
    }
    void MoveTo(hvn::Point p) {
        input.delta = {p.x - input.pos.x, p.y - input.pos.y};
        input.pos = p;
    }
    void Press(hvn::int32 button = 0) {
        input.down.insert(button);
        input.held.insert(button);
    }
    void Release(hvn::int32 button = 0) {
        input.up.insert(button);
        input.held.erase(button);
    }
    void AdvanceMs(hvn::int64 ms) { input.now += ms * 1000; }
    // A key pressed or released, each followed by one frame.
    void KeyPress(hvn::uint8 code) {
        input.PressKey(code);
        Frame();
    }
    void KeyRelease(hvn::uint8 code) {
        input.ReleaseKey(code);
        Frame();
    }
    void Tap(hvn::uint8 code) {
        KeyPress(code);
        KeyRelease(code);
    }

    FakeInput input;
    std::unique_ptr<DESKTOP> desktop;

private:
    std::unique_ptr<hvn::HalvernEngine> m_engine;
};

} // namespace ruk::test
