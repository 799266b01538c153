#include "framework/platform/text_input.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "framework/core/api/key_constants.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/win/input_method.hpp"

namespace hvn {

namespace {

constexpr char32_t DeleteChar = 0x7F;
// Delete repeats once held this long, then at most once per interval.
constexpr double DeleteRepeatDelaySec = 0.33;
constexpr uint64 DeleteRepeatIntervalMicrosec = 60'000;

} // namespace

void CTextInput::update() {
    // What the last update published and nobody read goes to the print overlay.
    if (const HalvernEngine* engine = HalvernEngine::instance) {
        if (IHalvernPrint* print = engine->getPrint()) print->showUnhandledEditingText(m_editingTextRequested ? String{} : m_editingText);
    }
    {
        std::lock_guard lock(m_mutex);
        m_editingText = m_pendingEditingText;
        m_targetStart = m_pendingTargetStart;
        m_targetLength = m_pendingTargetLength;
        m_candidates = m_pendingCandidates;
        m_chars = std::move(m_pendingChars);
        m_pendingChars.clear();
    }
    if (!m_editingText.empty()) {
        // A caller reading the composition in this frame marks it again.
        m_editingTextRequested = false;
        return;
    }
    synthesizeDelete();
}

void CTextInput::synthesizeDelete() {
    const uint64 now = m_clock();
    if (KeyDelete.down()) {
        m_chars.push_back(DeleteChar);
        m_deleteRepeatStart = now;
        m_deleteRepeatStarted = true;
        return;
    }
    // Only while the key is held: the frame that releases it still reports the whole hold.
    if (m_deleteRepeatStarted && KeyDelete.pressed() && KeyDelete.pressedDuration().count() > DeleteRepeatDelaySec &&
        now - m_deleteRepeatStart > DeleteRepeatIntervalMicrosec) {
        m_chars.push_back(DeleteChar);
        m_deleteRepeatStart = now;
    }
}

void CTextInput::pushChar(char32_t ch) {
    std::lock_guard lock(m_mutex);
    m_pendingChars.push_back(ch);
}

CTextInput::~CTextInput() {
    // The next text input finds the input method attached, as at start.
    if (!m_imeEnabled) sys::win::AssociateInputMethod(true);
}

void CTextInput::enableIME(bool enabled) {
    if (m_imeEnabled.exchange(enabled) == enabled) return;
    // Disabling drops the composition in progress, as cancelling it would, and detaches the input
    // method: keys then type their plain characters.
    if (!enabled) {
        setEditingText({}, 0, 0);
        setCandidates({});
    }
    sys::win::AssociateInputMethod(enabled);
}

bool CTextInput::processIMEMessage(const sys::win::Message& message) {
    namespace win = sys::win;
    if (!m_imeEnabled) return false;
    switch (message.message) {
    case win::WM_IME_STARTCOMPOSITION: return true;
    case win::WM_IME_COMPOSITION: {
        const auto* composition = reinterpret_cast<const win::IMECOMPOSITION*>(message.lParam);
        if (!composition || !composition->text) return true;
        String text = Unicode::FromUTF8(std::string_view(composition->text, composition->bytes));
        // The input method's counts are not trusted: the target stays inside the text.
        const int32 length = static_cast<int32>(std::min<size_t>(text.size(), INT32_MAX));
        const int32 start = std::clamp(composition->cursor, 0, length);
        const int32 target = std::clamp(composition->targetLength, 0, length - start);
        setEditingText(text, start, target);
        return true;
    }
    case win::WM_IME_ENDCOMPOSITION:
        setEditingText({}, 0, 0);
        setCandidates({});
        return false;
    default: return false;
    }
}

void CTextInput::setEditingText(const String& text, int32 targetStart, int32 targetLength) {
    std::lock_guard lock(m_mutex);
    m_pendingEditingText = text;
    m_pendingTargetStart = targetStart;
    m_pendingTargetLength = targetLength;
}

void CTextInput::setCandidates(const Array<String>& candidates) {
    std::lock_guard lock(m_mutex);
    m_pendingCandidates = candidates;
}

void CTextInput::appendChars(const String& chars) {
    std::lock_guard lock(m_mutex);
    m_pendingChars += chars;
}

} // namespace hvn
