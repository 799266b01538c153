#pragma once
// CScriptGrid: the native object of the script type "Grid<T>", width x height cells stored row
// after row. Misuse sets an exception on the calling script ("Grid: ...").
#include <angelscript.h>

#include "framework/script/script_elements.hpp"

namespace AngelScript {

class CScriptGrid {
public:
    static CScriptGrid* Create(asITypeInfo* instanceType);
    static CScriptGrid* Create(asITypeInfo* instanceType, asUINT width, asUINT height);
    static CScriptGrid* Create(asITypeInfo* instanceType, asUINT width, asUINT height, const void* value);
    // From a list buffer: a uint32 row count, then per row a uint32 count and its elements,
    // each row starting at a 4-byte boundary.
    static CScriptGrid* FromList(asITypeInfo* instanceType, void* listBuffer);

    CScriptGrid(const CScriptGrid&) = delete;
    CScriptGrid& operator=(const CScriptGrid&) = delete;

    void AddRef() const;
    void Release() const;
    int GetRefCount() const;
    void SetFlag();
    bool GetFlag() const;
    void EnumReferences(asIScriptEngine* engine);
    void ReleaseAllHandles(asIScriptEngine* engine);

    asUINT GetWidth() const;
    asUINT GetHeight() const;
    // The cell as the script sees it (object, or slot); null with "Grid: Index out of bounds".
    void* At(asUINT x, asUINT y);
    void Resize(asUINT width, asUINT height);
    void Fill(const void* value);

private:
    struct Buffer;

    explicit CScriptGrid(asITypeInfo* instanceType);
    virtual ~CScriptGrid();
    static CScriptGrid* Allocate(asITypeInfo* instanceType);
    bool checkSize(asUINT width, asUINT height) const;
    Buffer* newBuffer(asUINT width, asUINT height) const;
    void freeBuffer(Buffer* buffer) const;
    unsigned char* cell(Buffer* buffer, asUINT x, asUINT y) const;
    void announce();

    mutable int m_refCount = 1;
    mutable bool m_gcFlag = false;
    asITypeInfo* m_instanceType;
    Buffer* m_buffer = nullptr;
    hvn::detail::ScriptElements m_elements;
    // Up while the grid calls scripts for its cells: the grid is not resized meanwhile.
    hvn::detail::ElementCallGuard::State m_calls;
};

} // namespace AngelScript

namespace hvn::detail {

void RegisterGridImpl(AngelScript::asIScriptEngine* engine);

} // namespace hvn::detail
