#pragma once
// Test helper: a script host initialised with every registrar, building scripts from code and
// calling their functions on the script's own context.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/core/text/unicode.hpp"
#include "framework/script/script.hpp"

namespace hvn::test {

class ScriptRunner {
public:
    ScriptRunner() { m_ready = m_host.init(); }

    bool ready() const { return m_ready; }
    CScript& host() { return m_host; }

    // Builds the code; on failure the compiler's messages are in messages().
    ::testing::AssertionResult build(const String& code) {
        m_id = m_host.createFromCode(code, 0);
        if (m_id && m_host.compiled(m_id)) return ::testing::AssertionSuccess();
        std::string text;
        for (const String& line : m_host.getMessages(m_id)) text += line.toUTF8() + "\n";
        for (const String& line : m_host.retrieveMessages()) text += line.toUTF8() + "\n";
        return ::testing::AssertionFailure() << "build failed:\n" << text;
    }

    // Calls the function with that declaration (no arguments). Returns "" when it finished,
    // the exception text when the script stopped on one, else a description of the state.
    std::string call(const char* declaration) {
        AngelScript::asIScriptFunction* function = m_host.getFunction(m_id, Unicode::Widen(declaration));
        if (!function) return std::string("no function ") + declaration;
        AngelScript::asIScriptContext* context = m_host.getModule(m_id)->context;
        if (context->Prepare(function) < 0) return "prepare failed";
        const int state = context->Execute();
        if (state == AngelScript::asEXECUTION_FINISHED) return "";
        if (state == AngelScript::asEXECUTION_EXCEPTION) return context->GetExceptionString();
        return "state " + std::to_string(state);
    }

    // Calls a function returning bool, an integer type or double, and gives its result; the
    // test fails when the call does not finish.
    double value(const char* declaration) {
        const std::string outcome = call(declaration);
        EXPECT_EQ(outcome, "") << declaration;
        if (!outcome.empty()) return -12345;
        AngelScript::asIScriptContext* c = context();
        switch (c->GetFunction()->GetReturnTypeId()) {
        case AngelScript::asTYPEID_BOOL: return c->GetReturnByte() != 0;
        case AngelScript::asTYPEID_INT64: return static_cast<double>(static_cast<int64_t>(c->GetReturnQWord()));
        case AngelScript::asTYPEID_UINT64: return static_cast<double>(c->GetReturnQWord());
        case AngelScript::asTYPEID_UINT32: return c->GetReturnDWord();
        case AngelScript::asTYPEID_DOUBLE: return c->GetReturnDouble();
        default: return static_cast<int32_t>(c->GetReturnDWord());
        }
    }

    // The address of a global variable of the script (the object itself for object types).
    void* global(const char* name) {
        AngelScript::asIScriptModule* module = m_host.getModule(m_id)->module;
        const int index = module->GetGlobalVarIndexByName(name);
        return index < 0 ? nullptr : module->GetAddressOfGlobalVar(index);
    }

    AngelScript::asIScriptContext* context() { return m_host.getModule(m_id)->context; }
    AngelScript::asIScriptEngine* engine() { return m_host.getEngine(); }
    ScriptID id() const { return m_id; }

private:
    CScript m_host;
    bool m_ready = false;
    ScriptID m_id = 0;
};

} // namespace hvn::test
