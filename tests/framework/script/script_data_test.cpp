/*
 * Exercises ScriptData against a real AngelScript engine: building code into a module, looking
 * functions up through a cache, and taking over the engine's messages when a build fails. The
 * fixture makes a new engine for each test and connects its message callback to hostMessages; the
 * scripts under test receive that same list. Each ScriptData is a local of its test body, so it is
 * destroyed before TearDown shuts the engine down.
 */
#include "framework/script/script_data.hpp"

#include <angelscript.h>
#include <gtest/gtest.h>

#include "framework/script/module_name.hpp"
#include "framework/script/script_message_callback.hpp"

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn {
namespace script_data_test {

constexpr char32_t Answer[] = U"int main() { return 42; }";

class ScriptDataTest : public testing::Test {
protected:
    void SetUp() override {
        engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
        ASSERT_NE(engine, nullptr);
        // The engine keeps this raw pointer to hostMessages, so the list must outlive it. As a
        // fixture member it does, because TearDown releases the engine first.
        engine->SetMessageCallback(asFUNCTION(detail::ScriptMessageCallback), &hostMessages, asCALL_CDECL);
    }
    void TearDown() override { engine->ShutDownAndRelease(); }

    asIScriptEngine* engine = nullptr;
    Array<String> hostMessages;
};

TEST_F(ScriptDataTest, NameAndDeclarationAreTwoCacheEntriesOfOneFunction) {
    ScriptData script(Answer, engine, 0, hostMessages);
    ASSERT_TRUE(script.isCompiled());
    asIScriptFunction* byName = script.getFunction(U"main");
    ASSERT_NE(byName, nullptr);
    // The cache is keyed by the text asked for. The declaration adds a second entry for the same
    // function, and repeating the name adds none, so the count is 2.
    EXPECT_EQ(script.getFunction(U"int main()"), byName);
    EXPECT_EQ(script.getFunction(U"main"), byName);
    EXPECT_EQ(script.cachedFunctionCount(), 2u);
    EXPECT_EQ(script.getFunction(U"other"), nullptr); // not found: not cached
    EXPECT_EQ(script.cachedFunctionCount(), 2u);
}

TEST_F(ScriptDataTest, NullScriptHasNoFunctions) {
    ScriptData script(engine, hostMessages);
    // A script made without code counts as initialized but not compiled, so isInitialized alone
    // does not promise that functions can be found.
    EXPECT_TRUE(script.isInitialized());
    EXPECT_FALSE(script.isCompiled());
    EXPECT_EQ(script.getFunction(U"main"), nullptr);
    EXPECT_FALSE(script.reload(0, 0));
}

TEST_F(ScriptDataTest, SameCodeTwiceGivesIndependentModules) {
    ScriptData first(Answer, engine, 0, hostMessages);
    ScriptData second(Answer, engine, 0, hostMessages);
    ASSERT_TRUE(first.isCompiled() && second.isCompiled());
    EXPECT_NE(first.getModuleName(), second.getModuleName());
    EXPECT_NE(first.getModuleData()->module, second.getModuleData()->module);
    EXPECT_NE(first.getFunction(U"main"), second.getFunction(U"main"));
    // The first module is still the engine's.
    EXPECT_EQ(engine->GetModule(first.getModuleName().c_str(), asGM_ONLY_IF_EXISTS), first.getModuleData()->module);
}

TEST_F(ScriptDataTest, ModuleNamesInUseAreSkipped) {
    EXPECT_EQ(detail::FreshModuleName(*engine, 1000), "1000");
    asIScriptModule* taken = engine->GetModule("1000", asGM_ALWAYS_CREATE);
    engine->GetModule("1001", asGM_ALWAYS_CREATE);
    // 1000 and 1001 are taken by now, so the search that starts at 1000 ends at 1002.
    EXPECT_EQ(detail::FreshModuleName(*engine, 1000), "1002");
    // Creating a module with asGM_ALWAYS_CREATE under an existing name would discard the old one;
    // the unchanged pointer shows the search left it alone.
    EXPECT_EQ(engine->GetModule("1000", asGM_ONLY_IF_EXISTS), taken);
}

TEST_F(ScriptDataTest, LineCuesFollowBitZeroOfTheOption) {
    ScriptData withCues(Answer, engine, 1, hostMessages);
    EXPECT_TRUE(withCues.getModuleData()->withLineCues);
    // The engine property is the negation of the option bit: option 1 has bit 0 set and gives 0,
    // option 2 has it clear and gives 1. The property belongs to the engine, so the later build
    // changes it for both scripts, while withLineCues is kept per module.
    EXPECT_EQ(engine->GetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES), 0u);
    ScriptData withoutCues(Answer, engine, 2, hostMessages);
    EXPECT_FALSE(withoutCues.getModuleData()->withLineCues);
    EXPECT_EQ(engine->GetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES), 1u);
}

TEST_F(ScriptDataTest, FailedBuildTakesEveryMessageOfTheHost) {
    hostMessages.push_back(U"[warning] earlier.as(1): left over");
    ScriptData script(U"int main() { return x; }", engine, 0, hostMessages);
    EXPECT_FALSE(script.isInitialized());
    EXPECT_TRUE(hostMessages.empty());
    // The earlier line comes first, followed by at least one message about the undeclared x.
    ASSERT_GE(script.getMessages().size(), 2u);
    EXPECT_EQ(script.getMessages()[0], U"[warning] earlier.as(1): left over");
}

TEST_F(ScriptDataTest, WithoutAnEngineNothingIsBuilt) {
    ScriptData script(Answer, nullptr, 0, hostMessages);
    EXPECT_FALSE(script.isInitialized());
    EXPECT_EQ(script.getFunction(U"main"), nullptr);
}

} // namespace script_data_test
} // namespace hvn
