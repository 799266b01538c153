/*
 * Checks the script type Array<T> mostly from inside scripts: a test compiles a short source with
 * the runner, calls its functions by declaration and compares what comes back. That is a returned
 * number, the elements of a global array `r`, or the exception text, which is empty when the
 * script ran to its end. A few tests use CScriptArray and the engine directly, for capacity,
 * garbage collection, refused subtypes and list buffers. A test may build many scripts in turn on
 * one runner, so pointers to script globals are used before the next build.
 */
#include "framework/script/script_array.hpp"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/core/base/sfmt19937.hpp"
#include "tests/framework/script/script_runner.hpp"

using namespace AngelScript;

namespace hvn {
namespace script_array_test {

// GoogleTest makes a new fixture object for each test, so types registered and scripts built in
// one test do not reach the next.
class ScriptArrayTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a runner that is not ready.
    void SetUp() override { ASSERT_TRUE(runner.ready()); }

    // Runs `void f()` of a script with a global `Array<T> r` and returns r's elements.
    template <class T>
    std::vector<T> result(const std::string& code) {
        // Fatal assertions need a function returning void, so a failed build or call is recorded
        // and the function goes on.
        EXPECT_TRUE(runner.build(String(Unicode::FromUTF8(code))));
        EXPECT_EQ(runner.call("void f()"), "");
        std::vector<T> values;
        auto* array = static_cast<CScriptArray*>(runner.global("r"));
        if (!array) return values;
        // T has to match the element type in the script, since At() gives an untyped address. The
        // values are copied out because the array belongs to the script.
        for (asUINT i = 0; i < array->GetSize(); ++i) values.push_back(*static_cast<const T*>(array->At(i)));
        return values;
    }

    // Wraps the body in f() and returns the text of its exception. A failed build gets a text of
    // its own, so it cannot pass for the empty string of a normal end.
    std::string exception(const std::string& body) {
        if (!runner.build(String(Unicode::FromUTF8("void f() { " + body + " }")))) return "build failed";
        return runner.call("void f()");
    }

