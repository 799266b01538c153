/*
 * Runs string operations inside scripts and compares the outcome with C++ values, then tests the
 * factory behind string literals and some type declarations. The fixture's helpers wrap a snippet
 * in a function f, build it and call it: one returns the number it yields, the other the text of
 * the exception that stopped it. Each build becomes the target of the calls that follow it. The
 * factory is tested twice, through live script engines sharing one instance and directly on a
 * separate local instance.
 */
#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/script/script_string_factory.hpp"
#include "tests/framework/script/script_runner.hpp"

using namespace AngelScript;

namespace hvn {
namespace script_string_test {

class ScriptStringTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runner.ready()); }

    // Value of `int f()` whose body returns the expression.
    double eval(const std::string& expression) {
        // A failed build gives a number that no table row expects, so it fails that row alone and
        // the loop goes on.
        if (!runner.build(String(Unicode::FromUTF8("int f() { return " + expression + "; }")))) return -12345;
        return runner.value("int f()");
    }

    // An empty string means the script ran to its end. A failed build has its own text, so it
    // cannot pass for either a finished run or an expected exception.
    std::string exception(const std::string& body) {
        if (!runner.build(String(Unicode::FromUTF8("void f() { " + body + " }")))) return "build failed";
        return runner.call("void f()");
    }

    test::ScriptRunner runner;
};

TEST_F(ScriptStringTest, Operations) {
    // Search results read as int, so "not found" appears as -1. In "abcabc" the text "bc" stands
    // at 1 and 4; rfind from 3 may not start later than 3 and so gives 1. A negative start for a
    // backward search means the end of the string, and a substr count past the end is clipped. The
    // last row adds 0 for the length, 10 for the empty string and 0 for "x".
    const std::pair<const char*, int> cases[] = {
        {"\"\\U0001F600a\\U00020000\".size()", 3}, // one code unit per character
        {"\"\\U0001F600\"[0]", 0x1F600},
        {"\"abc\"[2]", 'c'},
        {"String(\"ab\").substr(2).size()", 0},
        {"String(\"abc\").substr(0, 0).size()", 0},
        {"(String(\"abc\").substr(1) == \"bc\") ? 1 : 0", 1},
        {"(String(\"abcd\").substr(1, 2) == \"bc\") ? 1 : 0", 1},
        {"(String(\"abcd\").substr(1, 99) == \"bcd\") ? 1 : 0", 1},
        {"String(\"abc\").substr(3, 1).size()", 0},
        {"String(\"ab\").opCmp(\"abc\")", -1},
        {"String(\"b\").opCmp(\"abc\")", 1},
        {"String(\"abc\").opCmp(\"abc\")", 0},
        {"(String(\"\\U0001F600\") > String(\"a\")) ? 1 : 0", 1}, // unsigned code units
        {"String(\"abcabc\").find(\"bc\")", 1},
        {"String(\"abcabc\").find(\"bc\", 2)", 4},
        {"String(\"abc\").find(\"a\", 10)", -1},
        {"String(\"abcabc\").findFirst(\"c\")", 2},
        {"String(\"abcabc\").rfind(\"bc\")", 4},
        {"String(\"abcabc\").rfind(\"bc\", 3)", 1},
        {"String(\"abcabc\").findLast(\"a\", -5)", 3},
        {"String(\"abcabc\").findFirstOf(\"cb\", 2)", 2},
        {"String(\"aab\").findFirstNotOf(\"a\")", 2},
        {"String(\"aaa\").findFirstNotOf(\"a\")", -1},
        {"String(\"abcabc\").findLastOf(\"ab\")", 4},
        {"String(\"abcabc\").findLastOf(\"c\", 4)", 2},
        {"String(\"abccc\").findLastNotOf(\"c\")", 1},
        {"String(\"abccc\").findLastNotOf(\"c\", -1)", 1},
        {"(String(\"ab\") + \"cd\" == \"abcd\") ? 1 : 0", 1},
        {"String().length() + (String().empty() ? 10 : 0) + (String(\"x\").isEmpty() ? 100 : 0)", 10},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(eval(expression), expected) << expression;
    }
}

TEST_F(ScriptStringTest, Mutations) {
    // Each function checks one group of changes and returns a single bool. Erase without a count
    // removes the rest, and a count past the end is clipped. Growing fills with zero units and
    // keeps the old text (98 is 'b'), and inserting at position 4 of a four-unit string appends.
    // In assign(), writing 121, 'y', into t must leave s alone, which shows that t is a copy.
    ASSERT_TRUE(runner.build(
        U"bool erase() { String a = \"abc\"; a.erase(1); String b = \"abc\"; b.erase(0, 1); String c = \"abc\"; c.erase(1, 9);\n"
        U"  return a == \"a\" && b == \"bc\" && c == \"a\"; }\n"
        U"bool resize() { String s = \"ab\"; s.resize(5); s.resize(5); return s.size() == 5 && s[2] == 0 && s[4] == 0 && s[1] == 98; }\n"
        U"bool insert() { String s = \"ad\"; s.insert(1, \"bc\"); s.insert(4, \"e\"); return s == \"abcde\"; }\n"
        U"bool assign() { String s = \"x\"; s = s; s += s; String t(s); t[0] = 121; return s == \"xx\" && t == \"yx\"; }\n"
        U"bool shrink() { String s = \"abcdef\"; s.resize(2); return s == \"ab\"; }\n"));
    for (const char* f : {"bool erase()", "bool resize()", "bool insert()", "bool assign()", "bool shrink()"}) {
        EXPECT_EQ(runner.value(f), 1) << f;
    }
}

