/*
 * Checks the text that the three script clocks produce through log() and print(). Each test runs
 * one script that uses the clocks in the same order, then matches the captured lines by index
 * against the shared patterns. Logged lines come from a capture object, printed ones from the
 * global list test::g_printed.
 */
#include <angelscript.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "framework/core/text/unicode.hpp"
#include "framework/script/script_module_data.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/framework/script/script_runner.hpp"
#include "tests/framework/script/script_test_engine.hpp"

namespace hvn {
namespace script_clock_log_test {

// The order must match the order of the clocks in both scripts: milliseconds, microseconds,
// cycles.
const char* const Patterns[] = {"[0-9]+ms", "[0-9]+us", "[0-9]+cycles"};

// The clocks write their reading and unit, without a space: log as app entries, print as new
// lines of the print overlay (and not to the log).
TEST(ScriptClocks, LogWritesTheReadingWithItsUnit) {
    test::LogLines capture;
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    ASSERT_TRUE(runner.build(U"void f() { MillisecClock m; m.log(); MicrosecClock u; u.log(); RDTSCClock c; c.log(); }"));
    ASSERT_EQ(runner.call("void f()"), "");
    const Array<String> lines = capture.lines(LogKind::App);
    ASSERT_EQ(lines.size(), 3u);
    // regex_match has to cover the whole text, so "12ms" passes while "12 ms" or a text with a
    // prefix fails. The size check above keeps the indexing in range.
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::regex_match(lines[i].toUTF8(), std::regex(Patterns[i]))) << lines[i].toUTF8();
}

TEST(ScriptClocks, PrintAddsTheReadingAsALineOfThePrintOverlay) {
    test::ScriptTestEngine engine;
    ASSERT_TRUE(engine.ready());
    const ScriptID id = engine.host().createFromCode(
        U"void main() { MillisecClock m; m.print(); MicrosecClock u; u.print(); RDTSCClock c; c.print(); }", 0);
    ASSERT_TRUE(engine.host().compiled(id));
    AngelScript::asIScriptFunction* main = engine.host().getFunction(id, U"void main()");
    ASSERT_NE(main, nullptr);
    AngelScript::asIScriptContext* context = engine.host().getModule(id)->context;
    // The context must be prepared with the function before each Execute.
    context->Prepare(main);
    ASSERT_EQ(context->Execute(), AngelScript::asEXECUTION_FINISHED);
    ASSERT_EQ(test::g_printed.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::regex_match(test::g_printed[i], std::regex(Patterns[i]))) << test::g_printed[i];
}

} // namespace script_clock_log_test
} // namespace hvn