    test::ScriptRunner runner;
};

// The code is a whole script: the initializer of `r` gives the starting elements and f() changes
// them.
struct IntCase {
    const char* code;
    std::vector<int> expected;
};

TEST_F(ScriptArrayTest, IntOperations) {
    // The two numbers of a ranged sort are a start and a count: sortAsc(1, 2) on {4, 3, 2, 1}
    // orders the 3 and the 2 and gives {4, 2, 3, 1}. An array inserted into itself goes in as it
    // was before: {1, 2, 3} at index 1 gives 1, then 1, 2, 3, then 2, 3. Assignment copies the
    // elements, so changing `o` afterwards leaves `r` alone.
    const IntCase cases[] = {
        {"Array<int> r(3); void f() {}", {0, 0, 0}},
        {"Array<int> r = {5, 2, 9}; void f() {}", {5, 2, 9}},
        {"Array<int> r(2, 7); void f() {}", {7, 7}},
        {"Array<int> r = {1, 2}; void f() { r.insert(r.size(), 3); r.insertAt(0, 0); }", {0, 1, 2, 3}},
        {"Array<int> r = {1, 2, 3}; void f() { r.insert(1, r); }", {1, 1, 2, 3, 2, 3}},
        {"Array<int> r = {1, 2, 3}; void f() { r.insertAt(3, r); }", {1, 2, 3, 1, 2, 3}},
        {"Array<int> r = {1}; void f() { Array<int> o = {8, 9}; r.insert(0, o); }", {8, 9, 1}},
        {"Array<int> r; void f() { r << 4 << 5; r.push_front(3); r.push_back(6); }", {3, 4, 5, 6}},
        {"Array<int> r = {1, 2, 3, 4}; void f() { r.pop_front(); r.pop_back(); }", {2, 3}},
        {"Array<int> r = {1, 2, 3, 4}; void f() { r.remove_at(1); }", {1, 3, 4}},
        {"Array<int> r = {1, 2}; void f() { r.resize(4); r[3] = 9; }", {1, 2, 0, 9}},
        {"Array<int> r = {1, 2, 3}; void f() { r.resize(1); }", {1}},
        {"Array<int> r = {1, 2, 3, 4}; void f() { r.reverse(); }", {4, 3, 2, 1}},
        {"Array<int> r = {4, 3, 2, 1}; void f() { r.sortAsc(1, 2); }", {4, 2, 3, 1}},
        {"Array<int> r = {1, 3, 2}; void f() { r.sortDesc(); }", {3, 2, 1}},
        {"Array<int> r = {3, -1, 2}; void f() { r.sort(); }", {-1, 2, 3}},
        {"Array<int> r = {4, 3, 2, 1}; void f() { r.sortDesc(0, 1); r.sortAsc(0, 0); }", {4, 3, 2, 1}},
        {"bool greater(const int &in a, const int &in b) { return a > b; }\n"
         "Array<int> r = {1, 4, 2, 3}; void f() { r.sort(greater); }",
         {4, 3, 2, 1}},
        {"bool greater(const int &in a, const int &in b) { return a > b; }\n"
         "Array<int> r = {1, 4, 2, 3}; void f() { r.sort(greater, 1, 2); }",
         {1, 4, 2, 3}},
        // The range is clamped to the array: one element, nothing to do, nothing reported.
        {"bool greater(const int &in a, const int &in b) { return a > b; }\n"
         "Array<int> r = {1, 2, 3, 4}; void f() { r.sort(greater, 3, 100); }",
         {1, 2, 3, 4}},
        {"Array<int> r = {1, 2}; void f() { Array<int> o = {7, 8, 9}; r = o; o[0] = 0; }", {7, 8, 9}},
        {"Array<int> r = {1, 2}; void f() { Array<uint> o = {7}; r = r; }", {1, 2}},
        {"Array<int> r = {1, 2}; void f() { r.front() = 5; r.back() += 1; }", {5, 3}},
    };
    for (const IntCase& c : cases) {
        // The code is printed on failure, as the cases have no names.
        EXPECT_EQ(result<int>(c.code), c.expected) << c.code;
    }
}

TEST_F(ScriptArrayTest, QueriesOnIntArrays) {
    ASSERT_TRUE(runner.build(U"Array<int> a = {5, 2, 9, 2};\n"
                             U"int findTwo() { return a.find(2); }\n"
                             U"int findTwoFrom2() { return a.find(2, 2); }\n"
                             U"int findPastEnd() { return a.find(9, 4); }\n"
                             U"int findMissing() { return a.find(7); }\n"
                             U"uint count() { return a.count(); }\n"
                             U"bool equal() { Array<int> b = {5, 2, 9, 2}; return a == b; }\n"
                             U"bool unequal() { Array<int> b = {5, 2, 9}; return a == b; }\n"
                             U"bool empty() { Array<int> b; return b.empty() && b.isEmpty() && !a.empty(); }\n"
                             U"int64 bigSort() { Array<int64> b = {int64(1) << 32, 1}; b.sortAsc(); return b[0]; }\n"
                             U"int bigFind() { Array<int64> b = {(int64(1) << 32) + 1}; return b.find(1); }\n"
                             U"int nanFind() { double n = 1e308 * 10 - 1e308 * 10; Array<double> b = {n}; return b.find(n); }\n"
                             U"int zeroFind() { Array<double> b = {1, -0.0}; return b.find(0.0); }\n"
));
    EXPECT_EQ(runner.value("int findTwo()"), 1);
    // The second argument is where the search starts: from index 2 the 2 at index 1 is passed over
    // and the one at index 3 is found.
    EXPECT_EQ(runner.value("int findTwoFrom2()"), 3);
    // A start equal to the size is a search without a result, not an error.
    EXPECT_EQ(runner.value("int findPastEnd()"), -1);
    EXPECT_EQ(runner.value("int findMissing()"), -1);
    EXPECT_EQ(runner.value("uint count()"), 4);
    EXPECT_EQ(runner.value("bool equal()"), 1);
    EXPECT_EQ(runner.value("bool unequal()"), 0);
    EXPECT_EQ(runner.value("bool empty()"), 1);
    // All 64 bits have to count: the lower half of 1 << 32 is 0, so a comparison of 32 bits would
    // put it ahead of the 1.
    EXPECT_EQ(runner.value("int64 bigSort()"), 1);
    // The lower half of (1 << 32) + 1 is 1, which a comparison cut to 32 bits would take for a
    // match.
    EXPECT_EQ(runner.value("int bigFind()"), -1);
    // Infinity minus infinity is NaN, which equals nothing, itself included. A comparison of bytes
    // would find it.
    EXPECT_EQ(runner.value("int nanFind()"), -1);
    // The opposite case: -0.0 and 0.0 differ in their bytes but are equal as numbers.
    EXPECT_EQ(runner.value("int zeroFind()"), 1);
}

TEST_F(ScriptArrayTest, MisuseStopsTheScriptWithItsMessage) {
    // An index equal to the size is a valid place to insert, so the insert cases use size + 1. A
    // range for sortAsc must fit whole: 3 + 2 exceeds four elements and is refused, while the sort
    // with a callback shortens its count and refuses a start at the end. The three sizes come to
    // 4294967288, 4294967285 and 4294967288 bytes. Each still fits in 32 bits, so the limit must
    // lie below that and not just catch an overflow.
    const std::pair<const char*, const char*> cases[] = {
        {"Array<int> a; a.back();", "Array: Index out of bounds"},
        {"Array<int> a; a.front();", "Array: Index out of bounds"},
        {"Array<int> a; a.choice();", "Array: Index out of bounds"},
        {"Array<int> a = {1}; a[1] = 0;", "Array: Index out of bounds"},
        {"Array<int> a = {1}; a.insert(2, 0);", "Array: Index out of bounds"},
        {"Array<int> a = {1}; a.insert(2, a);", "Array: Index out of bounds"},
        {"Array<int> a; a.remove_at(0);", "Array: Index out of bounds"},
        {"Array<int> a; a.pop_front();", "Array: Index out of bounds"},
        {"Array<int> a; a.pop_back();", "Array: Index out of bounds"},
        {"Array<int> a = {4, 3, 2, 1}; a.sortAsc(3, 2);", "Array: Index out of bounds"},
        {"Array<int> a = {4, 3, 2, 1}; a.sortDesc(4, 2);", "Array: Index out of bounds"},
        {"Array<int> a = {4, 3}; a.sort(function(a, b) { return a < b; }, 2, 2);", "Array: Index out of bounds"},
        {"Array<int> a(1073741822);", "Array: Too large array size"},
        {"Array<int8> a; a.resize(4294967285);", "Array: Too large array size"},
        {"Array<double> a; a.reserve(536870911);", "Array: Too large array size"},
    };
    for (const auto& [body, message] : cases) {
        EXPECT_EQ(exception(body), message) << body;
    }
    // The script can catch it.
    EXPECT_EQ(exception("Array<int> a; try { a.back(); } catch { a.push_back(1); } if (a.size() != 1) a[5] = 0;"), "");
}

TEST_F(ScriptArrayTest, ClearKeepsTheCapacity) {
    ASSERT_TRUE(runner.build(U"Array<int> r = {1, 2, 3}; void f() { r.clear(); } void g() { r.reserve(3); r.resize(2); }"));
    // The pointer stays good through both calls because the script is not built again in between.
    auto* array = static_cast<CScriptArray*>(runner.global("r"));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(runner.call("void f()"), "");
    EXPECT_EQ(array->GetSize(), 0u);
    // clear() drops the elements but not the block, so g() can reserve three and resize to two
    // within the capacity already there.
    EXPECT_EQ(array->GetCapacity(), 3u);
    ASSERT_EQ(runner.call("void g()"), "");
    EXPECT_EQ(array->GetSize(), 2u);
    EXPECT_EQ(array->GetCapacity(), 3u);
}

TEST_F(ScriptArrayTest, ChoiceDrawsEveryElementAndNeedsNoDrawForOne) {
    ASSERT_TRUE(runner.build(U"Array<int> a = {0, 1, 2}; Array<int> one = {7};\n"
                             U"int pick() { return a.choice(); } int single() { return one.choice(); }"));
    std::set<int> seen;
    // With even draws the chance that 200 of them miss one of three elements is about 3 *
    // (2/3)^200, far below anything that would make the test fail now and then.
    for (int i = 0; i < 200; ++i) seen.insert(static_cast<int>(runner.value("int pick()")));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));

    // A copy of the engine has the same state and gives the same numbers, so it records where the
    // sequence stood before the call.
    SFMT19937 copy = GetThreadRandomEngine();
    EXPECT_EQ(runner.value("int single()"), 7);
    // Had single() drawn a number, the live engine would be ahead of the copy and the next outputs
    // would differ.
    EXPECT_EQ(copy(), GetThreadRandomEngine()());
}

