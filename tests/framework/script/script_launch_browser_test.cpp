// LaunchBrowser from a script hands the opener exactly one argument: the address as written, or
// a file's absolute path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/text/unicode.hpp"
#include "framework/script/script_module_data.hpp"
#include "tests/framework/core/open_recorder.hpp"
#include "tests/framework/script/script_test_engine.hpp"

namespace hvn {
namespace script_launch_browser_test {

// Compiles a one-line script for each launch and records what the opener was given. Since m_open
// is declared after m_engine, it is set up later and destroyed first.
class ScriptLaunchBrowser : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_engine.ready()); }

    // Returns what LaunchBrowser answered in the script. The target is pasted into a string
    // literal unescaped, so it must not contain quotes or backslashes.
    bool launch(const char* target) {
        const std::string code = std::string("bool main() { return System::LaunchBrowser(\"") + target + "\"); }";
        const ScriptID id = m_engine.host().createFromCode(Unicode::FromUTF8(code), 0);
        EXPECT_TRUE(m_engine.host().compiled(id));
        AngelScript::asIScriptContext* context = m_engine.host().getModule(id)->context;
        context->Prepare(m_engine.host().getFunction(id, U"bool main()"));
        EXPECT_EQ(context->Execute(), AngelScript::asEXECUTION_FINISHED);
        return context->GetReturnByte() != 0;
    }

    test::ScriptTestEngine m_engine;
    test::OpenRecorder m_open{std::filesystem::current_path()};
};

TEST_F(ScriptLaunchBrowser, AddressGoesAsOneArgument) {
    // The space, ';', '&' and "$(e)" would split or change the address if a shell read it.
    // Arriving unchanged on one line shows that it was passed whole.
    ASSERT_TRUE(launch("https://example.com/a b;c&d=$(e)"));
    EXPECT_EQ(m_open.received(), "https://example.com/a b;c&d=$(e)\n");
}

TEST_F(ScriptLaunchBrowser, HtmlFileGoesAsItsAbsolutePath) {
    // The upper-case extension counts as HTML, and the relative path is completed from the working
    // directory with its space intact.
    ASSERT_TRUE(launch("docs/Page One.HTM"));
    EXPECT_EQ(m_open.received(), (std::filesystem::current_path() / "docs/Page One.HTM").generic_string() + "\n");
}

TEST_F(ScriptLaunchBrowser, OtherSchemesAndFilesAreRefused) {
    // Contains ".html" but does not end in it, and its scheme is not accepted.
    EXPECT_FALSE(launch("ftp://example.com/index.html/x"));
    EXPECT_FALSE(launch("notes.txt"));
    EXPECT_FALSE(m_open.started());
}

} // namespace script_launch_browser_test
} // namespace hvn
