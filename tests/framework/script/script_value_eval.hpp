#pragma once
// Test helper: evaluates a script expression of a value type into a global and reads it back as
// the framework type, so script results can be compared with the C++ ones.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/text/unicode.hpp"
#include "tests/framework/script/script_runner.hpp"

namespace hvn::test {

template <class T>
T Evaluate(ScriptRunner& runner, const std::string& type, const std::string& expression) {
    const std::string code = type + " g = " + expression + ";\nvoid f() {}\n";
    const auto built = runner.build(String(Unicode::FromUTF8(code)));
    EXPECT_TRUE(built) << expression;
    if (!built) return T{};
    return *static_cast<const T*>(runner.global("g"));
}

} // namespace hvn::test
