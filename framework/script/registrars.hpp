#pragma once
// The registrars: each registers one family of the framework's types and functions for scripts,
// and nothing else. CScript::init calls them in the order of `Registrars`: Array<T> and Grid<T>
// first, then RegisterTypes declares every type before any member is registered.
#include <array>

class asIScriptEngine;

namespace hvn::detail {

using Registrar = void (*)(asIScriptEngine* engine);

void RegisterArray(asIScriptEngine* engine);
void RegisterGrid(asIScriptEngine* engine);
void RegisterTypes(asIScriptEngine* engine);
void RegisterUtility(asIScriptEngine* engine);
void RegisterNamedParameter(asIScriptEngine* engine);
void RegisterFormat(asIScriptEngine* engine);
void RegisterString(asIScriptEngine* engine);
void RegisterNone_t(asIScriptEngine* engine);
void RegisterOptional(asIScriptEngine* engine);
void RegisterDuration(asIScriptEngine* engine);
void RegisterDate(asIScriptEngine* engine);
void RegisterDateTime(asIScriptEngine* engine);
void RegisterTime(asIScriptEngine* engine);
void RegisterStopwatch(asIScriptEngine* engine);
void RegisterCustomStopwatch(asIScriptEngine* engine);
void RegisterTimer(asIScriptEngine* engine);
void RegisterMillisecClock(asIScriptEngine* engine);
void RegisterMicrosecClock(asIScriptEngine* engine);
void RegisterRDTSCClock(asIScriptEngine* engine);
void RegisterColor(asIScriptEngine* engine);
void RegisterColorF(asIScriptEngine* engine);
void RegisterPalette(asIScriptEngine* engine);
void RegisterHSV(asIScriptEngine* engine);
void RegisterPoint(asIScriptEngine* engine);
void RegisterFloat2(asIScriptEngine* engine);
void RegisterVec2(asIScriptEngine* engine);
void RegisterVec3(asIScriptEngine* engine);
void RegisterVec4(asIScriptEngine* engine);
void RegisterCircular(asIScriptEngine* engine);
void RegisterOffsetCircular(asIScriptEngine* engine);
void RegisterMat3x2(asIScriptEngine* engine);
void RegisterBezier2(asIScriptEngine* engine);
void RegisterBezier3(asIScriptEngine* engine);
void RegisterLine(asIScriptEngine* engine);
void RegisterRect(asIScriptEngine* engine);
void RegisterRectF(asIScriptEngine* engine);
void RegisterCircle(asIScriptEngine* engine);
void RegisterEllipse(asIScriptEngine* engine);
void RegisterTriangle(asIScriptEngine* engine);
void RegisterQuad(asIScriptEngine* engine);
void RegisterRoundRect(asIScriptEngine* engine);
void RegisterPolygon(asIScriptEngine* engine);
void RegisterLineString(asIScriptEngine* engine);
void RegisterFloatRect(asIScriptEngine* engine);
void RegisterLineStyle(asIScriptEngine* engine);
void RegisterShape2D(asIScriptEngine* engine);
void RegisterRandom(asIScriptEngine* engine);
void RegisterMathConstants(asIScriptEngine* engine);
void RegisterMathFunctions(asIScriptEngine* engine);
void RegisterPeriodic(asIScriptEngine* engine);
void RegisterEasing(asIScriptEngine* engine);
void RegisterImage(asIScriptEngine* engine);
void RegisterTextToSpeech(asIScriptEngine* engine);
void RegisterSay(asIScriptEngine* engine);
void RegisterKey(asIScriptEngine* engine);
void RegisterMouse(asIScriptEngine* engine);
void RegisterPianoKey(asIScriptEngine* engine);
void RegisterWave(asIScriptEngine* engine);
void RegisterAudio(asIScriptEngine* engine);
void RegisterTextureFormat(asIScriptEngine* engine);
void RegisterTexture(asIScriptEngine* engine);
void RegisterTextureRegion(asIScriptEngine* engine);
void RegisterTexturedQuad(asIScriptEngine* engine);
void RegisterTexturedCircle(asIScriptEngine* engine);
void RegisterTexturedRoundRect(asIScriptEngine* engine);
void RegisterDynamicTexture(asIScriptEngine* engine);
void RegisterFont(asIScriptEngine* engine);
void RegisterDrawableText(asIScriptEngine* engine);
void RegisterTransformer2D(asIScriptEngine* engine);
void RegisterScopedViewport2D(asIScriptEngine* engine);
void RegisterEmoji(asIScriptEngine* engine);
void RegisterIcon(asIScriptEngine* engine);
void RegisterPrint(asIScriptEngine* engine);
void RegisterSystem(asIScriptEngine* engine);
void RegisterWindow(asIScriptEngine* engine);
void RegisterCursor(asIScriptEngine* engine);
void RegisterGraphics(asIScriptEngine* engine);
void RegisterScene(asIScriptEngine* engine);
void RegisterProfiler(asIScriptEngine* engine);
void RegisterDialog(asIScriptEngine* engine);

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
