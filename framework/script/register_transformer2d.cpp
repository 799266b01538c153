// The scoped renderer state of scripts: Transformer2D (a local or camera transform, optionally
// the cursor's too) and ScopedViewport2D; each puts back what it changed when it is destroyed.
#include <angelscript.h>

#include <new>

#include "framework/core/base/optional.hpp"
#include "framework/graphics/scoped_viewport2d.hpp"
#include "framework/graphics/transformer2d.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"
#include "framework/script/script_optional.hpp"
#include "framework/script/script_optional_value.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

using Target = Transformer2D::Target;

// A default object saved nothing, so its destructor changes nothing.
void ConstructTransformer(Transformer2D* self) { new (self) Transformer2D(); }
// The explicit destructor call puts the saved transform back but frees nothing, since the engine
// owns the storage of a script value object.
void DestructTransformer(Transformer2D* self) { self->~Transformer2D(); }

// A default object saved nothing, so its destructor changes nothing.
void ConstructViewport(ScopedViewport2D* self) { new (self) ScopedViewport2D(); }
// An empty script optional removes the viewport; a held rectangle is copied, never referred to.
void ConstructViewportOptional(const ScriptOptional& viewport, ScopedViewport2D* self) {
    new (self) ScopedViewport2D(ToOptional<Rect>(viewport));
}
// The rectangle is wrapped in an Optional, so this form, the optional form and the None form all
// hand the C++ class the same argument type.
void ConstructViewportRect(const Rect& rect, ScopedViewport2D* self) { new (self) ScopedViewport2D(Optional<Rect>(rect)); }
// Generic: the engine passes the None_t tag differently from the C++ compiler.
void ConstructViewportNone(asIScriptGeneric* generic) { new (generic->GetObject()) ScopedViewport2D(Optional<Rect>()); }
// As with the transformer, only the destructor runs here; the memory stays with the engine.
void DestructViewport(ScopedViewport2D* self) { self->~ScopedViewport2D(); }

} // namespace

void RegisterTransformer2D(asIScriptEngine* engine) {
    // The enumeration sits in a namespace with the same name as the type, so a script writes
    // Transformer2D::Target::PushLocal as C++ does. It has to be registered before the
    // constructors below, because their declarations name it.
    engine->SetDefaultNamespace("Transformer2D");
    engine->RegisterEnum("Target");
    engine->RegisterEnumValue("Target", "PushLocal", static_cast<int>(Target::PushLocal));
    engine->RegisterEnumValue("Target", "PushCamera", static_cast<int>(Target::PushCamera));
    engine->RegisterEnumValue("Target", "SetLocal", static_cast<int>(Target::SetLocal));
    engine->RegisterEnumValue("Target", "SetCamera", static_cast<int>(Target::SetCamera));
    // The default namespace is engine state that outlasts this function. Without the reset, the
    // type name below would be looked up inside the Transformer2D namespace, and so would the
    // declarations of the registrars that run next.
    engine->SetDefaultNamespace("");

    const char* t = "Transformer2D";
    // The object pointer comes last in this calling convention, which is why self is the last
    // parameter of the construct and destruct functions above.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructTransformer), asCALL_CDECL_OBJLAST);
    // The target has no default here. If it had one, a script's Transformer2D(m) would fit both
    // this overload and the next; as it is, that call goes to the next one with false and
    // PushLocal. The extra parentheses keep the commas of the template arguments from splitting
    // the macro argument.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Mat3x2& in, Transformer2D::Target)", asFUNCTION((Construct<Transformer2D, const Mat3x2&, Target>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Mat3x2& in, bool transformCursor = false, Transformer2D::Target target = Transformer2D::Target::PushLocal)", asFUNCTION((Construct<Transformer2D, const Mat3x2&, bool, Target>)), asCALL_CDECL_OBJLAST);
    // The second matrix has no default, so a call with one matrix cannot land here.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Mat3x2& in, const Mat3x2& in, Transformer2D::Target target = Transformer2D::Target::PushLocal)", asFUNCTION((Construct<Transformer2D, const Mat3x2&, const Mat3x2&, Target>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructTransformer), asCALL_CDECL_OBJLAST);
}

// Expects Rect, Point, None_t and the Optional template to be declared already, because the engine
// resolves these names while it reads each declaration.
void RegisterScopedViewport2D(asIScriptEngine* engine) {
    const char* t = "ScopedViewport2D";
    using V = ScopedViewport2D;
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructViewport), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Optional<Rect>& in)", asFUNCTION(ConstructViewportOptional), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Rect& in)", asFUNCTION(ConstructViewportRect), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(None_t)", asFUNCTION(ConstructViewportNone), asCALL_GENERIC);
    // C++ overloads do not carry over to scripts by themselves, so each mix of plain integers and
    // Point has its own line. The template arguments must follow the declared parameters in type
    // and order, as the engine passes them on unchecked.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(int32, int32, int32, int32)", asFUNCTION((Construct<V, int32, int32, int32, int32>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Point& in, int32, int32)", asFUNCTION((Construct<V, const Point&, int32, int32>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(int32, int32, const Point& in)", asFUNCTION((Construct<V, int32, int32, const Point&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Point& in, const Point& in)", asFUNCTION((Construct<V, const Point&, const Point&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructViewport), asCALL_CDECL_OBJLAST);
}

} // namespace hvn::detail
