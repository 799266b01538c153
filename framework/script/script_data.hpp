#pragma once
// ScriptData: one script of the script host. It builds its text or file into a module of its
// own (a fresh module name for every build), caches the functions looked up in it, keeps the
// compiler messages of its last failed build, and can rebuild itself from its file.
//
// Compile option bit 0: build with line cues. The other bits are unused.
#include <functional>
#include <memory>
#include <string>
#include <tsl/hopscotch_map.h>

#include "framework/core/base/array.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/interfaces/script.hpp"
#include "framework/script/script_module_data.hpp"

namespace AngelScript {
class asIScriptEngine;
class asIScriptFunction;
} // namespace AngelScript

namespace hvn {

class ScriptModuleBuilder;

class ScriptData {
public:
    using SystemUpdateCallback = std::function<bool()>;

    struct FromFile_t {};
    static constexpr FromFile_t FromFile{};

    // hostMessages: the host's message list, which the engine's message callback fills. A failed
    // build moves the whole list into the script. It must outlive the script.

    // Builds the code; initialised only when the build succeeds.
    ScriptData(const String& code, AngelScript::asIScriptEngine* engine, int32 compileOption, Array<String>& hostMessages);
    // Builds the file; initialised whenever the file exists, compiled when the build succeeds.
    ScriptData(FromFile_t, const FilePath& path, AngelScript::asIScriptEngine* engine, int32 compileOption, Array<String>& hostMessages);
    // The null script: initialised, never compiled, not reloadable.
    ScriptData(AngelScript::asIScriptEngine* engine, Array<String>& hostMessages);

    ScriptData(const ScriptData&) = delete;
    ScriptData& operator=(const ScriptData&) = delete;

    bool isInitialized() const noexcept { return m_initialized; }
    bool isCompiled() const noexcept { return m_compiled; }

    void setScriptID(ScriptID id) noexcept { m_moduleData->scriptID = id; }

    // By declaration when the text holds a space ("void main()"), else by name ("main").
    // Null when not compiled or not found; found functions are cached under the text as given.
    AngelScript::asIScriptFunction* getFunction(const String& nameOrDeclaration);
    // Texts cached by getFunction since the last build.
    size_t cachedFunctionCount() const noexcept { return m_functions.size(); }

    std::shared_ptr<ScriptModuleData> getModuleData() const { return m_moduleData; }
    const FilePath& getFullPath() const noexcept { return m_fullPath; }
    const Array<String>& getMessages() const noexcept { return m_messages; }
    // The module name of the last build that started one; empty otherwise.
    const std::string& getModuleName() const noexcept { return m_moduleName; }

    void setSystemUpdateCallback(const SystemUpdateCallback& callback) { m_systemUpdateCallback = callback; }
    const SystemUpdateCallback& getSystemUpdateCallback() const noexcept { return m_systemUpdateCallback; }

    // Rebuilds a file script from its file; false for scripts from code (which stay as they are)
    // and when the build fails (the script is then not compiled, with an empty module record).
    bool reload(int32 compileOption, ScriptID id);

private:
    void beginBuild();
    bool startModule(ScriptModuleBuilder& builder);
    bool addFileAndBuild(ScriptModuleBuilder& builder, const FilePath& path);
    void takeHostMessages();
    void finishBuild();

    AngelScript::asIScriptEngine* m_engine;
    Array<String>* m_hostMessages;
    std::shared_ptr<ScriptModuleData> m_moduleData = std::make_shared<ScriptModuleData>();
    tsl::hopscotch_map<String, AngelScript::asIScriptFunction*> m_functions;
    std::string m_moduleName;
    FilePath m_fullPath;
    int32 m_compileOption = 0;
    Array<String> m_messages;
    SystemUpdateCallback m_systemUpdateCallback;
    bool m_reloadable = false;
    bool m_compiled = false;
    bool m_initialized = false;
};

} // namespace hvn
