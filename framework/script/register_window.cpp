// The namespaces Window and Cursor, and the values of WindowStyle, WindowResizeOption and
// CursorStyle.
#include <angelscript.h>

#include "framework/core/api/cursor.hpp"
#include "framework/core/api/window.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_optional_value.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// A global property is registered by address, not by value, so it needs an object that outlives
// the engine's use of it. This copy has static storage; a local variable in RegisterWindow would
// leave scripts reading a dead address.
const Point DefaultClientSize = Window::DefaultClientSize;

// Adapts the script's optional to the C++ one: the engine passes a ScriptOptional, and
// ToOptional<Point> turns it into the type that Window::SetFullscreen takes. The bool result goes
// back to the script unchanged.
bool SetFullscreen(bool fullscreen, const ScriptOptional& size, WindowResizeOption option) {
    return Window::SetFullscreen(fullscreen, ToOptional<Point>(size), option);
}
// Generic: the engine passes the None_t tag differently from the C++ compiler.
void SetFullscreenNone(asIScriptGeneric* generic) {
    // Arguments are fetched by their position in the script declaration: 0 is the bool, 1 the
    // None_t tag, 2 the option. A script bool is one byte wide, hence GetArgByte.
    const bool fullscreen = generic->GetArgByte(0) != 0;
    // Index 2, not 1, because the tag still takes up a position although its value is not read.
    // Script enums are 32 bits wide here, so the value is read as a DWord and cast back.
    const auto option = static_cast<WindowResizeOption>(generic->GetArgDWord(2));
    // Choosing this overload already says that no size is given, so `none` is passed directly. A
    // generic function returns nothing in C++; the result reaches the script only through
    // SetReturnByte.
    generic->SetReturnByte(Window::SetFullscreen(fullscreen, none, option));
}

} // namespace

