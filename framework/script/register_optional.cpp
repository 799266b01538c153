// None_t with its constants, and Optional<T>.
#include <angelscript.h>

#include <cstring>
#include <new>

#include "framework/core/base/optional.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_exception.hpp"
#include "framework/script/script_optional.hpp"
#include "framework/script/script_tags.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn {

namespace {
// Implements the script type Optional<T> on a heap block that holds a count and room for at most
// one element, then registers it together with None_t. Setting and clearing both pass through
// resize, which builds a replacement block before it frees the old one; copyIn then assigns the
// new value. Element operations can run script code, so guards on m_calls surround them and resize
// refuses to change an optional that is in such a call. Errors reach the script as script
// exceptions.
constexpr char BadAccess[] = "Optional: Bad Optional access";
constexpr char OptionalChangedInCall[] = "Optional: The optional cannot change while it calls the script";
} // namespace

struct alignas(8) ScriptOptional::Storage { // 8-byte header: the element may be a pointer
    // Either 0 or 1, and also the number of constructed elements that follow the header.
    asUINT count;
    // The element begins right after the 8-byte header, which keeps its offset a multiple of 8.
    // There is an element at this address only when count is 1.
    unsigned char* element() { return reinterpret_cast<unsigned char*>(this + 1); }
};

ScriptOptional::ScriptOptional(asITypeInfo* instanceType) : m_instanceType(instanceType), m_elements(instanceType) {
    // Holds the type information for the life of this object; the destructor gives the reference
    // back.
    m_instanceType->AddRef();
    // An empty optional still owns a header block. Should the allocation fail, m_storage is null
    // and has_value reports empty.
    m_storage = newStorage(0);
}

ScriptOptional::ScriptOptional(asITypeInfo* instanceType, const void* value)
    : m_instanceType(instanceType), m_elements(instanceType) {
    m_instanceType->AddRef();
    m_storage = newStorage(1);
    // Assigns over the element that newStorage has already constructed. After a failed allocation
    // copyIn finds no element and writes nothing.
    copyIn(value);
}

ScriptOptional::~ScriptOptional() {
    // The element is destroyed before the reference to its type is released.
    freeStorage(m_storage);
    m_instanceType->Release();
}

ScriptOptional::Storage* ScriptOptional::newStorage(unsigned count) const {
    // Asks for the header plus count slots: with 4-byte slots that is 8 bytes when empty and 12
    // with a value. Memory from asAllocMem must be returned through asFreeMem.
    void* memory = asAllocMem(sizeof(Storage) + count * m_elements.slotSize());
    if (!memory) {
        detail::SetScriptException("Optional: Out of memory");
        return nullptr;
    }
    Storage* storage = static_cast<Storage*>(memory);
    storage->count = count;
    // The memory is raw, and assign needs a live element to write to. One is enough because
    // callers pass only 0 or 1.
    if (count) m_elements.construct(storage->element(), 1);
    return storage;
}

void ScriptOptional::freeStorage(Storage* storage) const {
    if (!storage) return;
    m_elements.destroy(storage->element(), storage->count);
    asFreeMem(storage);
}

void ScriptOptional::copyIn(const void* value) {
    if (!has_value()) {
        detail::SetScriptException(BadAccess);
        return;
    }
    // Assignment may call the element's script code; the guard keeps that code from replacing
    // m_storage during the write.
    const detail::ElementCallGuard calls(m_calls, OptionalChangedInCall);
    m_elements.assign(m_storage->element(), value);
}

bool ScriptOptional::resize(unsigned count) {
    // Tested before anything is allocated, so a refused call leaves the contents as they were.
    if (detail::ElementCallGuard::refuse(m_calls, OptionalChangedInCall)) return false;
    const detail::ElementCallGuard calls(m_calls, OptionalChangedInCall);
    // Built while the old block is still in place, so running out of memory loses nothing.
    Storage* replacement = newStorage(count);
    if (!replacement) return false;
    // Carries the present value over when one exists; when count is 0 the old value is simply
    // dropped with its block.
    if (count && has_value()) m_elements.assign(replacement->element(), m_elements.ref(m_storage->element()));
    freeStorage(m_storage);
    m_storage = replacement;
    return true;
}

ScriptOptional& ScriptOptional::set(const void* value) {
    // When resize fails, the old contents remain and value is not copied.
    if (resize(1)) copyIn(value);
    return *this;
}

ScriptOptional& ScriptOptional::reset() {
    resize(0);
    return *this;
}

ScriptOptional& ScriptOptional::assign(const ScriptOptional& other) {
    // Assigning to itself changes nothing, and a source of another instance type is ignored
    // without an exception.
    if (&other == this || other.m_instanceType != m_instanceType) return *this;
    if (!other.has_value()) return reset();
    // Guards the source as well as the target, so script code run by the copy cannot free the
    // element being read.
    const detail::ElementCallGuard source(other.m_calls, OptionalChangedInCall); // read while scripts run
    return set(other.m_elements.ref(other.m_storage->element()));
}

bool ScriptOptional::has_value() const {
    return m_storage && m_storage->count != 0;
}

// Returns null along with the exception when empty. A returned address lasts only until the next
// successful set or reset, because resize replaces the block even when a value is present.
void* ScriptOptional::value() {
    if (!has_value()) {
        detail::SetScriptException(BadAccess);
        return nullptr;
    }
    return m_elements.ref(m_storage->element());
}

