// Transformer2D and ScopedViewport2D in scripts: the renderer state each draw saw inside the
// scopes, and what is left once the scopes end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/core/api/cursor.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/script/script_module_data.hpp"
#include "tests/framework/script/script_test_engine.hpp"

namespace hvn {
namespace script_scoped_state_test {

// The cursor's transforms when the script called Snapshot().
std::vector<std::pair<Mat3x2, Mat3x2>> g_cursor;

// Runs scripts that draw inside scopes, then inspects the state recorded with each draw call and
// the state left on the renderer and cursor. Starting state is set on the renderer before run(),
// and results are read after it.
class ScriptScopedState : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_engine.ready());
        g_cursor.clear();
        // Registration has to come before any script is built, or a call to Snapshot() would not
        // compile.
        m_engine.host().getEngine()->RegisterGlobalFunction("void Snapshot()", AngelScript::asFUNCTION(Snapshot), AngelScript::asCALL_CDECL);
    }
    // It is static and writes to a namespace-level list because the cdecl convention passes no
    // object. In each pair, first is the local transform and second the camera transform.
    static void Snapshot() { g_cursor.emplace_back(Cursor::GetLocalTransform(), Cursor::GetCameraTransform()); }

    // Runs "void main()" of the code; the draw calls it made are in draws().
    void run(const char* code) {
        // The ASSERTs in this helper return from run() only, not from the test that called it.
        // Callers therefore assert the number of draws before indexing them.
        const ScriptID id = m_engine.host().createFromCode(Unicode::FromUTF8(code), 0);
        ASSERT_TRUE(m_engine.host().compiled(id));
        AngelScript::asIScriptContext* context = m_engine.host().getModule(id)->context;
        context->Prepare(m_engine.host().getFunction(id, U"void main()"));
        // Clearing just before execution leaves only this script's draws. The transforms and
        // viewport that a test set beforehand have to survive it, as several tests rely on them.
        m_engine.renderer().clearRecords();
        ASSERT_EQ(context->Execute(), AngelScript::asEXECUTION_FINISHED);
    }
    // This refers to the renderer's own list, so its contents change with the next run().
    const std::vector<DrawCall>& draws() { return m_engine.renderer().pending(); }

    test::ScriptTestEngine m_engine;
};

const Mat3x2 Identity = Mat3x2::Identity();
// A translation and a scale do not commute, so B * A and A * B differ and a product taken in the
// wrong order is caught.
const Mat3x2 A = Mat3x2::Translate(10, 20);
const Mat3x2 B = Mat3x2::Scale(2);

TEST_F(ScriptScopedState, DefaultScopesChangeNothing) {
    // The starting state is deliberately not the default. A scope that reset the transform to
    // identity or removed the viewport would otherwise go unnoticed.
    m_engine.renderer().setLocalTransform(A);
    m_engine.renderer().setViewport(Rect(1, 2, 3, 4));
    run(R"(
void main() {
    { Transformer2D t; ScopedViewport2D v; Rect(0, 0, 1, 1).draw(); }
    Rect(0, 0, 1, 1).draw();
}
)");
    // One draw happens inside the default scopes and one after them; both must see the state set
    // above.
    ASSERT_EQ(draws().size(), 2u);
    for (const DrawCall& call : draws()) {
        EXPECT_EQ(call.state.localTransform, A);
        EXPECT_EQ(call.state.viewport, Rect(1, 2, 3, 4));
    }
    EXPECT_EQ(m_engine.renderer().getLocalTransform(), A);
    // Must be fatal, because the next check dereferences the optional.
    ASSERT_TRUE(m_engine.renderer().getViewport().has_value());
    EXPECT_EQ(*m_engine.renderer().getViewport(), Rect(1, 2, 3, 4));
}

TEST_F(ScriptScopedState, NestedPushesMultiplyAndRestoreInReverse) {
    run(R"(
void main() {
    {
        Transformer2D identity(Mat3x2::Identity());
        Rect(0, 0, 1, 1).draw();
    }
    {
        Transformer2D outer(Mat3x2::Translate(10, 20));
        {
            Transformer2D inner(Mat3x2::Scale(2));
            Rect(0, 0, 1, 1).draw();
        }
        Rect(0, 0, 1, 1).draw();
    }
    Rect(0, 0, 1, 1).draw();
}
)");
    ASSERT_EQ(draws().size(), 4u);
    EXPECT_EQ(draws()[0].state.localTransform, Identity);
    // The inner transform goes on the left and the outer on the right, so the scale is applied
    // within the translated space.
    EXPECT_EQ(draws()[1].state.localTransform, B * A);
    // The inner scope has ended and the outer has not, so only the translation remains.
    EXPECT_EQ(draws()[2].state.localTransform, A);
    EXPECT_EQ(draws()[3].state.localTransform, Identity);
    EXPECT_EQ(m_engine.cursorLocal(), Identity);
}

