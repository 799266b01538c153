#pragma once
// CScript: the script host over AngelScript. It owns the script engine (from init to shutdown),
// registers the framework's API for scripts, and keeps the table of scripts ("Script"), whose
// ID 0 is the null script. Compiler messages of every build and registration collect in its
// message list until retrieved; a failed build takes the whole list into its script.
#include "framework/core/engine/asset_id_table.hpp"
#include "framework/core/interfaces/script.hpp"
#include "framework/script/script_data.hpp"

namespace hvn {

class CScript final : public IHalvernScript {
public:
    CScript();
    // Shuts down as shutdown does when that has not happened yet.
    ~CScript() override;

    bool init() override;
    void shutdown() override;
    ScriptID createFromCode(const String& code, int32 compileOption) override;
    ScriptID createFromFile(const FilePath& path, int32 compileOption) override;
    void release(ScriptID id) override;
    AngelScript::asIScriptFunction* getFunction(ScriptID id, const String& nameOrDeclaration) override;
    std::shared_ptr<ScriptModuleData> getModule(ScriptID id) override;
    bool compiled(ScriptID id) override;
    void setSystemUpdateCallback(ScriptID id, const std::function<bool()>& callback) override;
    bool reload(ScriptID id, int32 compileOption) override;
    const FilePath& path(ScriptID id) override;
    Array<String> retrieveMessages() override;
    const Array<String>& getMessages(ScriptID id) override;
    const std::function<bool()>& getSystemUpdateCallback(ScriptID id) override;
    AngelScript::asIScriptEngine* getEngine() override { return m_engine; }

private:
    // Message callback, properties, registrars, null script.
    bool configureEngine();
    // The script of id; the null script for an ID not in the table; null before init.
    ScriptData* find(ScriptID id);
    ScriptID add(std::unique_ptr<ScriptData>&& script);

    AngelScript::asIScriptEngine* m_engine = nullptr;
    AssetIDTable<ScriptData> m_scripts{U"Script"};
    bool m_shutdown = true;
    Array<String> m_messages;
};

} // namespace hvn
