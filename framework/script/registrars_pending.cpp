// Registrars whose family has no binding yet. Each binding moves its registrar out of this
// file into its own source; until then the family registers nothing and init still succeeds.
#include "framework/script/registrars.hpp"

namespace hvn::detail {

void RegisterTextureFormat(AngelScript::asIScriptEngine*) {}
void RegisterTexture(AngelScript::asIScriptEngine*) {}
void RegisterTextureRegion(AngelScript::asIScriptEngine*) {}
void RegisterTexturedQuad(AngelScript::asIScriptEngine*) {}
void RegisterTexturedCircle(AngelScript::asIScriptEngine*) {}
void RegisterTexturedRoundRect(AngelScript::asIScriptEngine*) {}
void RegisterDynamicTexture(AngelScript::asIScriptEngine*) {}

} // namespace hvn::detail
