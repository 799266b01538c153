#pragma once
// Test helper: a script host initialised with every registrar, building scripts from code and
// calling their functions on the script's own context.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/core/unicode.hpp"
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

    AngelScript::asIScriptContext* context() { return m_host.getModule(m_id)->context; }
    AngelScript::asIScriptEngine* engine() { return m_host.getEngine(); }
    ScriptID id() const { return m_id; }

private:
    CScript m_host;
    bool m_ready = false;
    ScriptID m_id = 0;
};

} // namespace hvn::test
