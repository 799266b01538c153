// The stream Print, which adds each statement's text to the print overlay as one line, and
// ClearPrint.
#include <angelscript.h>

#include "framework/core/api/print_overlay.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_text_buffer.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

using PrintBuffer = ScriptTextBuffer<&WritePrint>;

const TagConstant<ScriptTag> PrintObject{};

} // namespace

void RegisterPrint(asIScriptEngine* engine) {
    PrintBuffer::Register(engine, "PrintBuffer", "Print_impl");
    engine->RegisterGlobalProperty("const Print_impl Print", const_cast<TagConstant<ScriptTag>*>(&PrintObject));
    engine->RegisterGlobalFunction("void ClearPrint()", asFUNCTION(ClearPrint), asCALL_CDECL);
}

} // namespace hvn::detail
