// Registration of "Array<T>".
#include <angelscript.h>

#include <string>

#include "framework/script/registrars.hpp"
#include "framework/script/script_array.hpp"
#include "framework/script/script_elements.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// The user data slot of a type that holds its comparison cache. Registering the cleanup callback
// and looking up the cache must use the same key, or the cache is never freed.
constexpr asPWORD CompareCacheKey = 1000;

// The engine calls this as it destroys a type. A type without a cache yields null and is skipped.
// Since asFreeMem runs no destructor, whatever is stored here must come from the matching
// asAllocMem and must stay trivially destructible.
void CleanCompareCache(asITypeInfo* type) {
    if (void* cache = type->GetUserData(CompareCacheKey)) asFreeMem(cache); // trivially destructible
}

// AngelScript runs this for each new instance of the template, such as Array<int>. Returning false
// rejects the element type, and setting dontGarbageCollect spares instances that cannot form
// reference cycles from collection.
bool ArrayTemplateCallback(asITypeInfo* instanceType, bool& dontGarbageCollect) {
    return ContainerTemplateCallback(instanceType, dontGarbageCollect, "Array");
}

// Plain functions with distinct names, because asFUNCTION cannot choose among the overloads of
// Create. The engine supplies the instance's type as a hidden first argument, which scripts never
// write.
CScriptArray* ArrayFactory(asITypeInfo* type) { return CScriptArray::Create(type); }
CScriptArray* ArrayFactoryLength(asITypeInfo* type, asUINT length) { return CScriptArray::Create(type, length); }
CScriptArray* ArrayFactoryValue(asITypeInfo* type, asUINT length, void* value) { return CScriptArray::Create(type, length, value); }
CScriptArray* ArrayListFactory(asITypeInfo* type, void* list) { return CScriptArray::FromList(type, list); }

} // namespace

