/*
 * Runs AddYFlip over three small shaders whose main sits last, first or ahead of a struct, and
 * checks the text it leaves in place. The uniform must follow the version line directly and the
 * multiply must be the last statement of main, since an earlier one would miss a later write to
 * gl_Position. A shader without main must be refused.
 */
#include "sys/d3dcompiler/y_flip.hpp"

#include <gtest/gtest.h>

namespace hvn::sys::d3dcompiler::detail {
namespace y_flip_test {

TEST(YFlip, GoesAtTheEndOfMainWhereverMainIs) {
    struct Case {
        const char* name;
        std::string source;
    };
    const Case cases[] = {
        {"main last", "#version 330\nvoid f() { }\nvoid main()\n{\n    if (true) { gl_Position = vec4(1); }\n}\n"},
        {"main first", "#version 330\nvoid main()\n{\n    gl_Position = vec4(1);\n}\n\nvoid helper()\n{\n}\n"},
        {"struct after", "#version 330\nvoid main() {\n    gl_Position = vec4(1);\n}\nstruct S { float x; };\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string glsl = c.source;
        ASSERT_TRUE(AddYFlip(glsl));
        EXPECT_EQ(glsl.find("#version 330\nuniform float hvn_YFlip;\n"), 0u) << glsl;
        const size_t flip = glsl.find("gl_Position.y *= hvn_YFlip;");
        ASSERT_NE(flip, std::string::npos);
        // Looked up after the edit, because the inserted uniform line shifts the offsets of the
        // source.
        const size_t mainStart = glsl.find("void main()");
        // Nothing but blanks between the flip and main's closing brace.
        const size_t close = glsl.find_first_not_of(" \n", glsl.find(';', flip) + 1);
        ASSERT_NE(close, std::string::npos);
        EXPECT_EQ(glsl[close], '}') << glsl;
        EXPECT_GT(flip, mainStart);
        // Starting one past main's own "void " finds the next function; npos means main is last.
        const size_t nextFunction = glsl.find("void ", mainStart + 1);
        if (nextFunction != std::string::npos) {
            EXPECT_LT(flip, nextFunction) << glsl;
        }
        const size_t structAfter = glsl.find("struct S");
        if (structAfter != std::string::npos) {
            EXPECT_LT(flip, structAfter) << glsl;
        }
    }
    std::string noMain = "#version 330\nvoid f() { }\n";
    EXPECT_FALSE(AddYFlip(noMain));
    // A refusal must leave the string untouched, with no stray uniform line.
    EXPECT_EQ(noMain, "#version 330\nvoid f() { }\n");
}

} // namespace y_flip_test
} // namespace hvn::sys::d3dcompiler::detail
