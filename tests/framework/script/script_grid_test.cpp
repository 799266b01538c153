/*
 * Runs AngelScript snippets against the script type Grid and checks results, error texts and
 * memory behaviour from C++. The fixture owns one runner per test: build() compiles script source,
 * value() fetches a number from a script function, and call() hands back the message that stopped
 * one, empty if it ran through. Script globals such as g keep their state between calls, so a test
 * can provoke an exception first and then look at what it left behind. Cells are addressed as
 * [column, row], while list literals are written row by row.
 */
#include "framework/script/script_grid.hpp"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/script/script_runner.hpp"

using namespace AngelScript;

namespace hvn {
namespace script_grid_test {

class ScriptGridTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runner.ready()); }

    // Wraps the statements in a function f, compiles it and returns the text of the exception that
    // stopped it. A snippet that does not compile gives "build failed", so a typo in a test case
    // cannot pass for the expected message.
    std::string exception(const std::string& body) {
        if (!runner.build(String(Unicode::FromUTF8("void f() { " + body + " }")))) return "build failed";
        return runner.call("void f()");
    }

    test::ScriptRunner runner;
};

TEST_F(ScriptGridTest, SizesCellsAndFill) {
    ASSERT_TRUE(runner.build(
        U"Grid<int> g(3, 2, 5);\n"
        U"uint width() { return g.width(); } uint height() { return g.height(); } int last() { return g[2, 1]; }\n"
        U"int fromList() { Grid<int> l = {{1, 2, 3}, {4, 5, 6}}; return l.width() * 100 + l.height() * 10 + l[0, 1]; }\n"
        U"uint emptyList() { Grid<int> l = {}; return l.width() + l.height(); }\n"
        U"uint fillEmpty() { Grid<int> e; e.fill(3); return e.width() + e.height(); }\n"
        U"int zeroed() { Grid<int> z(2, 2); return z[0, 0] + z[1, 1]; }\n"
        U"bool resized() { Grid<int> r = {{1, 2, 3}, {4, 5, 6}}; r.resize(2, 3);\n"
        U"  return r.width() == 2 && r.height() == 3 && r[0, 0] == 1 && r[1, 0] == 2 && r[0, 1] == 4 && r[1, 1] == 5\n"
        U"    && r[0, 2] == 0 && r[1, 2] == 0; }\n"
        U"bool strings() { Grid<String> s = {{\"a\", \"b\"}, {\"c\", \"d\"}}; s.resize(3, 2); s[2, 1] = \"e\";\n"
        U"  Grid<String> t(1, 1, \"x\"); t.fill(\"y\");\n"
        U"  return s[1, 0] == \"b\" && s[0, 1] == \"c\" && s[2, 0].empty() && s[2, 1] == \"e\" && t[0, 0] == \"y\"; }\n"
        U"class C { int v; C() {} C(int x) { v = x; } }\n"
        U"bool handles() { C@ c = C(4); Grid<C@> h(2, 1); h.fill(c); Grid<C@> l = {{c, null}};\n"
        U"  return h[0, 0] is c && h[1, 0] is c && l[0, 0] is c && l[1, 0] is null; }\n"
        U"int objects() { Grid<C> o = {{C(1)}, {C(2)}}; return o[0, 0].v * 10 + o[0, 1].v; }\n"
        U"class Node { Grid<Node@> links(1, 1); }\n"
        U"void cycle() { Node a; @a.links[0, 0] = a; }\n"));
    EXPECT_EQ(runner.value("uint width()"), 3);
    EXPECT_EQ(runner.value("uint height()"), 2);
    EXPECT_EQ(runner.value("int last()"), 5);
    // Width 3 gives 300, height 2 gives 20, and l[0, 1], the first cell of the second row, is 4:
    // together 324.
    EXPECT_EQ(runner.value("int fromList()"), 324);
    EXPECT_EQ(runner.value("uint emptyList()"), 0);
    // Filling a grid without cells is allowed and does not give it a size.
    EXPECT_EQ(runner.value("uint fillEmpty()"), 0);
    EXPECT_EQ(runner.value("int zeroed()"), 0);
    EXPECT_EQ(runner.value("bool resized()"), 1);
    EXPECT_EQ(runner.value("bool strings()"), 1);
    EXPECT_EQ(runner.value("bool handles()"), 1);
    // Two rows of one object: o[0, 0].v is 1 and o[0, 1].v is 2, so 1 * 10 + 2 = 12.
    EXPECT_EQ(runner.value("int objects()"), 12);
    // The node's grid holds a handle to the node itself, so reference counting alone never frees
    // the pair. Only the garbage collector can, and it has to see through the grid's cells to do
    // so.
    EXPECT_EQ(runner.call("void cycle()"), "");
    EXPECT_GE(runner.engine()->GarbageCollect(asGC_FULL_CYCLE), 0);
    // Counts the objects the collector still tracks. Anything above zero after the full cycle
    // means the node or its grid was leaked.
    asUINT alive = 0;
    runner.engine()->GetGCStatistics(&alive);
    EXPECT_EQ(alive, 0u);
}

