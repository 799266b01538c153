/*
 * Feeds script sections from memory and from data files to a ScriptModuleBuilder and checks what
 * reaches the compiled module. The order is fixed: startModule on an engine, then sections, then
 * build, after which functions can be called and metadata looked up. Adding a section answers 1
 * when it was taken in, 0 when one of that name was already processed and a negative number on
 * failure. Compiler and builder messages are collected in one array, which the tests search for
 * file names and rows.
 */
#include "framework/script/script_module_builder.hpp"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/script/script_message_callback.hpp"
#include "tests/support/test_data_dir.hpp"

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn {
namespace script_module_builder_test {

const FilePath DataDir = FileSystem::FullPath(Unicode::Widen(test::DataPath("")));

String FirstError(const Array<String>& messages) {
    for (const String& message : messages) {
        if (message.starts_with(U"[error]")) return message;
    }
    return U"(no error)";
}

// A bare engine whose messages land in `messages`, as the host's do.
class ScriptModuleBuilderTest : public testing::Test {
protected:
    // The callback is set before the module is started, so nothing said during the build is lost.
    // The engine keeps the address of messages, which must therefore live as long as the engine
    // does.
    void SetUp() override {
        m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
        ASSERT_NE(m_engine, nullptr);
        m_engine->SetMessageCallback(asFUNCTION(detail::ScriptMessageCallback), &messages, asCALL_CDECL);
        ASSERT_EQ(builder.startModule(m_engine, "test"), 0);
    }
    // Runs before the members are destroyed, so the message array outlives the engine. GoogleTest
    // calls it even when SetUp failed, hence the null check.
    void TearDown() override {
        if (m_engine) m_engine->ShutDownAndRelease();
    }

    // Passes the length explicitly, and 0 as the last argument.
    int32 addCode(const char* section, const std::string& code) {
        return builder.addCodeSection(section, code.data(), static_cast<uint32>(code.size()), 0);
    }
    int32 addFile(const char* name) { return builder.addFileSection(DataDir + Unicode::Widen(name)); }

    asIScriptModule* module() const { return m_engine->GetModule("test", asGM_ONLY_IF_EXISTS); }

    // Runs `int name()` of the built module.
    int call(const char* declaration) const {
        // A wrong declaration in a test is reported here as a failure, instead of handing a null
        // function to the context. An unfinished run also gives -1, so the scripts return other
        // values.
        asIScriptFunction* function = module()->GetFunctionByDecl(declaration);
        if (!function) {
            ADD_FAILURE() << "no function " << declaration;
            return -1;
        }
        asIScriptContext* context = m_engine->CreateContext();
        context->Prepare(function);
        const int state = context->Execute();
        const int result = (state == asEXECUTION_FINISHED) ? static_cast<int>(context->GetReturnDWord()) : -1;
        context->Release();
        return result;
    }

    Array<String> messages;
    ScriptModuleBuilder builder;

private:
    asIScriptEngine* m_engine = nullptr;
};

TEST_F(ScriptModuleBuilderTest, StartModuleNeedsAnEngine) {
    // A builder of its own, since the fixture's has already been started. After the refused start,
    // adding and building must fail as well.
    ScriptModuleBuilder fresh;
    EXPECT_EQ(fresh.startModule(nullptr, "x"), -1);
    EXPECT_EQ(fresh.addCodeSection("a", "int f() { return 1; }", 0, 0), -1);
    EXPECT_EQ(fresh.build(), -1);
}

TEST_F(ScriptModuleBuilderTest, CodeSectionOfTheSameNameIsProcessedOnce) {
    EXPECT_EQ(addCode("main", "int once() { return 1; }"), 1);
    EXPECT_EQ(addCode("main", "int once() { return 1; }"), 0); // would be a duplicate otherwise
    EXPECT_EQ(addCode("MAIN", "int once() { return 1; }"), 0); // names fold ASCII case
    ASSERT_EQ(builder.build(), 0) << (messages.empty() ? "" : messages[0].toUTF8());
    EXPECT_EQ(call("int once()"), 1);
}

TEST_F(ScriptModuleBuilderTest, FilesIncludingThemselvesOrEachOtherAreReadOnce) {
    // Finishes with 1 even though the file includes itself: a section counts as processed before
    // its includes are followed, otherwise this would not end.
    EXPECT_EQ(addFile("self_include.as"), 1);
    EXPECT_EQ(addFile("mutual_a.as"), 1);
    EXPECT_EQ(addFile("mutual_b.as"), 0); // already read through mutual_a.as
    ASSERT_EQ(builder.build(), 0) << (messages.empty() ? "" : messages[0].toUTF8());
    EXPECT_EQ(call("int selfIncluded()"), 1);
    EXPECT_EQ(call("int fromA()"), 21);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ScriptModuleBuilderTest, IncludesResolveAgainstTheIncludingFileAndFoldCase) {
    // case_include.as includes "lib.as" and "LIB.AS": the second names the same section and is
    // skipped (it does not exist on a case-sensitive disk, so reading it would fail).
    EXPECT_EQ(addFile("case_include.as"), 1);
    ASSERT_EQ(builder.build(), 0) << (messages.empty() ? "" : messages[0].toUTF8());
    EXPECT_EQ(call("int useLib()"), 5);
}

TEST_F(ScriptModuleBuilderTest, FailingIncludeStopsTheIncludesAfterIt) {
    // The error of the include is passed on as the result for the including file.
    EXPECT_LT(addFile("missing_include.as"), 0);
    // lib.as was not reached: it is still new to the builder.
    EXPECT_EQ(addFile("lib.as"), 1);
}

TEST_F(ScriptModuleBuilderTest, IncludeInsideAFunctionBodyReachesTheCompiler) {
    // The directive is left in the text here, so adding succeeds and the compiler rejects it on
    // row 2 at build time.
    EXPECT_EQ(addFile("include_in_function.as"), 1);
    EXPECT_LT(builder.build(), 0);
    EXPECT_TRUE(FirstError(messages).starts_with(U"[error] include_in_function.as(2): ")) << FirstError(messages).toUTF8();
}

TEST_F(ScriptModuleBuilderTest, IfBlocksAreRemovedAndRowsKept) {
    EXPECT_EQ(addFile("if_blocks.as"), 1);
    EXPECT_LT(builder.build(), 0);
    // The only error left is the undefined name on row 9, after the removed block.
    EXPECT_TRUE(FirstError(messages).starts_with(U"[error] if_blocks.as(9): ")) << FirstError(messages).toUTF8();
    // Goes through all messages, because an error from inside the removed block could also follow
    // the first one.
    for (const String& message : messages) {
        if (message.starts_with(U"[error]")) {
            EXPECT_TRUE(message.starts_with(U"[error] if_blocks.as(9): ")) << message.toUTF8();
        }
    }
}

TEST_F(ScriptModuleBuilderTest, IfBlockInCodeKeepsEverythingAfterItsEndif) {
    // The block holds an unclosed brace, so the build succeeds only if the block is gone
    // completely and the function after #endif is still there.
    const std::string code =
        "#if ANYTHING\n"
        "garbage {\n"
        "#endif\n"
        "int kept() { return 9; }\n";
    EXPECT_EQ(addCode("", code), 1);
    ASSERT_EQ(builder.build(), 0) << (messages.empty() ? "" : messages[0].toUTF8());
    EXPECT_EQ(call("int kept()"), 9);
}

TEST_F(ScriptModuleBuilderTest, PragmaRefusesTheSection) {
    EXPECT_EQ(addFile("pragma.as"), -1);
    ASSERT_EQ(messages.size(), 1u);
    // Reported by the builder itself for the whole section, with row 0.
    EXPECT_EQ(messages[0], U"[error] pragma.as(0): Invalid #pragma directive");
    // The section was not added to the module.
    ASSERT_EQ(builder.build(), 0);
    // The build succeeds because the module is merely empty: the function standing before the
    // directive was not added either.
    EXPECT_EQ(module()->GetFunctionByName("beforePragma"), nullptr);
}

TEST_F(ScriptModuleBuilderTest, TextEncodingsWithByteOrderMarks) {
    // The same function is expected from a UTF-16 and a UTF-8 file. Each round uses its own
    // builder, engine and message array, so one encoding cannot hide the failure of the other.
    for (const char* name : {"utf16le.as", "utf8_bom.as"}) {
        SCOPED_TRACE(name);
        ScriptModuleBuilder fileBuilder;
        asIScriptEngine* engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
        Array<String> fileMessages;
        engine->SetMessageCallback(asFUNCTION(detail::ScriptMessageCallback), &fileMessages, asCALL_CDECL);
        ASSERT_EQ(fileBuilder.startModule(engine, "enc"), 0);
        EXPECT_EQ(fileBuilder.addFileSection(DataDir + Unicode::Widen(name)), 1);
        EXPECT_EQ(fileBuilder.build(), 0) << (fileMessages.empty() ? "" : fileMessages[0].toUTF8());
        EXPECT_TRUE(fileMessages.empty());
        EXPECT_NE(engine->GetModule("enc")->GetFunctionByDecl("int encoded()"), nullptr);
        // Must happen inside the loop body, while fileMessages, to which the callback points,
        // still exists.
        engine->ShutDownAndRelease();
    }
}

TEST_F(ScriptModuleBuilderTest, UnreadableFileFails) {
    EXPECT_EQ(addFile("no_such_file.as"), -1);
}

TEST_F(ScriptModuleBuilderTest, MetadataIsRemovedAndMatched) {
    EXPECT_EQ(addFile("metadata.as"), 1);
    ASSERT_EQ(builder.build(), 0) << (messages.empty() ? "" : messages[0].toUTF8());
    EXPECT_EQ(call("int tagged()"), 3);

    // Looked up by the compiled function, so the builder has to match the tags it removed from the
    // text with what the compiler made of the declaration.
    const auto* functionTags = builder.functionMetadata(module()->GetFunctionByDecl("int tagged()"));
    ASSERT_NE(functionTags, nullptr);
    // The text between the brackets is kept as written, including the comma and the quotes: one
    // entry, not two.
    EXPECT_EQ(*functionTags, (ScriptModuleBuilder::Metadata{"tag, \"two words\""}));

    const int shipType = module()->GetTypeIdByDecl("Ship");
    ASSERT_NE(builder.typeMetadata(shipType), nullptr);
    EXPECT_EQ(*builder.typeMetadata(shipType), (ScriptModuleBuilder::Metadata{"entity"}));
    const auto* ship = builder.classMetadata(shipType);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->className, "Ship");
    // Only the tagged property has an entry, and its key is the property's index in the class,
    // here 0.
    ASSERT_EQ(ship->properties.size(), 1u);
    EXPECT_EQ(ship->properties.at(0), (ScriptModuleBuilder::Metadata{"editable"}));

    const auto* levelTags = builder.variableMetadata(module()->GetGlobalVarIndexByName("level"));
    ASSERT_NE(levelTags, nullptr);
    EXPECT_EQ(*levelTags, (ScriptModuleBuilder::Metadata{"setting"}));

    // GetFunctionByDecl searches the module's default namespace, so "ns" is set for this lookup
    // and reset afterwards to leave the module as it was.
    module()->SetDefaultNamespace("ns");
    const auto* nestedTags = builder.functionMetadata(module()->GetFunctionByDecl("int nested()"));
    module()->SetDefaultNamespace("");
    ASSERT_NE(nestedTags, nullptr);
    EXPECT_EQ(*nestedTags, (ScriptModuleBuilder::Metadata{"inner"}));
}

} // namespace script_module_builder_test
} // namespace hvn
