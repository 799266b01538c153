// What the toolkit reads of the framework's input: whether the input method holds a composition,
// which holds the desktop's keys back while it does.
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/engine/engine.hpp"
#include "ruk/input_source.hpp"
#include "tests/framework/font/scripted_text_input.hpp"

namespace input_source_test {

class FrameworkComposition : public ::testing::Test {
protected:
    FrameworkComposition() {
        hvn::HalvernEngine::Factories factories;
        factories.createTextInput = []() -> hvn::IHalvernTextInput* { return new hvn::test::ScriptedTextInput; };
        m_engine = std::make_unique<hvn::HalvernEngine>(factories);
    }
    hvn::test::ScriptedTextInput& method() { return static_cast<hvn::test::ScriptedTextInput&>(*m_engine->getTextInput()); }

    std::unique_ptr<hvn::HalvernEngine> m_engine;
};

// Line feeds alone are no composition; anything else beside them is, a blank or a carriage return
// too.
TEST_F(FrameworkComposition, LineFeedsAloneAreNone) {
    struct Case {
        const char32_t* composition;
        bool composing;
    };
    const Case cases[] = {{U"", false},     {U"\n", false},       {U"\n\n\n", false}, {U"か", true},
                          {U"\nか\n", true}, {U"か\n\n", true}, {U" ", true},         {U"\r\n", true}};
    ruk::FRAMEWORK_INPUT framework;
    for (const Case& c : cases) {
        method().m_editing = c.composition;
        EXPECT_EQ(ruk::HasEditingText(), c.composing) << hvn::String(c.composition).toUTF8();
        EXPECT_EQ(framework.HasEditingText(), c.composing) << hvn::String(c.composition).toUTF8();
    }
}

} // namespace input_source_test