// Script classes: comparisons through their opCmp / opEquals, or their absence.
constexpr char32_t Classes[] =
    U"class Keyed { int key; int tag; Keyed() {} Keyed(int k, int t) { key = k; tag = t; }\n"
    U"  int opCmp(const Keyed &in o) const { return key - o.key; } }\n"
    U"class Plain { int v; }\n"
    U"Array<int> tags(const Array<Keyed> &in a) { Array<int> t; for (uint i = 0; i < a.size(); ++i) t << a[i].tag; return t; }\n"
    U"bool stableAsc() { Array<Keyed> a = {Keyed(2, 0), Keyed(1, 1), Keyed(2, 2), Keyed(1, 3)}; a.sortAsc();\n"
    U"  return tags(a) == Array<int> = {1, 3, 0, 2}; }\n"
    U"bool stableDesc() { Array<Keyed> a = {Keyed(1, 0), Keyed(2, 1), Keyed(1, 2)}; a.sortDesc();\n"
    U"  return tags(a) == Array<int> = {1, 0, 2}; }\n"
    U"int findKeyed() { Array<Keyed> a = {Keyed(5, 0), Keyed(6, 1)}; return a.find(Keyed(6, 9)); }\n"
    U"bool handles() { Keyed@ x = Keyed(3, 0); Keyed@ y = Keyed(1, 1); Array<Keyed@> a = {x, null, y};\n"
    U"  a.sortAsc(); return a[0] is null && a[1] is y && a[2] is x && a.findByRef(x) == 2 && a.find(Keyed(1, 7)) == 1; }\n"
    U"bool callback() { Array<Keyed@> a = {Keyed(1, 0), Keyed(3, 1), Keyed(2, 2)};\n"
    U"  a.sort(function(a, b) { return a.key > b.key; }); return tags(toValues(a)) == Array<int> = {1, 2, 0}; }\n"
    U"Array<Keyed> toValues(const Array<Keyed@> &in a) { Array<Keyed> v; for (uint i = 0; i < a.size(); ++i) v << a[i]; return v; }\n"
    U"bool plainEquals() { Array<Plain> a(1); Array<Plain> b(1); return a == b; }\n"
    U"void plainSort() { Array<Plain> a; a.sort(); }\n"
    U"int plainFind() { Array<Plain> a(1); return a.find(Plain()); }\n"
    U"class Node { Array<Node@> children; }\n"
    U"void cycle() { Node a; Node b; a.children << b; b.children << a; }\n";

