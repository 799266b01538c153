// Every declaration the host registers, in registration order, against the file
// data/declarations.txt, with the engine's message list empty after init. After adding
// declarations, rewrite the file with HVN_WRITE_SCRIPT_DECLARATIONS=1 and review its diff.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/script/script.hpp"
#include "tests/support/test_data_dir.hpp"

namespace hvn {
namespace script_declarations_test {

using namespace AngelScript;

// A null or empty namespace means the global one and gives the bare name; "A" and "B" give "A::B".
std::string Qualified(const char* ns, const char* name) {
    return ns && *ns ? std::string(ns) + "::" + name : std::string(name);
}

std::string Hex(asQWORD value) {
    // The longest result is "0x", 16 digits and the terminator, 19 characters, so 32 are enough.
    char text[32];
    std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// One line per declaration: the types with their size and flags (which decide how values cross
// native calls), then their behaviours, properties and methods, then the global entries.
std::string DumpDeclarations(asIScriptEngine* engine) {
    std::ostringstream out;
    // The loops follow the engine's indices and sort nothing, so a mere change of registration
    // order also shows up as a difference.
    for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
        asITypeInfo* type = engine->GetObjectTypeByIndex(i);
        out << "type " << Qualified(type->GetNamespace(), type->GetName()) << " size " << type->GetSize() << " flags "
            << Hex(type->GetFlags()) << "\n";
        // AngelScript reports factories through their own accessors, not among the behaviours,
        // hence the separate loop below.
        for (asUINT j = 0; j < type->GetBehaviourCount(); ++j) {
            asEBehaviours behaviour;
            asIScriptFunction* function = type->GetBehaviourByIndex(j, &behaviour);
            // The object name and namespace are left out because the type line above already gives
            // them; parameter names are kept. Global functions and funcdefs below have no such
            // line and print their namespace.
            out << "  behaviour " << behaviour << " " << function->GetDeclaration(false, false, true) << "\n";
        }
        for (asUINT j = 0; j < type->GetFactoryCount(); ++j) {
            out << "  factory " << type->GetFactoryByIndex(j)->GetDeclaration(false, false, true) << "\n";
        }
        for (asUINT j = 0; j < type->GetPropertyCount(); ++j) {
            out << "  property " << type->GetPropertyDeclaration(j) << "\n";
        }
        for (asUINT j = 0; j < type->GetMethodCount(); ++j) {
            // Passing false asks for the real method instead of the stub used for virtual calls.
            out << "  method " << type->GetMethodByIndex(j, false)->GetDeclaration(false, false, true) << "\n";
        }
    }
    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i) {
        out << "function " << engine->GetGlobalFunctionByIndex(i)->GetDeclaration(true, true, true) << "\n";
    }
    for (asUINT i = 0; i < engine->GetGlobalPropertyCount(); ++i) {
        // The engine hands out pointers to its own strings; they are copied into the stream at
        // once and must not be freed.
        const char* name = nullptr;
        const char* ns = nullptr;
        int typeId = 0;
        bool isConst = false;
        engine->GetGlobalPropertyByIndex(i, &name, &ns, &typeId, &isConst);
        out << "property " << (isConst ? "const " : "") << engine->GetTypeDeclaration(typeId, true) << " "
            << Qualified(ns, name) << "\n";
    }
    for (asUINT i = 0; i < engine->GetEnumCount(); ++i) {
        asITypeInfo* type = engine->GetEnumByIndex(i);
        out << "enum " << Qualified(type->GetNamespace(), type->GetName());
        for (asUINT j = 0; j < type->GetEnumValueCount(); ++j) {
            int value = 0;
            // Operands of << are evaluated from left to right since C++17, so the call has filled
            // value before it is printed.
            out << (j == 0 ? " " : ", ") << type->GetEnumValueByIndex(j, &value) << " = " << value;
        }
        out << "\n";
    }
    for (asUINT i = 0; i < engine->GetTypedefCount(); ++i) {
        asITypeInfo* type = engine->GetTypedefByIndex(i);
        out << "typedef " << Qualified(type->GetNamespace(), type->GetName()) << " "
            << engine->GetTypeDeclaration(type->GetTypedefTypeId(), true) << "\n";
    }
    for (asUINT i = 0; i < engine->GetFuncdefCount(); ++i) {
        out << "funcdef " << engine->GetFuncdefByIndex(i)->GetFuncdefSignature()->GetDeclaration(true, true, true)
            << "\n";
    }
    return out.str();
}

TEST(ScriptDeclarations, MatchTheRecordedListAndInitLeavesNoMessage) {
    CScript host;
    ASSERT_TRUE(host.init());
    std::string messages;
    // Messages are collected before the first script is built, so this list holds what init left
    // behind and nothing from the build below.
    for (const String& line : host.retrieveMessages()) messages += line.toUTF8() + "\n";
    EXPECT_EQ(messages, "");
    // The engine checks its configuration only when it first builds a script.
    const ScriptID id = host.createFromCode(U"void main() {}", 0);
    EXPECT_TRUE(host.compiled(id)) << "the registered interface is refused; its messages are in the log";

    const std::string dump = DumpDeclarations(host.getEngine());
    const std::string path = test::DataPath("declarations.txt");
    // The variable only has to exist; even the value 0 rewrites the file. The run is then reported
    // as skipped, so a recording is not mistaken for a passed comparison.
    if (std::getenv("HVN_WRITE_SCRIPT_DECLARATIONS")) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the skip. Binary mode here and in the read below keeps line ends the same on each
        // platform.
        std::ofstream(path, std::ios::binary) << dump;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream recorded;
    recorded << in.rdbuf();
    // Compared line by line so a failure names the first difference.
    std::istringstream actualLines(dump);
    std::istringstream recordedLines(recorded.str());
    std::string actual;
    std::string expected;
    int number = 0;
    while (true) {
        // Both reads are separate statements so that both streams advance in each round; joined by
        // a short-circuiting operator, the second could be skipped and the lists would drift
        // apart.
        const bool moreActual = static_cast<bool>(std::getline(actualLines, actual));
        const bool moreRecorded = static_cast<bool>(std::getline(recordedLines, expected));
        ++number;
        if (!moreActual && !moreRecorded) break;
        // The list that runs out first is represented by "<end>". With four actual and three
        // recorded lines, round 4 compares the fourth line with "<end>" and stops there.
        ASSERT_EQ(moreActual ? actual : "<end>", moreRecorded ? expected : "<end>") << "line " << number;
    }
}

} // namespace script_declarations_test
} // namespace hvn
