/*
 * Checks the script type Optional from C++ by compiling script functions and comparing what they
 * return or which message stops them. Most of the behaviour sits in one block of script code that
 * is built once and then called function by function. The remaining tests cover what must be
 * refused: assignment between different instance types, a subtype that cannot be default
 * constructed, and changes made by the held value's own script code during an assignment.
 */
#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/script/script_runner.hpp"

using namespace AngelScript;

namespace hvn {
namespace script_optional_test {

// Functions returning bool check several things in one expression and give true only if all of
// them hold. Their optionals are local, so the functions do not depend on the order in which they
// are called.
constexpr char32_t Code[] =
    U"bool emptyForms() { Optional<int32> a(none); Optional<int32> b; Optional<int32> c = unspecified;\n"
    U"  return !a.has_value() && !b && !c.has_value() && a == none && b == none; }\n"
    U"int valueOr() { Optional<int32> a; return a.value_or(5); }\n"
    U"int held() { Optional<int32> a = 7; Optional<int32> b(8); return a.value() * 10 + b.value_or(0); }\n"
    U"void badAccess() { Optional<int32> a; int x = a.value(); }\n"
    U"bool caught() { Optional<int32> a; try { a.value() = 1; } catch { return true; } return false; }\n"
    U"bool stringCopy() { String s = \"abc\"; Optional<String> o; o = s; s += \"d\"; return o.value() == \"abc\" && o != none; }\n"
    U"bool emptiedByAssignment() { Optional<String> a = String(\"x\"); Optional<String> b; a = b; return !a.has_value(); }\n"
    U"bool filledByAssignment() { Optional<String> a; Optional<String> b = String(\"y\"); a = b; b = none;\n"
    U"  return a.value() == \"y\" && !b.has_value(); }\n"
    U"bool resets() { Optional<double> a = 1.5; a.reset(); bool wasReset = !a; a.reset(2.5); return wasReset && a.value() == 2.5; }\n"
    U"class C { int v; }\n"
    U"bool handles() { C c; Optional<C@> h = c; Optional<C@> e; return h.value() is c && !e.has_value(); }\n"
    U"bool writeThrough() { Optional<Array<int>> a = Array<int> = {1}; a.value().push_back(2); return a.value().size() == 2; }\n"
    U"bool boolConversion() { Optional<bool> a = false; if (a) return a.value() == false; return false; }\n";

TEST(ScriptOptional, Behaviour) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    ASSERT_TRUE(runner.build(Code));
    EXPECT_EQ(runner.value("bool emptyForms()"), 1);
    EXPECT_EQ(runner.value("int valueOr()"), 5);
    // value() gives 7 and value_or(0) gives the held 8 rather than the fallback: 7 * 10 + 8 = 78.
    EXPECT_EQ(runner.value("int held()"), 78);
    EXPECT_EQ(runner.call("void badAccess()"), "Optional: Bad Optional access");
    // Writing through value() of an empty optional throws as reading does, and the script can
    // catch it.
    EXPECT_EQ(runner.value("bool caught()"), 1);
    // The string is extended after the assignment, so the optional must hold its own copy, still
    // "abc".
    EXPECT_EQ(runner.value("bool stringCopy()"), 1);
    EXPECT_EQ(runner.value("bool emptiedByAssignment()"), 1);
    EXPECT_EQ(runner.value("bool filledByAssignment()"), 1);
    EXPECT_EQ(runner.value("bool resets()"), 1);
    EXPECT_EQ(runner.value("bool handles()"), 1);
    // value() gives access to the held array itself. With a copy, push_back would be lost and the
    // size would stay 1.
    EXPECT_EQ(runner.value("bool writeThrough()"), 1);
    // The conversion to bool tells whether a value is held, not what it is: an optional holding
    // false counts as true.
    EXPECT_EQ(runner.value("bool boolConversion()"), 1);
}

TEST(ScriptOptional, AssignmentAcrossInstanceTypesIsRefusedByTheCompiler) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    EXPECT_FALSE(runner.build(U"void f() { Optional<int> a = 1; Optional<double> b; b = a; }"));
}

// A value type that can only be built from an int, so an empty Optional of it has no way to make a
// default value.
struct NoDefault {
    int value;
};
void ConstructNoDefault(int value, NoDefault* self) { self->value = value; }
void DestructNoDefault(NoDefault*) {}

TEST(ScriptOptional, SubtypeWithoutDefaultConstructorIsRefused) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    asIScriptEngine* engine = runner.engine();
    engine->RegisterObjectType("NoDefault", sizeof(NoDefault), asOBJ_VALUE | asOBJ_APP_CLASS_CD);
    // Only the constructor taking an int is registered. Adding one without arguments would make
    // the type acceptable and defeat the test.
    engine->RegisterObjectBehaviour("NoDefault", asBEHAVE_CONSTRUCT, "void f(int)", asFUNCTION(ConstructNoDefault), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("NoDefault", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructNoDefault), asCALL_CDECL_OBJLAST);
    asIScriptModule* module = engine->GetModule("refused", asGM_ALWAYS_CREATE);
    module->AddScriptSection("main", "void f() { Optional<NoDefault> a; }");
    EXPECT_LT(module->Build(), 0);
    bool found = false;
    // The message need not be the first, as the compiler can add its own, so the whole list is
    // searched.
    for (const String& line : runner.host().retrieveMessages()) {
        found = found || line == U"[error] Optional(0): The subtype has no default constructor";
    }
    EXPECT_TRUE(found);
}

// The held value's opAssign may not replace the Optional's value meanwhile: that change is
// refused, the assignment completes, and the caller stops with the message.
TEST(ScriptOptional, ValueScriptsCannotChangeTheOptional) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    // opAssign copies v first and then calls change(), which tries to empty opt while the
    // assignment is still running.
    ASSERT_TRUE(runner.build(U"class K { int v; K() {} K &opAssign(const K &in o) { v = o.v; change(); return this; } }\n"
                             U"Optional<K> opt; Optional<K> other;\n"
                             U"void change() { opt.reset(); }\n"
                             U"void f() { K k; k.v = 4; opt = k; }\n"
                             U"void g() { other = opt; opt = other; }\n"
                             U"bool intact() { return opt.has_value() && opt.value().v == 4; }\n"));
    // k.v is 4 and has been copied when the reset is refused, so opt holds 4 although f stopped
    // with the message.
    EXPECT_EQ(runner.call("void f()"), "Optional: The optional cannot change while it calls the script");
    EXPECT_EQ(runner.value("bool intact()"), 1);
    // Here the assignments are between optionals, first from opt and then back into it. The reset
    // must not get through, and opt still holds 4 afterwards.
    EXPECT_EQ(runner.call("void g()"), "Optional: The optional cannot change while it calls the script");
    EXPECT_EQ(runner.value("bool intact()"), 1);
}

} // namespace script_optional_test
} // namespace hvn