TEST_F(ScriptArrayTest, ScriptClassElements) {
    ASSERT_TRUE(runner.build(Classes));
    // The keys 2, 1, 2, 1 carry the tags 0 to 3. Equal keys keep their order, so the tags come out
    // as 1, 3, 0, 2.
    EXPECT_EQ(runner.value("bool stableAsc()"), 1);
    // Descending order is stable too and not a reversed ascending one: keys 1, 2, 1 give tags 1,
    // 0, 2, where a reversal would give 1, 2, 0.
    EXPECT_EQ(runner.value("bool stableDesc()"), 1);
    // opCmp looks at the key alone, so Keyed(6, 9) matches the element Keyed(6, 1).
    EXPECT_EQ(runner.value("int findKeyed()"), 1);
    // A null handle sorts first without a call to opCmp on it. findByRef asks for the same object,
    // while find accepts another object with an equal key.
    EXPECT_EQ(runner.value("bool handles()"), 1);
    EXPECT_EQ(runner.value("bool callback()"), 1);
    // Without opEquals or opCmp, comparing two arrays gives false and raises nothing, unlike
    // find() and sort() below.
    EXPECT_EQ(runner.value("bool plainEquals()"), 0);
    // The array is empty here, so the element type is checked even when there is nothing to sort.
    EXPECT_EQ(runner.call("void plainSort()"), "Type 'Plain' does not have a matching opCmp method");
    EXPECT_EQ(runner.call("int plainFind()"), "Array: Type 'Plain' does not have a matching opEquals or opCmp method");
    // Cycles through arrays of handles are the collector's to break.
    EXPECT_EQ(runner.call("void cycle()"), "");
    // The two nodes hold each other through their arrays, so reference counts alone never reach
    // zero; a full cycle has to find and free them.
    EXPECT_GE(runner.engine()->GarbageCollect(asGC_FULL_CYCLE), 0);
    asUINT alive = 0;
    runner.engine()->GetGCStatistics(&alive);
    // The count covers whatever the collector tracks in this engine. It can reach zero because the
    // script keeps no arrays or objects in globals.
    EXPECT_EQ(alive, 0u);
}