TEST_F(ScriptScopedState, SetCameraWithTheCursorReplacesBothAndRestoresBoth) {
    // With A already in place, setting and multiplying give different results: SetCamera must
    // yield B alone, not B * A.
    m_engine.renderer().setCameraTransform(A);
    // The argument true applies the transform to the cursor as well, which Snapshot() records
    // while the scope is still open.
    run(R"(
void main() {
    {
        Transformer2D t(Mat3x2::Scale(2), true, Transformer2D::Target::SetCamera);
        Rect(0, 0, 1, 1).draw();
        Snapshot();
    }
}
)");
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].state.cameraTransform, B);
    EXPECT_EQ(draws()[0].state.localTransform, Identity);
    ASSERT_EQ(g_cursor.size(), 1u);
    EXPECT_EQ(g_cursor[0].second, B);
    EXPECT_EQ(g_cursor[0].first, Identity);
    EXPECT_EQ(m_engine.renderer().getCameraTransform(), A);
    // The cursor returns to its own earlier camera transform, the identity, and not to the
    // renderer's A.
    EXPECT_EQ(m_engine.cursorCamera(), Identity);
}

TEST_F(ScriptScopedState, CursorGetsItsOwnTransform) {
    run(R"(
void main() {
    Transformer2D pushed(Mat3x2::Translate(10, 20), Transformer2D::Target::PushLocal);
    {
        Transformer2D cursorToo(Mat3x2::Scale(2), Mat3x2::Translate(1, 1));
        Rect(0, 0, 1, 1).draw();
        Snapshot();
    }
    Transformer2D t(Mat3x2::Scale(2), Mat3x2::Translate(1, 1), Transformer2D::Target::SetLocal);
    Rect(0, 0, 1, 1).draw();
    Snapshot();
}
)");
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].state.localTransform, B * A);
    // The outer push is still active here, yet SetLocal replaces the product instead of extending
    // it, so the result is B and not B * A.
    EXPECT_EQ(draws()[1].state.localTransform, B);
    ASSERT_EQ(g_cursor.size(), 2u);
    // The push gave the cursor nothing; the pushed cursor transform multiplies onto the identity.
    EXPECT_EQ(g_cursor[0].first, Mat3x2::Translate(1, 1));
    EXPECT_EQ(g_cursor[1].first, Mat3x2::Translate(1, 1));
    // Both remaining scopes end when main() returns, the later one first: t puts back A, then
    // pushed puts back the identity. The opposite order would leave A behind.
    EXPECT_EQ(m_engine.renderer().getLocalTransform(), Identity);
    EXPECT_EQ(m_engine.cursorLocal(), Identity);
}

TEST_F(ScriptScopedState, ViewportsFromEveryForm) {
    // An outer viewport has to exist so that passing none is seen to remove it, rather than to
    // leave things as they were.
    m_engine.renderer().setViewport(Rect(0, 0, 50, 50));
    run(R"(
void main() {
    { ScopedViewport2D v(none); Rect(0, 0, 1, 1).draw(); }
    { ScopedViewport2D v(Optional<Rect>()); Rect(0, 0, 1, 1).draw(); }
    { ScopedViewport2D v(Optional<Rect>(Rect(1, 2, 3, 4))); Rect(0, 0, 1, 1).draw(); }
    { ScopedViewport2D v(Rect(5, 6, 7, 8)); Rect(0, 0, 1, 1).draw(); }
    { ScopedViewport2D v(1, 2, 3, 4); Rect(0, 0, 1, 1).draw(); }
    { ScopedViewport2D v(Point(1, 2), 3, 4); Rect(0, 0, 1, 1).draw(); }
    { ScopedViewport2D v(1, 2, Point(3, 4)); Rect(0, 0, 1, 1).draw(); }
    { ScopedViewport2D v(Point(1, 2), Point(3, 4)); Rect(0, 0, 1, 1).draw(); }
}
)");
    // One entry per scope in the script, in the same order. The last four entries are equal
    // because those forms only split the same position and size differently between numbers and
    // points.
    const std::vector<Optional<Rect>> expected = {none, none, Rect(1, 2, 3, 4), Rect(5, 6, 7, 8),
                                                  Rect(1, 2, 3, 4), Rect(1, 2, 3, 4), Rect(1, 2, 3, 4), Rect(1, 2, 3, 4)};
    ASSERT_EQ(draws().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Adds the index to failure messages, which tells which constructor form went wrong.
        SCOPED_TRACE(i);
        EXPECT_EQ(draws()[i].state.hasViewport, expected[i].has_value());
        // The rectangle is compared only where one is expected; for none, the flag alone decides.
        if (expected[i]) {
            EXPECT_EQ(draws()[i].state.viewport, *expected[i]);
        }
    }
    ASSERT_TRUE(m_engine.renderer().getViewport().has_value());
    EXPECT_EQ(*m_engine.renderer().getViewport(), Rect(0, 0, 50, 50));
}

} // namespace script_scoped_state_test
} // namespace hvn
