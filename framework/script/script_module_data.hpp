#pragma once
// ScriptModuleData: the record of one build of a script, shared by the script and by whoever
// runs it (CScript::getModule). A reload makes a new record; holders of the old one keep it.
#include "framework/core/base/types.hpp"

namespace AngelScript {
class asIScriptModule;
class asIScriptContext;
} // namespace AngelScript

namespace hvn {

struct ScriptModuleData {
    ScriptModuleData() = default;
    // Releases the context.
    ~ScriptModuleData();
    ScriptModuleData(const ScriptModuleData&) = delete;
    ScriptModuleData& operator=(const ScriptModuleData&) = delete;

    // The built module; owned by the engine, which discards it when it shuts down.
    AngelScript::asIScriptModule* module = nullptr;
    // Owned.
    AngelScript::asIScriptContext* context = nullptr;
    // The owning script's ID.
    uint64 scriptID = 0;
    // Built with line cues (bit 0 of the compile option).
    bool withLineCues = false;
};

} // namespace hvn
