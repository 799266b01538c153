#include <angelscript.h>
#include <gtest/gtest.h>

#include "tests/framework/script/script_runner.hpp"

using namespace AngelScript;

namespace hvn {
namespace {

class ScriptArrayTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runner.ready()); }
    test::ScriptRunner runner;
};

TEST_F(ScriptArrayTest, Probe) {
    ASSERT_TRUE(runner.build(U"int main() { return 1; }"));
}

} // namespace
} // namespace hvn
