/*
 * Hosts AngelScript for the framework: init creates and configures the engine, the create calls
 * turn code or files into scripts held in a table, and later calls reach a script by its ID.
 * Queries go through find, which falls back to entry 0, so an unknown ID gets the null script's
 * answers instead of an error. The engine pointer, the message list and m_shutdown tie the steps
 * together; m_shutdown is false only between a successful init and the next shutdown, and the
 * create calls return 0 outside that span.
 */
#include "framework/script/script.hpp"

#include <angelscript.h>

#include <cassert>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_message_callback.hpp"

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn {

namespace {

constexpr char32_t ClassName[] = U"CScript";

// path, getMessages and getSystemUpdateCallback return references, so when find yields nothing
// they need objects that outlive the call.
const FilePath EmptyPath;
const Array<String> NoMessages;
const std::function<bool()> NoCallback;

} // namespace

CScript::CScript() = default;

CScript::~CScript() {
    detail::LogDestroyed(ClassName);
    shutdown();
}

bool CScript::init() {
    assert(m_shutdown && "CScript::init() runs once: call shutdown() before starting again");
    detail::LogInitStarted(ClassName);

    // The library refuses an engine asked for any other minor version than its own.
    m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!m_engine) return false;
    if (!configureEngine()) {
        // Nothing else will touch an engine that failed to start, so it goes now.
        m_engine->ShutDownAndRelease();
        m_engine = nullptr;
        return false;
    }

    // Cleared only after every step has succeeded. After a failed init it stays true, so shutdown
    // returns early and never touches the null engine pointer.
    m_shutdown = false;
    detail::LogInitialized(ClassName);
    return true;
}

bool CScript::configureEngine() {
    // The engine is handed the address of m_messages, so that member must stay the same object
    // while the engine lives; retrieveMessages therefore swaps out its contents only.
    if (m_engine->SetMessageCallback(asFUNCTION(detail::ScriptMessageCallback), &m_messages, asCALL_CDECL) < 0) {
        return false;
    }
    for (const asEEngineProp property : {asEP_REQUIRE_ENUM_SCOPE, asEP_DISALLOW_EMPTY_LIST_ELEMENTS, asEP_ALLOW_UNSAFE_REFERENCES}) {
        if (m_engine->SetEngineProperty(property, 1) < 0) return false;
    }

    for (const detail::Registrar registrar : detail::Registrars) {
        registrar(m_engine);
    }

    // Comes last because it is built on the configured engine. On failure the local pointer
    // destroys it on return, before init releases the engine.
    auto nullScript = std::make_unique<ScriptData>(m_engine, m_messages);
    if (!nullScript->isInitialized()) return false;
    m_scripts.setNullData(std::move(nullScript));
    return true;
}

void CScript::shutdown() {
    // Lets the destructor call this again after an explicit shutdown, when m_engine is already
    // null.
    if (m_shutdown) return;
    // Scripts first: their contexts and modules belong to the engine.
    m_scripts.clear();
    m_engine->ShutDownAndRelease();
    m_engine = nullptr;
    m_shutdown = true;
}

ScriptID CScript::createFromCode(const String& code, int32 compileOption) {
    if (code.empty() || m_shutdown) return 0;
    return add(std::make_unique<ScriptData>(code, m_engine, compileOption, m_messages));
}

ScriptID CScript::createFromFile(const FilePath& path, int32 compileOption) {
    if (path.empty() || m_shutdown) return 0;
    return add(std::make_unique<ScriptData>(ScriptData::FromFile, path, m_engine, compileOption, m_messages));
}

ScriptID CScript::add(std::unique_ptr<ScriptData>&& script) {
    if (!script->isInitialized()) return 0;
    // Taken before the move empties the pointer, and used only when the table returned a nonzero
    // ID.
    ScriptData& added = *script;
    const ScriptID id = m_scripts.add(std::move(script), U"");
    if (id != 0) added.setScriptID(id);
    return id;
}

void CScript::release(ScriptID id) {
    m_scripts.erase(id);
}

ScriptData* CScript::find(ScriptID id) {
    if (ScriptData* script = m_scripts[id]) return script;
    return m_scripts[0];
}

asIScriptFunction* CScript::getFunction(ScriptID id, const String& nameOrDeclaration) {
    ScriptData* script = find(id);
    return script ? script->getFunction(nameOrDeclaration) : nullptr;
}

std::shared_ptr<ScriptModuleData> CScript::getModule(ScriptID id) {
    ScriptData* script = find(id);
    return script ? script->getModuleData() : nullptr;
}

bool CScript::compiled(ScriptID id) {
    ScriptData* script = find(id);
    return script && script->isCompiled();
}

void CScript::setSystemUpdateCallback(ScriptID id, const std::function<bool()>& callback) {
    // Only on a script in the table: the null script stands in for unknown IDs, not for this.
    if (ScriptData* script = m_scripts[id]) script->setSystemUpdateCallback(callback);
}

bool CScript::reload(ScriptID id, int32 compileOption) {
    ScriptData* script = find(id);
    return script && script->reload(compileOption, id);
}

const FilePath& CScript::path(ScriptID id) {
    ScriptData* script = find(id);
    return script ? script->getFullPath() : EmptyPath;
}

Array<String> CScript::retrieveMessages() {
    return std::exchange(m_messages, Array<String>{});
}

const Array<String>& CScript::getMessages(ScriptID id) {
    ScriptData* script = find(id);
    return script ? script->getMessages() : NoMessages;
}

const std::function<bool()>& CScript::getSystemUpdateCallback(ScriptID id) {
    ScriptData* script = find(id);
    return script ? script->getSystemUpdateCallback() : NoCallback;
}

} // namespace hvn