TEST_F(ScriptGridTest, MisuseStopsTheScriptWithItsMessage) {
    // 65536 * 65536 is 2^32, which a 32-bit product would wrap to 0, so these sizes show that the
    // limit is checked without wrapping. Both the constructor and resize must refuse them.
    const std::pair<const char*, const char*> cases[] = {
        {"Grid<int> g(3, 2, 5); g[3, 0] = 1;", "Grid: Index out of bounds"},
        {"Grid<int> g(3, 2, 5); int x = g[0, 2];", "Grid: Index out of bounds"},
        {"Grid<int> g; int x = g[0, 0];", "Grid: Index out of bounds"},
        {"Grid<int8> g(65536, 65536);", "Grid: Too large grid size"},
        {"Grid<double> g; g.resize(65536, 65536);", "Grid: Too large grid size"},
        {"Grid<String> g(4294967295, 4294967295);", "Grid: Too large grid size"},
    };
    for (const auto& [body, message] : cases) {
        EXPECT_EQ(exception(body), message) << body;
    }
}

// A cell's opAssign run by resize may not resize the grid meanwhile: that change is refused, the
// resize itself completes, and the caller stops with the message.
TEST_F(ScriptGridTest, CellScriptsCannotResizeTheGrid) {
    // opAssign copies v before it calls resize on the global g, so the value has already arrived
    // when the nested change is refused.
    ASSERT_TRUE(runner.build(U"class K { int v; K() {} K &opAssign(const K &in o) { v = o.v; g.resize(1, 1); return this; } }\n"
                             U"Grid<K> g(2, 2);\n"
                             U"void f() { g[1, 1].v = 5; g.resize(3, 3); }\n"
                             U"bool intact() { return g.width() == 3 && g.height() == 3 && g[1, 1].v == 5; }\n"));
    EXPECT_EQ(runner.call("void f()"), "Grid: The grid cannot change while it calls the script");
    // The outer resize to 3 by 3 went through and the cell holding 5 kept its place, although the
    // call ended with an exception.
    EXPECT_EQ(runner.value("bool intact()"), 1);
}

TEST_F(ScriptGridTest, FailedResizeKeepsTheGrid) {
    // 100000 * 100000 cells are 10^10, more than 32 bits can count. The script catches the
    // exception itself, so call() reports nothing.
    ASSERT_TRUE(runner.build(U"Grid<int> g(2, 2, 1);\n"
                             U"void f() { try { g.resize(100000, 100000); } catch {} }\n"
                             U"int sum() { return g[0, 0] + g[1, 1] + g.width() + g.height(); }\n"));
    EXPECT_EQ(runner.call("void f()"), "");
    // Two cells of 1 plus width 2 and height 2 make 6, so neither contents nor size changed.
    EXPECT_EQ(runner.value("int sum()"), 6);
}

} // namespace script_grid_test
} // namespace hvn