TEST_F(ScriptStringTest, MisuseStopsTheScript) {
    // Index 3 equals the length, so it is the first one out of range.
    EXPECT_EQ(exception("String s = \"abc\"; uint c = s[3];"), "String: Out of range");
    EXPECT_EQ(exception("String s; s[0] = 1;"), "String: Out of range");
    // The script catches its own error and must carry on. If the catch block had not reset c, the
    // write to s[9] would raise a second exception, which is how the script reports failure to the
    // C++ side.
    EXPECT_EQ(exception("String s = \"abc\"; uint c = s[2]; try { c = s[5]; } catch { c = 0; } if (c != 0) s[9] = 0;"), "");
    // Past the end: the standard error, caught by the engine.
    EXPECT_EQ(exception("String s = \"ab\"; s.insert(3, \"x\");"), "Caught an exception from the application");
    EXPECT_EQ(exception("String s = \"ab\"; s.erase(3);"), "Caught an exception from the application");
    // Lengths beyond the script's memory limit (32M code units) stop the script before any memory is
    // asked for; the string keeps its text.
    EXPECT_EQ(exception("String s; s.resize(4294967295);"), "String: Too large size");
    // 32 * 1024 * 1024 is 33554432, so this is the smallest length that is refused.
    EXPECT_EQ(exception("String s; s.resize(33554433);"), "String: Too large size");
    // The final resize shows that the string can still be used after a caught failure.
    EXPECT_EQ(exception("String s = \"ab\"; try { s.resize(4294967295); } catch {} if (s != \"ab\") s[9] = 0; s.resize(3);"), "");
}

TEST(ScriptStringFactory, EqualLiteralsShareOneCountedConstant) {
    CStdStringFactory& factory = GetStdStringFactory();
    const String abc = U"q\U0001F600z";
    {
        // Each runner has its own engine, yet both take literals from the shared factory. The
        // inner block exists to destroy the runners before the last check, which expects their
        // references to be gone.
        test::ScriptRunner first;
        test::ScriptRunner second;
        ASSERT_TRUE(first.build(U"String f() { return \"q\U0001F600z\"; }"));
        ASSERT_TRUE(second.build(U"String f() { return \"q\U0001F600z\"; }"));
        ASSERT_TRUE(factory.constants().contains(abc));
        // One reference for each of the two scripts. The unusual text matters, since another live
        // script with the same literal would raise the count.
        EXPECT_EQ(factory.constants().at(abc), 2);
    }
    EXPECT_FALSE(factory.constants().contains(abc));
}

TEST(ScriptStringFactory, RawDataAndRelease) {
    // A local instance keeps these counts apart from those of the shared factory.
    CStdStringFactory factory;
    const void* ab = factory.GetStringConstant("ab", 2);
    // The length counts UTF-8 bytes, not characters: these two bytes decode to a single code unit.
    const void* accent = factory.GetStringConstant("\xC3\xA9", 2);
    // Equal text gives back the same address and adds a reference, so "ab" now needs two releases.
    EXPECT_EQ(factory.GetStringConstant("ab", 2), ab);
    EXPECT_EQ(*static_cast<const String*>(accent), U"é");

    asUINT length = 0;
    // With no buffer given, only the length is reported. It is in UTF-8 bytes, so the accented
    // letter also counts 2, although it is stored as one code unit.
    EXPECT_EQ(factory.GetRawStringData(ab, nullptr, &length), 0);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(factory.GetRawStringData(accent, nullptr, &length), 0);
    EXPECT_EQ(length, 2u);
    // The third byte is a marker: it must still be '-' afterwards, which shows that exactly two
    // bytes were written and no terminator.
    char bytes[3] = {'-', '-', '-'};
    EXPECT_EQ(factory.GetRawStringData(accent, bytes, nullptr), 0);
    EXPECT_EQ(std::string(bytes, 3), "\xC3\xA9-");
    EXPECT_LT(factory.GetRawStringData(nullptr, bytes, &length), 0);

    // A valid string that the factory never handed out; releasing it must be refused with a
    // negative code, like null.
    const String unknown = U"zz";
    EXPECT_LT(factory.ReleaseStringConstant(nullptr), 0);
    EXPECT_LT(factory.ReleaseStringConstant(&unknown), 0);
    EXPECT_EQ(factory.ReleaseStringConstant(ab), 0);
    EXPECT_EQ(factory.constants().at(U"ab"), 1);
    // The second release drops the last reference and removes the entry, so ab must not be used
    // after this.
    EXPECT_EQ(factory.ReleaseStringConstant(ab), 0);
    EXPECT_FALSE(factory.constants().contains(U"ab"));
}

TEST(ScriptTypes, DeclarationsAndAlias) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    asIScriptEngine* engine = runner.engine();
    // Equal type ids show that size_t is another name for uint64 and not a distinct type.
    EXPECT_EQ(engine->GetTypeIdByDecl("size_t"), engine->GetTypeIdByDecl("uint64"));
    for (const char* type : {"String", "Point", "Vec2", "ColorF", "Rect", "Mat3x2", "Arg::samplingRate_", "Arg::samplingRate_v",
                             "UserAction", "GMInstrument"}) {
        // A declaration the engine does not know gives a negative id.
        EXPECT_GE(engine->GetTypeIdByDecl(type), 0) << type;
    }
    ASSERT_TRUE(runner.build(U"size_t f() { uint64 a = 5; size_t b = a; return b; }"));
    // The function is declared as returning size_t but looked up as uint64, which finds it only
    // because the two names mean the same type.
    EXPECT_EQ(runner.value("uint64 f()"), 5);
}

} // namespace script_string_test
} // namespace hvn
