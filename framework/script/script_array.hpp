#pragma once
// CScriptArray: the native object of the script type "Array<T>", a reference-counted,
// collectable dynamic array. Misuse sets an exception on the calling script ("Array: ...").
#include <angelscript.h>

#include <cstdint>

#include "framework/script/script_elements.hpp"

namespace AngelScript {

class CScriptArray {
public:
    static CScriptArray* Create(asITypeInfo* instanceType);
    static CScriptArray* Create(asITypeInfo* instanceType, asUINT length);
    static CScriptArray* Create(asITypeInfo* instanceType, asUINT length, const void* value);
    // From a list buffer: a uint32 count, then the elements packed at the subtype's size.
    static CScriptArray* FromList(asITypeInfo* instanceType, void* listBuffer);

    CScriptArray(const CScriptArray&) = delete;
    CScriptArray& operator=(const CScriptArray&) = delete;

    void AddRef() const;
    void Release() const;
    int GetRefCount() const;
    void SetFlag();
    bool GetFlag() const;
    void EnumReferences(asIScriptEngine* engine);
    void ReleaseAllHandles(asIScriptEngine* engine);

    asITypeInfo* GetArrayObjectType() const { return m_instanceType; }
    int GetElementTypeId() const { return m_elements.subTypeId(); }
    asUINT GetSize() const;
    bool IsEmpty() const { return GetSize() == 0; }
    // The element as the script sees it (object, or slot); null with "Array: Index out of bounds".
    void* At(asUINT index);
    const void* At(asUINT index) const;
    void* Front();
    void* Back();
    void* Choice();

    CScriptArray& Assign(const CScriptArray& other);
    bool operator==(const CScriptArray& other) const;

    void Reserve(asUINT length);
    void Resize(asUINT length);
    void InsertAt(asUINT index, const void* value);
    void InsertAt(asUINT index, const CScriptArray& other);
    void InsertLast(const void* value);
    CScriptArray& ShiftLeft(const void* value);
    void InsertFirst(const void* value);
    void RemoveAt(asUINT index);
    void RemoveFirst();
    void RemoveLast();
    void Clear();
    void Reverse();

    void SortAsc();
    void SortAsc(asUINT startAt, asUINT count);
    void SortDesc();
    void SortDesc(asUINT startAt, asUINT count);
    void Sort(asUINT startAt, asUINT count, bool ascending);
    void Sort(asIScriptFunction* less, asUINT startAt, asUINT count);

    int Find(const void* value) const;
    int Find(asUINT startAt, const void* value) const;
    int FindByRef(const void* value) const;
    int FindByRef(asUINT startAt, const void* value) const;

    asUINT GetCapacity() const;

private:
    struct Buffer;
    struct CompareCache;
    class SortGuard;

    explicit CScriptArray(asITypeInfo* instanceType);
    virtual ~CScriptArray();
    static CScriptArray* Allocate(asITypeInfo* instanceType);
    void announce();

    // Fresh block of `capacity` slots holding `count`; none on failure ("Array: Out of memory").
    Buffer* newBuffer(asUINT capacity, asUINT count) const;
    bool checkLength(asUINT length) const;
    unsigned char* slot(asUINT index) const;
    void resize(int64_t delta, asUINT at);
    const CompareCache* compareCache() const;
    bool equals(const void* a, const void* b, asIScriptContext* context, const CompareCache* cache) const;
    bool less(const void* a, const void* b, bool ascending, asIScriptContext* context, const CompareCache* cache) const;

    // Refuses a change while this array calls scripts for its elements ("Array: ...").
    bool refuseChange() const;

    mutable int m_refCount = 1;
    mutable bool m_gcFlag = false;
    asITypeInfo* m_instanceType;
    Buffer* m_buffer = nullptr;
    hvn::detail::ScriptElements m_elements;
    // Up while the array calls scripts holding pointers into its block: the block and count stay.
    mutable hvn::detail::ElementCallGuard::State m_calls;
};

} // namespace AngelScript

namespace hvn::detail {

// Registers "Array<T>" and the clean-up of its compare caches (type user data, key 1000).
void RegisterArrayImpl(AngelScript::asIScriptEngine* engine);

} // namespace hvn::detail
