#pragma once
// A text input whose input method the test scripts: the composition, its target clause and the
// candidates it offers.
#include "framework/core/engine/engine_interfaces.hpp"

namespace hvn::test {

class ScriptedTextInput final : public IHalvernTextInput {
public:
    void init() override {}
    void update() override {}
    void pushChar(char32_t) override {}
    const String& getChars() const override { return m_chars; }
    const String& getEditingText() override { return m_editing; }
    void enableIME(bool) override {}
    const Array<String>& getCandidates() const override { return m_candidates; }
    std::pair<int32, int32> getEditingTextRange() const override { return m_target; }

    String m_chars;
    String m_editing;
    Array<String> m_candidates;
    std::pair<int32, int32> m_target{0, 0};
};

} // namespace hvn::test
