/*
 * Gathers the functions that make the framework visible to scripts and puts their addresses in one
 * ordered table. They share one signature, so the caller can walk the table and pass the same
 * engine to each entry. The engine is the state they share: what one registers, the later ones may
 * name in their declarations. Order therefore matters, and the table, not the order of the
 * declarations, decides it.
 */
#pragma once
// The registrars: each registers one family of the framework's types and functions for scripts,
// and nothing else. CScript::init calls them in the order of `Registrars`: Array<T> and Grid<T>
// first, then RegisterTypes declares every type before any member is registered.
#include <array>

namespace AngelScript {
// A forward declaration is enough because only pointers to the engine appear here, which spares
// users of this header from including angelscript.h. It matches the real class only when the
// library puts its types in the AngelScript namespace.
class asIScriptEngine;
} // namespace AngelScript

namespace hvn::detail {

using Registrar = void (*)(AngelScript::asIScriptEngine* engine);

// A new registrar needs a declaration here, a definition, and an entry in the table at the end.
// With the entry left out the program still builds, but nothing that walks the table will call it.
void RegisterArray(AngelScript::asIScriptEngine* engine);
void RegisterGrid(AngelScript::asIScriptEngine* engine);
// Declares type names for the registrars after it. They add methods, behaviours and enum values to
// types the engine must already know, so moving this entry down would make the registrations
// before it fail.
void RegisterTypes(AngelScript::asIScriptEngine* engine);
void RegisterUtility(AngelScript::asIScriptEngine* engine);
void RegisterNamedParameter(AngelScript::asIScriptEngine* engine);
void RegisterFormat(AngelScript::asIScriptEngine* engine);
void RegisterString(AngelScript::asIScriptEngine* engine);
void RegisterNone_t(AngelScript::asIScriptEngine* engine);
void RegisterOptional(AngelScript::asIScriptEngine* engine);
void RegisterDuration(AngelScript::asIScriptEngine* engine);
void RegisterDate(AngelScript::asIScriptEngine* engine);
void RegisterDateTime(AngelScript::asIScriptEngine* engine);
void RegisterTime(AngelScript::asIScriptEngine* engine);
void RegisterStopwatch(AngelScript::asIScriptEngine* engine);
void RegisterCustomStopwatch(AngelScript::asIScriptEngine* engine);
void RegisterTimer(AngelScript::asIScriptEngine* engine);
void RegisterMillisecClock(AngelScript::asIScriptEngine* engine);
void RegisterMicrosecClock(AngelScript::asIScriptEngine* engine);
void RegisterRDTSCClock(AngelScript::asIScriptEngine* engine);
void RegisterColor(AngelScript::asIScriptEngine* engine);
void RegisterColorF(AngelScript::asIScriptEngine* engine);
void RegisterPalette(AngelScript::asIScriptEngine* engine);
void RegisterHSV(AngelScript::asIScriptEngine* engine);
void RegisterPoint(AngelScript::asIScriptEngine* engine);
void RegisterFloat2(AngelScript::asIScriptEngine* engine);
void RegisterVec2(AngelScript::asIScriptEngine* engine);
// Its declarations mention Vec2, and those of RegisterVec4 mention Vec2 and Vec3. They need only
// the type names, not the finished members.
void RegisterVec3(AngelScript::asIScriptEngine* engine);
void RegisterVec4(AngelScript::asIScriptEngine* engine);
void RegisterCircular(AngelScript::asIScriptEngine* engine);
void RegisterOffsetCircular(AngelScript::asIScriptEngine* engine);
void RegisterMat3x2(AngelScript::asIScriptEngine* engine);
void RegisterBezier2(AngelScript::asIScriptEngine* engine);
void RegisterBezier3(AngelScript::asIScriptEngine* engine);
void RegisterLine(AngelScript::asIScriptEngine* engine);
void RegisterRect(AngelScript::asIScriptEngine* engine);
void RegisterRectF(AngelScript::asIScriptEngine* engine);
void RegisterCircle(AngelScript::asIScriptEngine* engine);
void RegisterEllipse(AngelScript::asIScriptEngine* engine);
void RegisterTriangle(AngelScript::asIScriptEngine* engine);
void RegisterQuad(AngelScript::asIScriptEngine* engine);
void RegisterRoundRect(AngelScript::asIScriptEngine* engine);
void RegisterPolygon(AngelScript::asIScriptEngine* engine);
void RegisterLineString(AngelScript::asIScriptEngine* engine);
void RegisterFloatRect(AngelScript::asIScriptEngine* engine);
void RegisterLineStyle(AngelScript::asIScriptEngine* engine);
void RegisterShape2D(AngelScript::asIScriptEngine* engine);
void RegisterRandom(AngelScript::asIScriptEngine* engine);
void RegisterMathConstants(AngelScript::asIScriptEngine* engine);
void RegisterMathFunctions(AngelScript::asIScriptEngine* engine);
void RegisterPeriodic(AngelScript::asIScriptEngine* engine);
void RegisterEasing(AngelScript::asIScriptEngine* engine);
void RegisterImage(AngelScript::asIScriptEngine* engine);
void RegisterTextToSpeech(AngelScript::asIScriptEngine* engine);
void RegisterSay(AngelScript::asIScriptEngine* engine);
void RegisterKey(AngelScript::asIScriptEngine* engine);
void RegisterMouse(AngelScript::asIScriptEngine* engine);
void RegisterPianoKey(AngelScript::asIScriptEngine* engine);
void RegisterWave(AngelScript::asIScriptEngine* engine);
void RegisterAudio(AngelScript::asIScriptEngine* engine);
void RegisterTextureFormat(AngelScript::asIScriptEngine* engine);
void RegisterTexture(AngelScript::asIScriptEngine* engine);
void RegisterTextureRegion(AngelScript::asIScriptEngine* engine);
void RegisterTexturedQuad(AngelScript::asIScriptEngine* engine);
void RegisterTexturedCircle(AngelScript::asIScriptEngine* engine);
void RegisterTexturedRoundRect(AngelScript::asIScriptEngine* engine);
void RegisterDynamicTexture(AngelScript::asIScriptEngine* engine);
void RegisterFont(AngelScript::asIScriptEngine* engine);
void RegisterDrawableText(AngelScript::asIScriptEngine* engine);
void RegisterTransformer2D(AngelScript::asIScriptEngine* engine);
void RegisterScopedViewport2D(AngelScript::asIScriptEngine* engine);
void RegisterEmoji(AngelScript::asIScriptEngine* engine);
void RegisterIcon(AngelScript::asIScriptEngine* engine);
void RegisterPrint(AngelScript::asIScriptEngine* engine);
void RegisterSystem(AngelScript::asIScriptEngine* engine);
// Its functions use String, Point, Optional and None_t in their signatures, besides the enums
// whose values it adds, so those names have to be declared before it runs.
void RegisterWindow(AngelScript::asIScriptEngine* engine);
// Relies on Point and Vec2 for the positions it returns, and on the declared enum CursorStyle.
void RegisterCursor(AngelScript::asIScriptEngine* engine);
void RegisterGraphics(AngelScript::asIScriptEngine* engine);
void RegisterScene(AngelScript::asIScriptEngine* engine);
void RegisterProfiler(AngelScript::asIScriptEngine* engine);
void RegisterDialog(AngelScript::asIScriptEngine* engine);

// The size is written out and must follow the list. One entry too many does not compile, but one
// too few does: the remaining slots are filled with null pointers, and calling one is undefined
// behaviour. At present the 80 entries match the 80 declarations above, in the same order. As an
// inline constexpr variable the table is a single object, however many source files include this
// header.
inline constexpr std::array<Registrar, 80> Registrars = {
    &RegisterArray,
    &RegisterGrid,
    &RegisterTypes,
    &RegisterUtility,
    &RegisterNamedParameter,
    &RegisterFormat,
    &RegisterString,
    &RegisterNone_t,
    &RegisterOptional,
    &RegisterDuration,
    &RegisterDate,
    &RegisterDateTime,
    &RegisterTime,
    &RegisterStopwatch,
    &RegisterCustomStopwatch,
    &RegisterTimer,
    &RegisterMillisecClock,
    &RegisterMicrosecClock,
    &RegisterRDTSCClock,
    &RegisterColor,
    &RegisterColorF,
    &RegisterPalette,
    &RegisterHSV,
    &RegisterPoint,
    &RegisterFloat2,
    &RegisterVec2,
    &RegisterVec3,
    &RegisterVec4,
    &RegisterCircular,
    &RegisterOffsetCircular,
    &RegisterMat3x2,
    &RegisterBezier2,
    &RegisterBezier3,
    &RegisterLine,
    &RegisterRect,
    &RegisterRectF,
    &RegisterCircle,
    &RegisterEllipse,
    &RegisterTriangle,
    &RegisterQuad,
    &RegisterRoundRect,
    &RegisterPolygon,
    &RegisterLineString,
    &RegisterFloatRect,
    &RegisterLineStyle,
    &RegisterShape2D,
    &RegisterRandom,
    &RegisterMathConstants,
    &RegisterMathFunctions,
    &RegisterPeriodic,
    &RegisterEasing,
    &RegisterImage,
    &RegisterTextToSpeech,
    &RegisterSay,
    &RegisterKey,
    &RegisterMouse,
    &RegisterPianoKey,
    &RegisterWave,
    &RegisterAudio,
    &RegisterTextureFormat,
    &RegisterTexture,
    &RegisterTextureRegion,
    &RegisterTexturedQuad,
    &RegisterTexturedCircle,
    &RegisterTexturedRoundRect,
    &RegisterDynamicTexture,
    &RegisterFont,
    &RegisterDrawableText,
    &RegisterTransformer2D,
    &RegisterScopedViewport2D,
    &RegisterEmoji,
    &RegisterIcon,
    &RegisterPrint,
    &RegisterSystem,
    &RegisterWindow,
    &RegisterCursor,
    &RegisterGraphics,
    &RegisterScene,
    &RegisterProfiler,
    &RegisterDialog,
};

} // namespace hvn::detail
