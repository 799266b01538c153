#pragma once
#include <atomic>
#include <mutex>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/text_input.hpp"
#include "framework/core/time/time.hpp"
#include "framework/platform/input_clock.hpp"
#include "sys/win/messages.hpp"

namespace hvn {

// Typed characters and the input method's composition, collected on the process thread and
// published once per frame for the application thread. The window system gives no candidate
// list, so the candidates stay empty (the input method shows its own, see
// TextInput::DrawCandidateWindow).
class CTextInput final : public IHalvernTextInput {
public:
    explicit CTextInput(detail::MicrosecClock clock = &Time::GetMicrosec) : m_clock(clock) {}
    ~CTextInput() override;

    void init() override { m_log.initEmpty(); }
    // After the keyboard's update: Delete's hold is read from it.
    void update() override;
    void pushChar(char32_t ch) override;
    const String& getChars() const override { return m_chars; }
    const String& getEditingText() override {
        m_editingTextRequested = true;
        return m_editingText;
    }
    // Disabled, the input method is detached from the windows (X11; elsewhere its compositions
    // are only ignored) and keys type their plain characters.
    void enableIME(bool enabled) override;
    const Array<String>& getCandidates() const override { return m_candidates; }
    std::pair<int32, int32> getEditingTextRange() const override { return {m_targetStart, m_targetLength}; }

    // The input-method messages (WM_IME_*), from the window procedure; true when consumed.
    bool processIMEMessage(const sys::win::Message& message);

    // Replace the pending composition and its target, replace the pending candidates, append to
    // the pending characters (any thread).
    void setEditingText(const String& text, int32 targetStart, int32 targetLength);
    void setCandidates(const Array<String>& candidates);
    void appendChars(const String& chars);

private:
    void synthesizeDelete();

    detail::SubsystemLog m_log{U"CTextInput"};
    detail::MicrosecClock m_clock;

    std::mutex m_mutex;
    String m_pendingEditingText;
    int32 m_pendingTargetStart = 0;
    int32 m_pendingTargetLength = 0;
    Array<String> m_pendingCandidates;
    String m_pendingChars;

    String m_editingText;
    int32 m_targetStart = 0;
    int32 m_targetLength = 0;
    Array<String> m_candidates;
    String m_chars;

    // Delete types no character: its repeats are timed here, from its first press on.
    uint64 m_deleteRepeatStart = 0;
    bool m_deleteRepeatStarted = false;

    // Written by enableIME on the caller's thread, read by the process thread.
    std::atomic<bool> m_imeEnabled{true};
    bool m_editingTextRequested = true;
};

} // namespace hvn
