#pragma once
// Script host: engine holder slot 1. Started and stopped on the application thread, which
// initialises it before Main and shuts it down after Main; everything here runs on that thread.
//
// Every operation that takes a ScriptID needs an ID in the table: 0, or one returned by a
// creation and not yet released. Any other ID is answered as the null script (nothing found,
// not compiled, empty path and messages) and released as nothing.
#include <functional>
#include <memory>

#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"

namespace AngelScript {
class asIScriptEngine;
class asIScriptFunction;
} // namespace AngelScript

namespace hvn {

// A script in the host's table. 0 is the null script and the result of a failed creation.
using ScriptID = uint32;

struct ScriptModuleData;

class IHalvernScript {
public:
    virtual ~IHalvernScript() = default;
    // Creates and configures the script engine, runs every registrar and makes the null script;
    // false when it cannot (then neither Main nor shutdown runs).
    virtual bool init() = 0;
    // Releases every script and the engine; later calls do nothing.
    virtual void shutdown() = 0;
    // Compile option bit 0: build with line cues. 0 for empty code or a failed build.
    virtual ScriptID createFromCode(const String& code, int32 compileOption) = 0;
    // 0 for an empty path or a missing file. A file that exists is kept even when it does not
    // compile, so that it can be fixed and reloaded.
    virtual ScriptID createFromFile(const FilePath& path, int32 compileOption) = 0;
    // ID 0 stays.
    virtual void release(ScriptID id) = 0;
    // By declaration when the text holds a space, else by name; null when not found.
    virtual AngelScript::asIScriptFunction* getFunction(ScriptID id, const String& nameOrDeclaration) = 0;
    virtual std::shared_ptr<ScriptModuleData> getModule(ScriptID id) = 0;
    // Whether the script's last build succeeded.
    virtual bool compiled(ScriptID id) = 0;
    virtual void setSystemUpdateCallback(ScriptID id, const std::function<bool()>& callback) = 0;
    // Rebuilds a file script from its file; false for scripts from code and on failure.
    virtual bool reload(ScriptID id, int32 compileOption) = 0;
    // The full path of a file script; empty otherwise.
    virtual const FilePath& path(ScriptID id) = 0;
    // Every compiler message since the last retrieval ("[error] main.as(3): ..."); the list is
    // left empty.
    virtual Array<String> retrieveMessages() = 0;
    // The messages of the script's last failed build.
    virtual const Array<String>& getMessages(ScriptID id) = 0;
    virtual const std::function<bool()>& getSystemUpdateCallback(ScriptID id) = 0;
    // Null before init and after shutdown.
    virtual AngelScript::asIScriptEngine* getEngine() = 0;
};

} // namespace hvn