// The order matters: the type must exist before its behaviours and methods, and the funcdef less
// before the sort that names it in its declaration.
void RegisterArrayImpl(asIScriptEngine* engine) {
    engine->SetTypeInfoUserDataCleanupCallback(CleanCompareCache, CompareCacheKey);
    // The size is 0 because scripts hold arrays only by reference. asOBJ_GC obliges the type to
    // supply the reference count, flag, enumeration and release behaviours below.
    engine->RegisterObjectType("Array<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE);
    constexpr const char* A = "Array<T>";

    engine->RegisterObjectBehaviour(A, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)", asFUNCTION(ArrayTemplateCallback), asCALL_CDECL);
    engine->RegisterObjectBehaviour(A, asBEHAVE_FACTORY, "Array<T>@ f(int&in)", asFUNCTION(ArrayFactory), asCALL_CDECL);
    // The keyword explicit keeps a bare number from turning into an array: Array<int> a(5)
    // compiles, while passing 5 where an Array<int> is expected does not.
    engine->RegisterObjectBehaviour(A, asBEHAVE_FACTORY, "Array<T>@ f(int&in, uint length) explicit", asFUNCTION(ArrayFactoryLength), asCALL_CDECL);
    engine->RegisterObjectBehaviour(A, asBEHAVE_FACTORY, "Array<T>@ f(int&in, uint length, const T &in value)", asFUNCTION(ArrayFactoryValue), asCALL_CDECL);
    // Serves initialization lists. For {1, 2, 3} in an Array<int>, the buffer handed to the
    // factory starts with the count 3, followed by the elements.
    engine->RegisterObjectBehaviour(A, asBEHAVE_LIST_FACTORY, "Array<T>@ f(int&in type, int&in list) {repeat T}", asFUNCTION(ArrayListFactory), asCALL_CDECL);
    engine->RegisterObjectBehaviour(A, asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptArray, AddRef), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(A, asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptArray, Release), asCALL_THISCALL);
    // These five serve the garbage collector. It compares the reference count with the references
    // it finds through EnumReferences, and calls ReleaseAllHandles to break a cycle that nothing
    // outside still holds. The int&in parameter carries the engine pointer.
    engine->RegisterObjectBehaviour(A, asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CScriptArray, GetRefCount), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(A, asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptArray, SetFlag), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(A, asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptArray, GetFlag), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(A, asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(CScriptArray, EnumReferences), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(A, asBEHAVE_RELEASEREFS, "void f(int&in)", asMETHOD(CScriptArray, ReleaseAllHandles), asCALL_THISCALL);

    engine->RegisterObjectMethod(A, "Array<T> &opAssign(const Array<T>&in)", asMETHOD(CScriptArray, Assign), asCALL_THISCALL);
    // At is overloaded on constness, so asMETHODPR spells out the signature to pick one. The void*
    // result is the address of the element, which the script sees as T&.
    engine->RegisterObjectMethod(A, "T &opIndex(uint index)", asMETHODPR(CScriptArray, At, (asUINT), void*), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "const T &opIndex(uint index) const", asMETHODPR(CScriptArray, At, (asUINT) const, const void*), asCALL_THISCALL);
    // Both forms call the same native method; only the script declaration adds const, so that a
    // read-only array yields read-only elements. The same goes for front and back.
    engine->RegisterObjectMethod(A, "T& choice()", asMETHOD(CScriptArray, Choice), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "const T& choice() const", asMETHOD(CScriptArray, Choice), asCALL_THISCALL);
    // Returning the array by reference lets scripts chain a << 1 << 2.
    engine->RegisterObjectMethod(A, "Array<T> &opShl(const T&in)", asMETHOD(CScriptArray, ShiftLeft), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "T &front()", asMETHOD(CScriptArray, Front), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "const T &front() const", asMETHOD(CScriptArray, Front), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "T &back()", asMETHOD(CScriptArray, Back), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "const T &back() const", asMETHOD(CScriptArray, Back), asCALL_THISCALL);
    // The names size and count are aliases of one method, as are empty and isEmpty; a change to
    // either native method shows under both names.
    engine->RegisterObjectMethod(A, "uint size() const", asMETHOD(CScriptArray, GetSize), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "uint count() const", asMETHOD(CScriptArray, GetSize), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "bool empty() const", asMETHOD(CScriptArray, IsEmpty), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "bool isEmpty() const", asMETHOD(CScriptArray, IsEmpty), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void reserve(uint length)", asMETHOD(CScriptArray, Reserve), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void resize(uint length)", asMETHOD(CScriptArray, Resize), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void push_front(const T&in)", asMETHOD(CScriptArray, InsertFirst), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void push_back(const T&in)", asMETHOD(CScriptArray, InsertLast), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void pop_front()", asMETHOD(CScriptArray, RemoveFirst), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void pop_back()", asMETHOD(CScriptArray, RemoveLast), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void clear()", asMETHOD(CScriptArray, Clear), asCALL_THISCALL);
    // Registers two overloads under each name, four methods in all. The temporary string behind
    // c_str() lives until the call ends, by which time the engine has parsed the declaration.
    for (const char* name : {"insert", "insertAt"}) {
        const std::string n = name;
        engine->RegisterObjectMethod(A, ("void " + n + "(uint index, const T&in value)").c_str(),
                                     asMETHODPR(CScriptArray, InsertAt, (asUINT, const void*), void), asCALL_THISCALL);
        // A plain & without in passes the other array itself, with no copy made for the call.
        engine->RegisterObjectMethod(A, ("void " + n + "(uint index, const Array<T>& arr)").c_str(),
                                     asMETHODPR(CScriptArray, InsertAt, (asUINT, const CScriptArray&), void), asCALL_THISCALL);
    }
    engine->RegisterObjectMethod(A, "void remove_at(uint index)", asMETHOD(CScriptArray, RemoveAt), asCALL_THISCALL);
    // Shares the native method of sortAsc(). The empty parameter list in asMETHODPR separates it
    // from the ranged overload.
    engine->RegisterObjectMethod(A, "void sort()", asMETHODPR(CScriptArray, SortAsc, (), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void sortAsc()", asMETHODPR(CScriptArray, SortAsc, (), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void sortAsc(uint startAt, uint count)", asMETHODPR(CScriptArray, SortAsc, (asUINT, asUINT), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void sortDesc()", asMETHODPR(CScriptArray, SortDesc, (), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void sortDesc(uint startAt, uint count)", asMETHODPR(CScriptArray, SortDesc, (asUINT, asUINT), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "void reverse()", asMETHOD(CScriptArray, Reverse), asCALL_THISCALL);
    // When T is a handle, if_handle_then_const makes the object it points to const too, so a
    // script can search with a read-only handle.
    engine->RegisterObjectMethod(A, "int find(const T&in if_handle_then_const value) const", asMETHODPR(CScriptArray, Find, (const void*) const, int), asCALL_THISCALL);
    // The start index comes first: in find(2, 5) the search starts from 2 and the value is 5.
    engine->RegisterObjectMethod(A, "int find(uint startAt, const T&in if_handle_then_const value) const", asMETHODPR(CScriptArray, Find, (asUINT, const void*) const, int), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "int findByRef(const T&in if_handle_then_const value) const", asMETHODPR(CScriptArray, FindByRef, (const void*) const, int), asCALL_THISCALL);
    engine->RegisterObjectMethod(A, "int findByRef(uint startAt, const T&in if_handle_then_const value) const", asMETHODPR(CScriptArray, FindByRef, (asUINT, const void*) const, int), asCALL_THISCALL);
    // The engine builds both == and != from this one method.
    engine->RegisterObjectMethod(A, "bool opEquals(const Array<T>&in) const", asMETHOD(CScriptArray, operator==), asCALL_THISCALL);
    // Being a child of the template, less takes the element type of each instance, so the
    // comparison function for an Array<int> receives two ints.
    engine->RegisterFuncdef("bool Array<T>::less(const T&in if_handle_then_const a, const T&in if_handle_then_const b)");
    // Leaving out the count passes uint(-1), which is 4294967295. Sort must not simply add it to
    // startAt in 32 bits: 1 + 4294967295 wraps to 0.
    engine->RegisterObjectMethod(A, "void sort(const less &in, uint startAt = 0, uint count = uint(-1))",
                                 asMETHODPR(CScriptArray, Sort, (asIScriptFunction*, asUINT, asUINT), void), asCALL_THISCALL);
}

// Must run before the engine compiles a script that uses Array, and before registering anything
// whose declaration mentions Array<T>.
void RegisterArray(asIScriptEngine* engine) {
    RegisterArrayImpl(engine);
}

} // namespace hvn::detail
