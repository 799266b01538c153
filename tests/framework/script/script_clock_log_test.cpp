#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/framework/media/test_engine.hpp"
#include "tests/framework/script/script_runner.hpp"

namespace hvn {
namespace script_clock_log_test {

// The clocks write their reading and unit, without a space, as app entries.
TEST(ScriptClocks, LogAndPrintWriteTheReadingWithItsUnit) {
    test::LogLines capture;
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    ASSERT_TRUE(runner.build(U"void f() { MillisecClock m; m.log(); MicrosecClock u; u.print(); RDTSCClock c; c.log(); }"));
    ASSERT_EQ(runner.call("void f()"), "");
    const Array<String> lines = capture.lines(LogKind::App);
    ASSERT_EQ(lines.size(), 3u);
    const char* patterns[] = {"[0-9]+ms", "[0-9]+us", "[0-9]+cycles"};
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::regex_match(lines[i].toUTF8(), std::regex(patterns[i]))) << lines[i].toUTF8();
}

} // namespace script_clock_log_test
} // namespace hvn