TEST_F(ScriptArrayTest, StringElements) {
    ASSERT_TRUE(runner.build(U"Array<String> r = {\"b\", \"a\"};\n"
                             U"bool sorted() { r.sortAsc(); return r[0] == \"a\" && r[1] == \"b\"; }\n"
                             U"int found() { return r.find(\"b\"); }\n"
                             U"bool selfInsert() { Array<String> s = {\"x\", \"y\"}; s.insert(1, s);\n"
                             U"  return s.size() == 4 && s[0] == \"x\" && s[1] == \"x\" && s[2] == \"y\" && s[3] == \"y\"; }\n"
                             U"bool filled() { Array<String> s(2, \"q\"); s.resize(3); return s[1] == \"q\" && s[2].empty(); }\n"));
    // This call sorts the global array for good, and the next one relies on it: "b" moves from
    // index 0 to index 1.
    EXPECT_EQ(runner.value("bool sorted()"), 1);
    EXPECT_EQ(runner.value("int found()"), 1);
    // {"x", "y"} inserted into itself at index 1 gives x, x, y, y. Strings own their contents, so
    // the elements have to be copied properly and not as raw bytes.
    EXPECT_EQ(runner.value("bool selfInsert()"), 1);
    // The fill value applies to the first two elements only; the one added by resize() is an empty
    // string.
    EXPECT_EQ(runner.value("bool filled()"), 1);
}

// A value type that can be built from an int and in no other way.
struct NoDefault {
    int value;
};
// The engine passes the memory for the object as the last argument, matching the OBJLAST calling
// convention used at registration.
void ConstructNoDefault(int value, NoDefault* self) { self->value = value; }
// Has nothing to release, but the engine demands a destructor for a value type that is not
// registered as plain data.
void DestructNoDefault(NoDefault*) {}

TEST_F(ScriptArrayTest, SubtypeWithoutDefaultConstructorIsRefused) {
    asIScriptEngine* engine = runner.engine();
    ASSERT_GE(engine->RegisterObjectType("NoDefault", sizeof(NoDefault), asOBJ_VALUE | asOBJ_APP_CLASS_CD), 0);
    engine->RegisterObjectBehaviour("NoDefault", asBEHAVE_CONSTRUCT, "void f(int)", asFUNCTION(ConstructNoDefault), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("NoDefault", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructNoDefault), asCALL_CDECL_OBJLAST);
    // Built straight on the engine: the host's list keeps the messages.
    asIScriptModule* module = engine->GetModule("refused", asGM_ALWAYS_CREATE);
    module->AddScriptSection("main", "void f() { Array<NoDefault> a; }");
    // The refusal comes when the script is compiled, before any array of the type exists.
    EXPECT_LT(module->Build(), 0);
    bool found = false;
    for (const String& line : runner.host().retrieveMessages()) {
        // The exact line is searched for among the messages, since a build could also fail for
        // another reason.
        found = found || line == U"[error] Array(0): The subtype has no default constructor";
    }
    EXPECT_TRUE(found);
}

