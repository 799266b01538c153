/*
 * Turns script text or a script file into a module with an execution context, and finds functions
 * in it. A build runs in a set order: beginBuild sets the engine option and picks the module name,
 * startModule opens the builder under that name, the source is added and built, and finishBuild
 * fetches the module by the same name into the shared module record. A build that fails after its
 * module started takes the host's messages instead and leaves the script not compiled.
 */
#include "framework/script/script_data.hpp"

#include <angelscript.h>

#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/path_failure.hpp"
#include "framework/core/time/time.hpp"
#include "framework/script/module_name.hpp"
#include "framework/script/script_context_data.hpp"
#include "framework/script/script_module_builder.hpp"

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn {

namespace {

// Tested as a mask, so options 1 and 3 ask for line cues while 0 and 2 do not.
constexpr int32 LineCuesBit = 1;

} // namespace

// Each early return leaves both flags false, so a script from code that fails to build is neither
// compiled nor initialized.
ScriptData::ScriptData(const String& code, asIScriptEngine* engine, int32 compileOption, Array<String>& hostMessages)
    : m_engine(engine), m_hostMessages(&hostMessages), m_compileOption(compileOption) {
    ScriptModuleBuilder builder;
    beginBuild();
    if (!startModule(builder)) return;

    const std::string utf8 = code.toUTF8();
    if (builder.addCodeSection("", utf8.data(), static_cast<uint32>(utf8.size()), 0) < 0 || builder.build() < 0) {
        takeHostMessages();
        return;
    }
    finishBuild();
    m_initialized = m_compiled;
}

ScriptData::ScriptData(FromFile_t, const FilePath& path, asIScriptEngine* engine, int32 compileOption, Array<String>& hostMessages)
    : m_engine(engine), m_hostMessages(&hostMessages), m_compileOption(compileOption), m_reloadable(true) {
    // An empty path stays uninitialized and logs nothing.
    if (path.empty()) return;
    std::error_code looked;
    if (!FileSystem::IsFile(path, looked)) {
        // Missing is the caller's to report (an invalid script); a path that cannot be looked at
        // is said here, where the reason is known.
        if (looked) Logger.write(LogKind::Fail, U"❌ Script: " + FileSystem::DescribeFailure(path, looked));
        return;
    }

    ScriptModuleBuilder builder;
    beginBuild();
    // From here on the script is kept, compiled or not, so that it can be fixed and reloaded.
    m_fullPath = FileSystem::FullPath(path);
    // Set before the module starts, so a failed build still leaves an initialized script whose
    // stored path reload can use.
    m_initialized = true;
    if (!startModule(builder)) return;
    if (addFileAndBuild(builder, path)) finishBuild();
}

ScriptData::ScriptData(asIScriptEngine* engine, Array<String>& hostMessages)
    : m_engine(engine), m_hostMessages(&hostMessages), m_initialized(true) {}

// Only hits are cached, so a miss asks the module again on each call. "main" and "void main()"
// take separate entries even when both lead to the same function.
asIScriptFunction* ScriptData::getFunction(const String& nameOrDeclaration) {
    if (!m_compiled) return nullptr;
    if (const auto it = m_functions.find(nameOrDeclaration); it != m_functions.end()) return it->second;

    const std::string text = nameOrDeclaration.narrow();
    asIScriptModule* module = m_moduleData->module;
    asIScriptFunction* function = nameOrDeclaration.includes(U' ') ? module->GetFunctionByDecl(text.c_str())
                                                                   : module->GetFunctionByName(text.c_str());
    if (function) m_functions.emplace(nameOrDeclaration, function);
    return function;
}

bool ScriptData::reload(int32 compileOption, ScriptID id) {
    if (!m_reloadable) return false;

    // A new record replaces the old one instead of being cleared in place, so holders of the
    // earlier shared pointer keep their module and context pointers and their ID. The cached
    // functions belong to the earlier module and must go with it.
    m_moduleData = std::make_shared<ScriptModuleData>();
    m_functions.clear();
    m_moduleName.clear();
    m_messages.clear();
    m_compiled = false;
    m_compileOption = compileOption;

    ScriptModuleBuilder builder;
    beginBuild();
    if (!startModule(builder) || !addFileAndBuild(builder, m_fullPath)) return false;
    finishBuild();
    // Written after finishBuild, yet the context sees it, because its user data is the address of
    // this field and not a copy.
    m_moduleData->scriptID = id;
    return true;
}

// A null engine is tolerated here because startModule then reports the failure.
void ScriptData::beginBuild() {
    if (!m_engine) return;
    // An engine-wide setting: it stays as the last build left it.
    m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, (m_compileOption & LineCuesBit) ? 0 : 1);
    m_moduleName = detail::FreshModuleName(*m_engine, Time::GetMicrosec());
}

bool ScriptData::startModule(ScriptModuleBuilder& builder) {
    if (!m_engine || builder.startModule(m_engine, m_moduleName.c_str()) < 0) {
        Logger.write(LogKind::Fail, U"Unrecoverable error while starting a new module.");
        return false;
    }
    return true;
}

bool ScriptData::addFileAndBuild(ScriptModuleBuilder& builder, const FilePath& path) {
    if (builder.addFileSection(path) < 0 || builder.build() < 0) {
        takeHostMessages();
        return false;
    }
    return true;
}

void ScriptData::takeHostMessages() {
    m_messages = std::exchange(*m_hostMessages, Array<String>{});
}

void ScriptData::finishBuild() {
    // With this flag a missing module comes back as null instead of being created empty, and the
    // script then counts as not compiled.
    m_moduleData->module = m_engine->GetModule(m_moduleName.c_str(), asGM_ONLY_IF_EXISTS);
    m_moduleData->context = m_engine->CreateContext();
    // Lets System::Update called from the script find the script, and so its update callback.
    if (m_moduleData->context) m_moduleData->context->SetUserData(&m_moduleData->scriptID, detail::ScriptRecordUserData);
    m_moduleData->withLineCues = (m_compileOption & LineCuesBit) != 0;
    m_compiled = (m_moduleData->module != nullptr) && (m_moduleData->context != nullptr);
}

} // namespace hvn
