// Registrars whose family has no binding yet. Each binding moves its registrar out of this
// file into its own source; until then the family registers nothing and init still succeeds.
#include "framework/script/registrars.hpp"

namespace hvn::detail {

void RegisterImage(AngelScript::asIScriptEngine*) {}
void RegisterTextToSpeech(AngelScript::asIScriptEngine*) {}
void RegisterSay(AngelScript::asIScriptEngine*) {}
void RegisterKey(AngelScript::asIScriptEngine*) {}
void RegisterMouse(AngelScript::asIScriptEngine*) {}
void RegisterPianoKey(AngelScript::asIScriptEngine*) {}
void RegisterWave(AngelScript::asIScriptEngine*) {}
void RegisterAudio(AngelScript::asIScriptEngine*) {}
void RegisterTextureFormat(AngelScript::asIScriptEngine*) {}
void RegisterTexture(AngelScript::asIScriptEngine*) {}
void RegisterTextureRegion(AngelScript::asIScriptEngine*) {}
void RegisterTexturedQuad(AngelScript::asIScriptEngine*) {}
void RegisterTexturedCircle(AngelScript::asIScriptEngine*) {}
void RegisterTexturedRoundRect(AngelScript::asIScriptEngine*) {}
void RegisterDynamicTexture(AngelScript::asIScriptEngine*) {}
void RegisterFont(AngelScript::asIScriptEngine*) {}
void RegisterDrawableText(AngelScript::asIScriptEngine*) {}
void RegisterTransformer2D(AngelScript::asIScriptEngine*) {}
void RegisterScopedViewport2D(AngelScript::asIScriptEngine*) {}
void RegisterEmoji(AngelScript::asIScriptEngine*) {}
void RegisterIcon(AngelScript::asIScriptEngine*) {}
void RegisterPrint(AngelScript::asIScriptEngine*) {}
void RegisterSystem(AngelScript::asIScriptEngine*) {}
void RegisterWindow(AngelScript::asIScriptEngine*) {}
void RegisterCursor(AngelScript::asIScriptEngine*) {}
void RegisterGraphics(AngelScript::asIScriptEngine*) {}
void RegisterScene(AngelScript::asIScriptEngine*) {}
void RegisterProfiler(AngelScript::asIScriptEngine*) {}
void RegisterDialog(AngelScript::asIScriptEngine*) {}

} // namespace hvn::detail
