/*
 * Checks that system libraries load by bare name only, and that a failed function lookup either
 * throws with the function's name or returns null, depending on the call used.
 */
#include "framework/core/engine/dll.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"

namespace DLL = hvn::DLL;

namespace dll_test {

TEST(DLL, LoadsASystemLibraryAndFindsItsFunctions) {
    DLL::Module math = DLL::LoadSystemLibrary(u"libm.so.6");
    ASSERT_NE(math, nullptr);
    // The cast supplies the whole signature, so it has to match cos exactly: a wrong one would
    // still compile and make the call undefined.
    auto cosine = reinterpret_cast<double (*)(double)>(DLL::GetFunction(math, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_NE(DLL::GetFunctionNoThrow(math, "sin"), nullptr);
    EXPECT_EQ(DLL::GetFunctionNoThrow(math, "no_such_function"), nullptr);
}

TEST(DLL, MissingFunctionThrowsWithItsName) {
    DLL::Module math = DLL::LoadSystemLibrary(u"libm.so.6");
    try {
        DLL::GetFunction(math, "no_such_function");
        // Without this line a lookup that returned normally would skip the catch block and the
        // test would pass unchecked.
        FAIL() << "no exception";
    } catch (const hvn::EngineError& e) {
        EXPECT_EQ(hvn::Unicode::ToUTF8(e.message()), "Failed to get function: `no_such_function`");
    }
}

TEST(DLL, OnlySystemLibraryNamesLoad) {
    EXPECT_EQ(DLL::LoadSystemLibrary(u"libdoes-not-exist.so"), nullptr);
    // A path, even to a real library, is not a system library name.
    EXPECT_EQ(DLL::LoadSystemLibrary(u"/lib/x86_64-linux-gnu/libm.so.6"), nullptr);
    EXPECT_EQ(DLL::LoadSystemLibrary(u"./libm.so.6"), nullptr);
    EXPECT_EQ(DLL::LoadSystemLibrary(u""), nullptr);
}

} // namespace dll_test