// Fills in the values of two enums and then the Window namespace. The enum types WindowStyle and
// WindowResizeOption must already be declared, as RegisterEnumValue only adds to an existing type.
void RegisterWindow(asIScriptEngine* engine) {
    // The numbers are taken from the C++ enum, so reordering it cannot leave scripts with stale
    // values. A new enumerator does need its own line here.
    engine->RegisterEnumValue("WindowStyle", "Fixed", static_cast<int>(WindowStyle::Fixed));
    engine->RegisterEnumValue("WindowStyle", "Sizable", static_cast<int>(WindowStyle::Sizable));
    engine->RegisterEnumValue("WindowStyle", "Frameless", static_cast<int>(WindowStyle::Frameless));
    engine->RegisterEnumValue("WindowResizeOption", "ResizeSceneSize", static_cast<int>(WindowResizeOption::ResizeSceneSize));
    engine->RegisterEnumValue("WindowResizeOption", "KeepSceneSize", static_cast<int>(WindowResizeOption::KeepSceneSize));
    engine->RegisterEnumValue("WindowResizeOption", "UseDefaultScaleMode", static_cast<int>(WindowResizeOption::UseDefaultScaleMode));

    // Scripts reach what follows as Window::SetTitle and so on. The enum values above are
    // registered before the switch, while the default namespace is still the one their types are
    // looked up in.
    engine->SetDefaultNamespace("Window");
    // The const_cast is there because the engine takes a plain pointer. The const in the
    // declaration is what keeps scripts from writing; dropping it would let them modify an object
    // that is const in C++, which is undefined behaviour.
    engine->RegisterGlobalProperty("const Point DefaultClientSize", const_cast<Point*>(&DefaultClientSize));
    engine->RegisterGlobalFunction("void SetTitle(const String& in)", asFUNCTION(Window::SetTitle), asCALL_CDECL);
    engine->RegisterGlobalFunction("const String& GetTitle()", asFUNCTION(Window::GetTitle), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetStyle(WindowStyle)", asFUNCTION(Window::SetStyle), asCALL_CDECL);
    engine->RegisterGlobalFunction("WindowStyle GetStyle()", asFUNCTION(Window::GetStyle), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point ClientSize()", asFUNCTION(Window::ClientSize), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point ClientCenter()", asFUNCTION(Window::ClientCenter), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 ClientWidth()", asFUNCTION(Window::ClientWidth), asCALL_CDECL);
    engine->RegisterGlobalFunction("int32 ClientHeight()", asFUNCTION(Window::ClientHeight), asCALL_CDECL);
    // SetPos has two overloads, so asFUNCTIONPR spells out the parameters and return type to pick
    // one. The single-overload functions around it use asFUNCTION.
    engine->RegisterGlobalFunction("void SetPos(const Point& in)", asFUNCTIONPR(Window::SetPos, (const Point&), void), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetPos(int32, int32)", asFUNCTIONPR(Window::SetPos, (int32, int32), void), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Centering()", asFUNCTION(Window::Centering), asCALL_CDECL);
    // Both trailing parameters get their defaults from this text: Window::Resize(Point(800, 600))
    // passes ResizeSceneSize and true. The C++ function still receives all three arguments.
    engine->RegisterGlobalFunction("bool Resize(const Point& in, WindowResizeOption option = WindowResizeOption::ResizeSceneSize, bool resize = true)", asFUNCTIONPR(Window::Resize, (const Point&, WindowResizeOption, bool), bool), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool Resize(int32, int32, WindowResizeOption option = WindowResizeOption::ResizeSceneSize, bool resize = true)", asFUNCTIONPR(Window::Resize, (int32, int32, WindowResizeOption, bool), bool), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Maximize()", asFUNCTION(Window::Maximize), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Restore()", asFUNCTION(Window::Restore), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Minimize()", asFUNCTION(Window::Minimize), asCALL_CDECL);
    // Binds the wrapper above, not Window::SetFullscreen itself. When a script leaves out the
    // size, as in SetFullscreen(true), the default `unspecified` fills the Optional<Point>
    // parameter.
    engine->RegisterGlobalFunction("bool SetFullscreen(bool, const Optional<Point>& in = unspecified, WindowResizeOption option = WindowResizeOption::ResizeSceneSize)", asFUNCTION(SetFullscreen), asCALL_CDECL);
    // Chosen when a script passes none as the size. asCALL_GENERIC must go with a function taking
    // asIScriptGeneric*; any other convention would call it with the wrong arguments.
    engine->RegisterGlobalFunction("bool SetFullscreen(bool, None_t, WindowResizeOption option = WindowResizeOption::ResizeSceneSize)", asFUNCTION(SetFullscreenNone), asCALL_GENERIC);
    engine->SetDefaultNamespace("");
}

// Fills in CursorStyle and then the Cursor namespace, in the same order as RegisterWindow. The
// enum type has to be declared first.
void RegisterCursor(asIScriptEngine* engine) {
    const char* e = "CursorStyle";
    engine->RegisterEnumValue(e, "Arrow", static_cast<int>(CursorStyle::Arrow));
    engine->RegisterEnumValue(e, "IBeam", static_cast<int>(CursorStyle::IBeam));
    engine->RegisterEnumValue(e, "Cross", static_cast<int>(CursorStyle::Cross));
    engine->RegisterEnumValue(e, "Hand", static_cast<int>(CursorStyle::Hand));
    engine->RegisterEnumValue(e, "NotAllowed", static_cast<int>(CursorStyle::NotAllowed));
    engine->RegisterEnumValue(e, "ResizeUpDown", static_cast<int>(CursorStyle::ResizeUpDown));
    engine->RegisterEnumValue(e, "ResizeLeftRight", static_cast<int>(CursorStyle::ResizeLeftRight));
    engine->RegisterEnumValue(e, "Hidden", static_cast<int>(CursorStyle::Hidden));
    engine->RegisterEnumValue(e, "Default", static_cast<int>(CursorStyle::Default));

    // Keeps names such as SetPos apart from the one in Window, which has the same parameter lists.
    engine->SetDefaultNamespace("Cursor");
    engine->RegisterGlobalFunction("Point Pos()", asFUNCTION(Cursor::Pos), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point PreviousPos()", asFUNCTION(Cursor::PreviousPos), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point Delta()", asFUNCTION(Cursor::Delta), asCALL_CDECL);
    // The declared return type tells the engine how to collect the result. Functions ending in F
    // return Vec2 and the others here return Point, so the text must follow the C++ type.
    engine->RegisterGlobalFunction("Vec2 PosF()", asFUNCTION(Cursor::PosF), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 PreviousPosF()", asFUNCTION(Cursor::PreviousPosF), asCALL_CDECL);
    engine->RegisterGlobalFunction("Vec2 DeltaF()", asFUNCTION(Cursor::DeltaF), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point PosRaw()", asFUNCTION(Cursor::PosRaw), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point PreviousPosRaw()", asFUNCTION(Cursor::PreviousPosRaw), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point DeltaRaw()", asFUNCTION(Cursor::DeltaRaw), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point ScreenPos()", asFUNCTION(Cursor::ScreenPos), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point PreviousScreenPos()", asFUNCTION(Cursor::PreviousScreenPos), asCALL_CDECL);
    engine->RegisterGlobalFunction("Point ScreenDelta()", asFUNCTION(Cursor::ScreenDelta), asCALL_CDECL);
    // Two overloads again, for separate coordinates and for a Point, each picked by its parameter
    // list.
    engine->RegisterGlobalFunction("void SetPos(int32, int32)", asFUNCTIONPR(Cursor::SetPos, (int32, int32), void), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetPos(const Point& in)", asFUNCTIONPR(Cursor::SetPos, (const Point&), void), asCALL_CDECL);
    engine->RegisterGlobalFunction("bool OnClientRect()", asFUNCTION(Cursor::OnClientRect), asCALL_CDECL);
    engine->RegisterGlobalFunction("void ClipToWindow(bool)", asFUNCTION(Cursor::ClipToWindow), asCALL_CDECL);
    engine->RegisterGlobalFunction("void RequestStyle(CursorStyle style)", asFUNCTION(Cursor::RequestStyle), asCALL_CDECL);
    engine->RegisterGlobalFunction("void SetDefaultStyle(CursorStyle style)", asFUNCTION(Cursor::SetDefaultStyle), asCALL_CDECL);
    engine->RegisterGlobalFunction("CursorStyle GetRequestedStyle()", asFUNCTION(Cursor::GetRequestedStyle), asCALL_CDECL);
    engine->RegisterGlobalFunction("CursorStyle GetDefaultStyle()", asFUNCTION(Cursor::GetDefaultStyle), asCALL_CDECL);
    // Restores the global namespace for whichever registrar runs next.
    engine->SetDefaultNamespace("");
}

} // namespace hvn::detail
