/*
 * Implements the script type Grid<T> as a reference-counted object whose cells sit in one block
 * behind a small width and height header. The factories allocate the object, check the size, fill
 * a buffer and then announce the grid to the garbage collector; work on cells goes through
 * m_elements. m_buffer is null after a failed creation or once the collector has dropped the
 * cells, and the grid then counts as 0 x 0. Resize and Fill hold m_calls while they may run
 * scripts, so that such a script cannot resize the grid under them.
 */
#include "framework/script/script_grid.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "framework/script/registrars.hpp"
#include "framework/script/script_exception.hpp"

namespace AngelScript {

using hvn::detail::ElementCallGuard;
using hvn::detail::SetScriptException;

namespace {
constexpr char GridOutOfMemory[] = "Grid: Out of memory";
constexpr char GridTooLarge[] = "Grid: Too large grid size";
constexpr char GridChangedInCall[] = "Grid: The grid cannot change while it calls the script";
} // namespace

// Header of a single allocation: the cells begin right behind it, at this + 1. It holds the size
// the cells were made for, which freeBuffer needs to destroy the right number of them.
struct CScriptGrid::Buffer {
    asUINT width;
    asUINT height;
    unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

CScriptGrid::CScriptGrid(asITypeInfo* instanceType) : m_instanceType(instanceType), m_elements(instanceType) {
    m_instanceType->AddRef();
}

CScriptGrid::~CScriptGrid() {
    // The cells go while the instance type is still held, since destroying them may depend on it.
    freeBuffer(m_buffer);
    m_instanceType->Release();
}

CScriptGrid* CScriptGrid::Allocate(asITypeInfo* instanceType) {
    // The memory comes from the engine's allocator, so the object is built with placement new and
    // must end through Release, not through delete.
    void* memory = asAllocMem(sizeof(CScriptGrid));
    if (!memory) {
        SetScriptException(GridOutOfMemory);
        return nullptr;
    }
    return new (memory) CScriptGrid(instanceType);
}

bool CScriptGrid::checkSize(asUINT width, asUINT height) const {
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass. The
    // plain width * height products elsewhere rely on this check having been made first.
    if (uint64_t{width} * height <= m_elements.maxCount()) return true;
    SetScriptException(GridTooLarge);
    return false;
}

// Only the header is filled in; the cells are raw memory. The caller must construct them or take
// them from a list before the buffer reaches freeBuffer, which destroys width * height cells.
CScriptGrid::Buffer* CScriptGrid::newBuffer(asUINT width, asUINT height) const {
    const size_t cells = size_t{width} * height;
    void* memory = asAllocMem(sizeof(Buffer) + cells * m_elements.slotSize());
    if (!memory) {
        SetScriptException(GridOutOfMemory);
        return nullptr;
    }
    Buffer* buffer = static_cast<Buffer*>(memory);
    buffer->width = width;
    buffer->height = height;
    return buffer;
}

void CScriptGrid::freeBuffer(Buffer* buffer) const {
    if (!buffer) return;
    m_elements.destroy(buffer->data(), buffer->width * buffer->height);
    asFreeMem(buffer);
}

unsigned char* CScriptGrid::cell(Buffer* buffer, asUINT x, asUINT y) const {
    // Row after row: in a grid 4 wide, cell (1, 2) is slot 2 * 4 + 1 = 9. The caller checks the
    // range.
    return buffer->data() + (size_t{y} * buffer->width + x) * m_elements.slotSize();
}

void CScriptGrid::announce() {
    // Instance types without the GC flag are left to reference counting alone. The factories call
    // this last, when the cells are ready to be enumerated.
    if (m_instanceType->GetFlags() & asOBJ_GC) {
        m_instanceType->GetEngine()->NotifyGarbageCollectorOfNewObject(this, m_instanceType);
    }
}

CScriptGrid* CScriptGrid::Create(asITypeInfo* instanceType) {
    return Create(instanceType, 0, 0);
}

CScriptGrid* CScriptGrid::Create(asITypeInfo* instanceType, asUINT width, asUINT height) {
    CScriptGrid* grid = Allocate(instanceType);
    if (!grid) return nullptr;
    // On failure the exception is already set, and the grid goes back without a buffer and without
    // being announced.
    if (!grid->checkSize(width, height)) return grid;
    grid->m_buffer = grid->newBuffer(width, height);
    if (!grid->m_buffer) return grid;
    // Primitive cells start at zero, as array elements do.
    grid->m_elements.construct(grid->m_buffer->data(), width * height);
    grid->announce();
    return grid;
}

CScriptGrid* CScriptGrid::Create(asITypeInfo* instanceType, asUINT width, asUINT height, const void* value) {
    CScriptGrid* grid = Create(instanceType, width, height);
    // If the sized creation failed there is no buffer, and Fill returns at once.
    if (grid) grid->Fill(value);
    return grid;
}

CScriptGrid* CScriptGrid::FromList(asITypeInfo* instanceType, void* listBuffer) {
    CScriptGrid* grid = Allocate(instanceType);
    if (!grid) return nullptr;
    unsigned char* list = static_cast<unsigned char*>(listBuffer);
    asUINT height = 0;
    std::memcpy(&height, list, sizeof height);
    list += sizeof(asUINT);
    asUINT width = 0;
    // Without rows there is no first row to take the width from, so an empty list gives a 0 x 0
    // grid.
    if (height > 0) std::memcpy(&width, list, sizeof width);
    if (!grid->checkSize(width, height)) return grid;
    grid->m_buffer = grid->newBuffer(width, height);
    if (!grid->m_buffer) return grid;
    for (asUINT y = 0; y < height; ++y) {
        list += sizeof(asUINT); // the row's count: every row is as long as the first
        // The cells are still raw here, unlike in Create; the returned byte count moves the cursor
        // past this row's elements.
        list += grid->m_elements.takeFromList(grid->cell(grid->m_buffer, 0, y), list, width);
        // Moves on to the next 4-byte boundary, where the next row's count starts. Three one-byte
        // elements leave the cursor 3 past a boundary, so 1 byte is skipped.
        const auto misalignment = reinterpret_cast<uintptr_t>(list) & 3u;
        if (misalignment) list += 4 - misalignment;
    }
    grid->announce();
    return grid;
}

void CScriptGrid::AddRef() const {
    // A change of the reference count clears the collector's mark, which tells it that the object
    // was in use since the mark was set.
    m_gcFlag = false;
    asAtomicInc(m_refCount);
}

void CScriptGrid::Release() const {
    m_gcFlag = false;
    if (asAtomicDec(m_refCount) == 0) {
        CScriptGrid* self = const_cast<CScriptGrid*>(this);
        self->~CScriptGrid();
        asFreeMem(self);
    }
}

int CScriptGrid::GetRefCount() const { return m_refCount; }
void CScriptGrid::SetFlag() { m_gcFlag = true; }
bool CScriptGrid::GetFlag() const { return m_gcFlag; }

void CScriptGrid::EnumReferences(asIScriptEngine* engine) {
    // Slots of primitives hold no references. For objects each slot is a pointer, and an empty
    // handle is a null that is passed over.
    if (!m_buffer || !m_elements.isObject()) return;
    void** objects = reinterpret_cast<void**>(m_buffer->data());
    for (asUINT i = 0; i < m_buffer->width * m_buffer->height; ++i) {
        if (objects[i]) engine->GCEnumCallback(objects[i]);
    }
}

void CScriptGrid::ReleaseAllHandles(asIScriptEngine*) {
    // Breaks reference cycles by giving up the cells. The pointer is cleared so that the
    // destructor does not free the same buffer again.
    freeBuffer(m_buffer);
    m_buffer = nullptr;
}

asUINT CScriptGrid::GetWidth() const { return m_buffer ? m_buffer->width : 0; }
asUINT CScriptGrid::GetHeight() const { return m_buffer ? m_buffer->height : 0; }

void* CScriptGrid::At(asUINT x, asUINT y) {
    // The indices are unsigned, so a script's -1 arrives as a huge number and fails the same test.
    // The result points into the current cells and is good only until Resize or ReleaseAllHandles
    // frees them.
    if (!m_buffer || x >= m_buffer->width || y >= m_buffer->height) {
        SetScriptException("Grid: Index out of bounds");
        return nullptr;
    }
    return m_elements.ref(cell(m_buffer, x, y));
}

void CScriptGrid::Resize(asUINT width, asUINT height) {
    // Both refusals come before any change, so a refused resize leaves the grid as it was.
    if (!checkSize(width, height) || ElementCallGuard::refuse(m_calls, GridChangedInCall)) return;
    // Cells' constructors, opAssign and destructors may be scripts.
    const ElementCallGuard calls(m_calls, GridChangedInCall);
    // The new buffer is completed beside the old one; if memory runs out, the old cells are still
    // in place.
    Buffer* resized = newBuffer(width, height);
    if (!resized) return;
    m_elements.construct(resized->data(), width * height);
    if (m_buffer) {
        // Only the overlap is copied. From 4 x 3 to 2 x 5, two columns of three rows are kept, and
        // rows 3 and 4 stay as constructed.
        const asUINT keptWidth = std::min(width, m_buffer->width);
        const asUINT keptHeight = std::min(height, m_buffer->height);
        for (asUINT y = 0; y < keptHeight; ++y) {
            for (asUINT x = 0; x < keptWidth; ++x) {
                m_elements.assign(cell(resized, x, y), m_elements.ref(cell(m_buffer, x, y)));
            }
        }
        freeBuffer(m_buffer);
    }
    m_buffer = resized;
}

void CScriptGrid::Fill(const void* value) {
    if (!m_buffer) return;
    // opAssign may run a script that calls resize on this grid. The guard makes that call fail, so
    // m_buffer stays the same throughout the loops.
    const ElementCallGuard calls(m_calls, GridChangedInCall);
    for (asUINT y = 0; y < m_buffer->height; ++y) {
        for (asUINT x = 0; x < m_buffer->width; ++x) m_elements.assign(cell(m_buffer, x, y), value);
    }
}

} // namespace AngelScript

namespace hvn::detail {

using namespace AngelScript;

namespace {

bool GridTemplateCallback(asITypeInfo* instanceType, bool& dontGarbageCollect) {
    return ContainerTemplateCallback(instanceType, dontGarbageCollect, "array");
}

CScriptGrid* GridFactory(asITypeInfo* type) { return CScriptGrid::Create(type); }
CScriptGrid* GridFactorySize(asITypeInfo* type, asUINT width, asUINT height) { return CScriptGrid::Create(type, width, height); }
CScriptGrid* GridFactoryValue(asITypeInfo* type, asUINT width, asUINT height, void* value) {
    return CScriptGrid::Create(type, width, height, value);
}
CScriptGrid* GridListFactory(asITypeInfo* type, void* list) { return CScriptGrid::FromList(type, list); }

} // namespace

// The type is registered first, since the behaviours and methods name it. The leading int32& in of
// the factories is the hidden instance type, and the new grid's count of 1 is the reference handed
// to the script. The last five behaviours serve the collector and are needed because of asOBJ_GC.
void RegisterGridImpl(asIScriptEngine* engine) {
    engine->RegisterObjectType("Grid<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE);
    constexpr const char* G = "Grid<T>";
    engine->RegisterObjectBehaviour(G, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int32& in, bool& out)", asFUNCTION(GridTemplateCallback), asCALL_CDECL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_FACTORY, "Grid<T>@ f(int32& in)", asFUNCTION(GridFactory), asCALL_CDECL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_FACTORY, "Grid<T>@ f(int32& in, uint32, uint32)", asFUNCTION(GridFactorySize), asCALL_CDECL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_FACTORY, "Grid<T>@ f(int32& in, uint32, uint32, const T& in)", asFUNCTION(GridFactoryValue), asCALL_CDECL);
    // The outer repeat gives the rows, and repeat_same makes the engine demand equal row lengths:
    // {{1, 2, 3}, {4, 5, 6}} becomes height 2 and width 3.
    engine->RegisterObjectBehaviour(G, asBEHAVE_LIST_FACTORY, "Grid<T>@ f(int32& in type, int32& in list) {repeat {repeat_same T}}",
                                    asFUNCTION(GridListFactory), asCALL_CDECL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptGrid, AddRef), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptGrid, Release), asCALL_THISCALL);
    engine->RegisterObjectMethod(G, "T &opIndex(uint, uint)", asMETHOD(CScriptGrid, At), asCALL_THISCALL);
    engine->RegisterObjectMethod(G, "const T &opIndex(uint, uint) const", asMETHOD(CScriptGrid, At), asCALL_THISCALL);
    engine->RegisterObjectMethod(G, "void resize(uint width, uint height)", asMETHOD(CScriptGrid, Resize), asCALL_THISCALL);
    engine->RegisterObjectMethod(G, "uint32 width() const", asMETHOD(CScriptGrid, GetWidth), asCALL_THISCALL);
    engine->RegisterObjectMethod(G, "uint32 height() const", asMETHOD(CScriptGrid, GetHeight), asCALL_THISCALL);
    engine->RegisterObjectMethod(G, "void fill(const T& in)", asMETHOD(CScriptGrid, Fill), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_GETREFCOUNT, "int32 f()", asMETHOD(CScriptGrid, GetRefCount), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptGrid, SetFlag), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptGrid, GetFlag), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_ENUMREFS, "void f(int& in)", asMETHOD(CScriptGrid, EnumReferences), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(G, asBEHAVE_RELEASEREFS, "void f(int& in)", asMETHOD(CScriptGrid, ReleaseAllHandles), asCALL_THISCALL);
}

void RegisterGrid(asIScriptEngine* engine) {
    RegisterGridImpl(engine);
}

} // namespace hvn::detail