// Raises no exception when empty; it returns the fallback's own address, not a copy.
const void* ScriptOptional::value_or(const void* fallback) const {
    return has_value() ? m_elements.ref(m_storage->element()) : fallback;
}

namespace detail {

namespace {

const TagConstant<None_t> NoneObject{none};

void ConstructNone(None_t* self) { std::memset(static_cast<void*>(self), 0, sizeof(None_t)); }

// The engine calls this when a script names a concrete Optional<T>; returning false rejects that
// element type.
bool OptionalTemplateCallback(asITypeInfo* instanceType, bool& dontGarbageCollect) {
    return ContainerTemplateCallback(instanceType, dontGarbageCollect, "Optional");
}

void ConstructEmptyOptional(asITypeInfo* type, ScriptOptional* self) { new (self) ScriptOptional(type); }
void ConstructValue(asITypeInfo* type, const void* value, ScriptOptional* self) { new (self) ScriptOptional(type, value); }
// The three taking None_t by value use the generic convention: the engine passes its one-byte
// tag differently from how the C++ compiler passes hvn::None_t.
void ConstructNoneValue(asIScriptGeneric* generic) {
    // GetAddressOfArg yields the address of the argument slot, and the slot holds the type
    // pointer, hence the one dereference. The None_t argument carries no data and is not read.
    new (generic->GetObject()) ScriptOptional(*static_cast<asITypeInfo**>(generic->GetAddressOfArg(0)));
}
void AssignNone(asIScriptGeneric* generic) {
    // The script method returns a reference, so the address of the optional itself is handed back.
    generic->SetReturnAddress(&static_cast<ScriptOptional*>(generic->GetObject())->reset());
}
void EqualsNone(asIScriptGeneric* generic) {
    generic->SetReturnByte(static_cast<ScriptOptional*>(generic->GetObject())->isNone());
}
void ResetValue(const void* value, ScriptOptional* self) { self->set(value); }

} // namespace

void RegisterNone_t(asIScriptEngine* engine) {
    engine->RegisterObjectBehaviour("None_t", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructNone), asCALL_CDECL_OBJLAST);
    // Both names refer to the same object, so none and unspecified are interchangeable in scripts.
    engine->RegisterGlobalProperty("const None_t none", const_cast<None_t*>(&NoneObject.value));
    engine->RegisterGlobalProperty("const None_t unspecified", const_cast<None_t*>(&NoneObject.value));
}

void RegisterOptional(asIScriptEngine* engine) {
    constexpr const char* O = "Optional<T>";
    engine->RegisterObjectBehaviour(O, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int32& in, bool& out)", asFUNCTION(OptionalTemplateCallback), asCALL_CDECL);
    // For a template type the engine passes the instance's type information as a hidden first
    // argument, declared here as int32& in.
    engine->RegisterObjectBehaviour(O, asBEHAVE_CONSTRUCT, "void f(int32& in)", asFUNCTION(ConstructEmptyOptional), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(O, asBEHAVE_CONSTRUCT, "void f(int32& in, const T& in value)", asFUNCTION(ConstructValue), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(O, asBEHAVE_CONSTRUCT, "void f(int32& in, None_t)", asFUNCTION(ConstructNoneValue), asCALL_GENERIC);
    engine->RegisterObjectBehaviour(O, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<ScriptOptional>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(O, "Optional<T>& opAssign(const Optional<T>& in)", asMETHOD(ScriptOptional, assign), asCALL_THISCALL);
    engine->RegisterObjectMethod(O, "Optional<T>& opAssign(const T& in)", asMETHOD(ScriptOptional, set), asCALL_THISCALL);
    engine->RegisterObjectMethod(O, "Optional<T>& opAssign(None_t)", asFUNCTION(AssignNone), asCALL_GENERIC);
    engine->RegisterObjectMethod(O, "bool opEquals(None_t) const", asFUNCTION(EqualsNone), asCALL_GENERIC);
    engine->RegisterObjectMethod(O, "T& value()", asMETHOD(ScriptOptional, value), asCALL_THISCALL);
    // Binds the same C++ function as the line above; only the declaration makes the result
    // read-only.
    engine->RegisterObjectMethod(O, "const T& value() const", asMETHOD(ScriptOptional, value), asCALL_THISCALL);
    engine->RegisterObjectMethod(O, "const T& value_or(const T& in value) const", asMETHOD(ScriptOptional, value_or), asCALL_THISCALL);
    // Lets an optional stand where a bool is expected, with the same test as has_value, so a
    // contained false still counts as true.
    engine->RegisterObjectMethod(O, "bool opImplConv() const", asMETHOD(ScriptOptional, has_value), asCALL_THISCALL);
    engine->RegisterObjectMethod(O, "bool has_value() const", asMETHOD(ScriptOptional, has_value), asCALL_THISCALL);
    engine->RegisterObjectMethod(O, "void reset()", asMETHOD(ScriptOptional, reset), asCALL_THISCALL);
    engine->RegisterObjectMethod(O, "void reset(const T& in value)", asFUNCTION(ResetValue), asCALL_CDECL_OBJLAST);
}

} // namespace detail
} // namespace hvn