// A script called for the elements (a sort's callback or opCmp, opEquals, an element's opAssign)
// may not resize the array it was called for: the array keeps its block, the change is refused
// and the caller stops with the message. Each script's intact() checks what is left.
TEST_F(ScriptArrayTest, ScriptsCalledForElementsCannotResizeTheArray) {
    constexpr char Changed[] = "Array: The array cannot change while it calls the script";
    // A stopped sort may leave the elements in any order. intact() therefore sorts a copy and
    // compares it with 1 to 5, which shows a lost or doubled element.
    const char* ints = "Array<int> r = {5, 4, 3, 2, 1};\n"
                       "bool intact() { Array<int> s = r; s.sortAsc(); return s == Array<int> = {1, 2, 3, 4, 5}; }\n";
    // Comparing or assigning a K calls change(), which each case defines for itself. opAssign
    // stores the value first, so the copy is complete when the change is tried.
    const std::string classes = "class K { int v; K() {} K(int x) { v = x; }\n"
                                "  int opCmp(const K &in o) const { change(); return v - o.v; }\n"
                                "  bool opEquals(const K &in o) const { change(); return v == o.v; }\n"
                                "  K &opAssign(const K &in o) { v = o.v; change(); return this; } }\n";
    // `g` is the array that change() tries to alter and `o` the other operand. The values 3, 1 and
    // 2 sum to 6 in whatever order a stopped sort leaves them.
    const std::string objects = classes + "Array<K> g = {K(3), K(1), K(2)}; Array<K> o = {K(3), K(1), K(2)};\n"
                                          "bool intact() { return g.size() == 3 && g[0].v + g[1].v + g[2].v == 6; }\n";
    // Here the elements are handles, so sorting moves references and the script is entered through
    // the comparison.
    const std::string handles = classes + "Array<K@> g = {K(3), K(1), K(2)}; Array<K@> o = {K(3), K(1), K(2)};\n"
                                          "bool intact() { return g.size() == 3 && g[0].v + g[1].v + g[2].v == 6; }\n";
    // Each way into the script is paired with some change of size or capacity. In `o == g`, `o =
    // g` and `o.insertAt(1, g)` the changed array is the one being read, so the operand on the
    // right has to be protected as well as the array the method was called on.
    const std::string cases[] = {
        std::string(ints) + "bool order(const int &in a, const int &in b) { r.push_back(0); return a < b; }\n"
                            "void f() { r.sort(order); }",
        std::string(ints) + "bool order(const int &in a, const int &in b) { r.resize(0); return a < b; }\n"
                            "void f() { r.sort(order, 1); }",
        std::string(ints) + "bool order(const int &in a, const int &in b) { r.reserve(1000); return a < b; }\n"
                            "void f() { r.sort(order); }",
        std::string(ints) + "bool order(const int &in a, const int &in b) { r.clear(); return a > b; }\n"
                            "void f() { r.sort(order); }",
        objects + "void change() { g.push_back(K(7)); } void f() { g.sortAsc(); }",
        objects + "void change() { g.resize(0); } void f() { g.sortDesc(0, 3); }",
        objects + "void change() { g.pop_back(); } void f() { g.find(K(2)); }",
        objects + "void change() { g.remove_at(0); } void f() { bool same = o == g; }",
        objects + "void change() { g.resize(0); } void f() { o = g; }",
        objects + "void change() { g.clear(); } void f() { o.insertAt(1, g); }",
        handles + "void change() { g.push_back(null); } void f() { g.sortAsc(); }",
        handles + "void change() { g.resize(1); } void f() { g.sort(function(a, b) { g.resize(1); return a.v < b.v; }); }",
    };
    for (const std::string& code : cases) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(runner.build(String(Unicode::FromUTF8(code))));
        EXPECT_EQ(runner.call("void f()"), Changed);
        // Runs after the exception, so it also shows that the script's globals can still be used.
        EXPECT_EQ(runner.value("bool intact()"), 1);
    }
}

// An element passed back into its own array (or Optional) while its storage is replaced arrives whole.
TEST_F(ScriptArrayTest, OwnElementsInsertedWhileTheBlockGrows) {
    // r[2] refers into the block that the insertion may replace, so its value must be taken before
    // that block goes. Step by step: {3, 1, 2, 3}, then r[1] = 1 is appended, then the last
    // element, again 1.
    EXPECT_EQ(result<int>("Array<int> r = {1, 2, 3}; void f() { r.insertAt(0, r[2]); r << r[1]; r.push_back(r.back()); }"),
              (std::vector<int>{3, 1, 2, 3, 1, 1}));
    // The same with elements that own something: a handle, whose object must not be released too
    // early, and a string. The Optional cases assign a value to the very object that holds it.
    ASSERT_TRUE(runner.build(U"class K { int v; K(int x) { v = x; } }\n"
                             U"Array<K@> h = {K(1), K(2)}; Array<String> s = {\"a\", \"b\"};\n"
                             U"Optional<String> o = String(\"x\"); Optional<int> n = 5;\n"
                             U"bool f() { h.insertAt(0, h[1]); s.insertAt(0, s[1]); o = o.value(); n = n.value();\n"
                             U"  return h[0].v == 2 && s[0] == \"b\" && o.value() == \"x\" && n.value() == 5; }\n"));
    EXPECT_EQ(runner.value("bool f()"), 1);
}

TEST(ScriptArrayList, NativeCodeBuildsAnArrayFromAListBuffer) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    asITypeInfo* type = runner.engine()->GetTypeInfoByDecl("Array<int>");
    ASSERT_NE(type, nullptr);
    // A list buffer starts with the number of elements, here 3, and the elements follow directly.
    const uint32_t list[] = {3, 10, 20, 30};
    // The parameter is not const, hence the cast.
    CScriptArray* array = CScriptArray::FromList(type, const_cast<uint32_t*>(list));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetSize(), 3u);
    EXPECT_EQ(*static_cast<const int*>(array->At(2)), 30);
    // The caller owns the reference that FromList returned, and gives it up while the runner and
    // its engine still exist.
    array->Release();
}

} // namespace script_array_test
} // namespace hvn
