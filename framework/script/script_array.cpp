/*
 * Implements the array object that scripts use: a reference-counted header pointing to one block
 * of equal-sized slots, with construction, assignment and destruction of elements delegated to
 * m_elements. Insertions, removals and Resize meet in resize, which moves slots as raw bytes.
 * Searches and sorts of objects call the script's opEquals or opCmp, found once per instance type
 * by compareCache and run on a context chosen by CompareContext. Because such calls can reach back
 * into the same array, they run under an ElementCallGuard on m_calls, and resize, Reserve and
 * Clear ask refuseChange before they touch the block.
 */
#include "framework/script/script_array.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "framework/core/base/sfmt19937.hpp"
#include "framework/script/script_exception.hpp"

namespace AngelScript {

using hvn::detail::ElementCallGuard;
using hvn::detail::SetScriptException;

namespace {

// The user data key under which compareCache stores its result on the instance type; other data
// attached to that type needs a different key.
constexpr asPWORD CompareCacheKey = 1000;
constexpr char OutOfMemory[] = "Array: Out of memory";
constexpr char TooLarge[] = "Array: Too large array size";
constexpr char OutOfBounds[] = "Array: Index out of bounds";
constexpr char ChangedInCall[] = "Array: The array cannot change while it calls the script";

// Picks the context that comparisons call the script on: the caller's own (its state pushed),
// else a new one (searches) or one from the engine's pool (sorts).
class CompareContext {
public:
    enum class Source { New, Pool };

    CompareContext(asIScriptEngine* engine, Source source) : m_engine(engine) {
        asIScriptContext* active = asGetActiveContext();
        // Only a context of the same engine can be reused. If its state cannot be pushed, the code
        // falls through to a separate context.
        if (active && active->GetEngine() == engine && active->PushState() >= 0) {
            m_context = active;
            m_nested = true;
        } else if (source == Source::New) {
            m_context = engine->CreateContext();
        } else {
            m_context = engine->RequestContext();
            m_pooled = true;
        }
    }
    ~CompareContext() {
        if (!m_context) return;
        if (m_nested) {
            // The state has to be read before PopState, which brings back the caller's own. An
            // abort during the nested call is then repeated on the caller, so the outer script
            // stops too.
            const asEContextState state = m_context->GetState();
            m_context->PopState();
            if (state == asEXECUTION_ABORTED) m_context->Abort();
        } else if (m_pooled) {
            m_engine->ReturnContext(m_context);
        } else {
            m_context->Release();
        }
    }
    CompareContext(const CompareContext&) = delete;
    CompareContext& operator=(const CompareContext&) = delete;

    asIScriptContext* get() const { return m_context; }

private:
    asIScriptEngine* m_engine;
    asIScriptContext* m_context = nullptr;
    bool m_nested = false;
    bool m_pooled = false;
};

// Copies the bytes out, so the address needs neither the alignment nor the declared type of T.
template <class T>
T Load(const void* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Primitive comparisons at the element's own width and signedness; enumerations as int32.
template <class Compare>
bool ComparePrimitives(int typeId, const void* a, const void* b, Compare compare) {
    switch (typeId) {
    case asTYPEID_BOOL: return compare(Load<bool>(a), Load<bool>(b));
    case asTYPEID_INT8: return compare(Load<int8_t>(a), Load<int8_t>(b));
    case asTYPEID_UINT8: return compare(Load<uint8_t>(a), Load<uint8_t>(b));
    case asTYPEID_INT16: return compare(Load<int16_t>(a), Load<int16_t>(b));
    case asTYPEID_UINT16: return compare(Load<uint16_t>(a), Load<uint16_t>(b));
    case asTYPEID_INT32: return compare(Load<int32_t>(a), Load<int32_t>(b));
    case asTYPEID_UINT32: return compare(Load<uint32_t>(a), Load<uint32_t>(b));
    case asTYPEID_INT64: return compare(Load<int64_t>(a), Load<int64_t>(b));
    case asTYPEID_UINT64: return compare(Load<uint64_t>(a), Load<uint64_t>(b));
    case asTYPEID_FLOAT: return compare(Load<float>(a), Load<float>(b));
    case asTYPEID_DOUBLE: return compare(Load<double>(a), Load<double>(b));
    default: return compare(Load<int32_t>(a), Load<int32_t>(b));
    }
}

void SetTypeMessage(const char* format, asITypeInfo* subType) {
    char message[512];
    std::snprintf(message, sizeof(message), format, subType ? subType->GetName() : "");
    SetScriptException(message);
}

} // namespace

// Header of a block, with the slots starting right behind it at this + 1. Slots below count hold
// elements; those from count up to capacity are raw memory that must be neither read nor
// destroyed.
struct CScriptArray::Buffer {
    asUINT capacity;
    asUINT count;
    unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

// Per method, a status of 0 goes with a usable pointer; otherwise the pointer is null and the
// status tells whether no method matched or several did, which picks the error text in Find and
// Sort.
struct CScriptArray::CompareCache {
    asIScriptFunction* cmpFunc = nullptr;
    asIScriptFunction* eqFunc = nullptr;
    int cmpStatus = 0;
    int eqStatus = 0;
};

// --- Construction -----------------------------------------------------------------------------

CScriptArray::CScriptArray(asITypeInfo* instanceType) : m_instanceType(instanceType), m_elements(instanceType) {
    m_instanceType->AddRef();
    compareCache(); // built by the first array of each instance type
}

CScriptArray::~CScriptArray() {
    // An array has no block after a failed or refused allocation, so the pointer is tested here
    // and in GetSize, which then reports 0.
    if (m_buffer) {
        m_elements.destroy(m_buffer->data(), m_buffer->count);
        asFreeMem(m_buffer);
    }
    m_instanceType->Release();
}

// Places the object in memory from asAllocMem, which is why Release runs the destructor by hand
// and then calls asFreeMem instead of using delete.
CScriptArray* CScriptArray::Allocate(asITypeInfo* instanceType) {
    void* memory = asAllocMem(sizeof(CScriptArray));
    if (!memory) {
        SetScriptException(OutOfMemory);
        return nullptr;
    }
    return new (memory) CScriptArray(instanceType);
}

// Only instance types flagged for garbage collection are reported. Create and FromList call this
// after filling the block, since the collector may enumerate the elements from then on.
void CScriptArray::announce() {
    if (m_instanceType->GetFlags() & asOBJ_GC) {
        m_instanceType->GetEngine()->NotifyGarbageCollectorOfNewObject(this, m_instanceType);
    }
}

CScriptArray* CScriptArray::Create(asITypeInfo* instanceType) {
    return Create(instanceType, 0u);
}

CScriptArray* CScriptArray::Create(asITypeInfo* instanceType, asUINT length) {
    CScriptArray* array = Allocate(instanceType);
    if (!array) return nullptr;
    // Too large: the object goes back without a block, and the script stops on the exception.
    if (!array->checkLength(length)) return array;
    array->m_buffer = array->newBuffer(length, length);
    if (array->m_buffer) array->m_elements.construct(array->m_buffer->data(), length);
    array->announce();
    return array;
}

CScriptArray* CScriptArray::Create(asITypeInfo* instanceType, asUINT length, const void* value) {
    CScriptArray* array = Create(instanceType, length);
    // The slots already hold default-constructed elements, so the value is assigned over them
    // rather than constructed in place.
    if (array && array->m_buffer) {
        for (asUINT i = 0; i < array->m_buffer->count; ++i) array->m_elements.assign(array->slot(i), value);
    }
    return array;
}

CScriptArray* CScriptArray::FromList(asITypeInfo* instanceType, void* listBuffer) {
    CScriptArray* array = Allocate(instanceType);
    if (!array) return nullptr;
    // The list buffer begins with its element count as an asUINT, and the elements follow directly
    // after it.
    const asUINT length = Load<asUINT>(listBuffer);
    if (!array->checkLength(length)) return array;
    array->m_buffer = array->newBuffer(length, length);
    if (array->m_buffer) {
        array->m_elements.takeFromList(array->m_buffer->data(), static_cast<unsigned char*>(listBuffer) + sizeof(asUINT), length);
    }
    array->announce();
    return array;
}

bool CScriptArray::checkLength(asUINT length) const {
    if (length <= m_elements.maxCount()) return true;
    SetScriptException(TooLarge);
    return false;
}

CScriptArray::Buffer* CScriptArray::newBuffer(asUINT capacity, asUINT count) const {
    // The cast makes the product size_t wide instead of 32 bits. Ten slots of 4 bytes take 40
    // bytes plus the 8-byte header, 48 in all.
    void* memory = asAllocMem(sizeof(Buffer) + static_cast<size_t>(capacity) * m_elements.slotSize());
    if (!memory) {
        SetScriptException(OutOfMemory);
        return nullptr;
    }
    Buffer* buffer = static_cast<Buffer*>(memory);
    buffer->capacity = capacity;
    // The count is recorded before any element exists, so the caller must fill those slots by
    // construction, list transfer or byte copy before the block is used.
    buffer->count = count;
    return buffer;
}

// --- Reference counting and collection --------------------------------------------------------

void CScriptArray::AddRef() const {
    // Clearing the flag on each AddRef and Release lets the collector see that the object was
    // touched after it called SetFlag.
    m_gcFlag = false;
    asAtomicInc(m_refCount);
}

void CScriptArray::Release() const {
    m_gcFlag = false;
    if (asAtomicDec(m_refCount) == 0) {
        CScriptArray* self = const_cast<CScriptArray*>(this);
        self->~CScriptArray();
        asFreeMem(self);
    }
}

int CScriptArray::GetRefCount() const { return m_refCount; }
void CScriptArray::SetFlag() { m_gcFlag = true; }
bool CScriptArray::GetFlag() const { return m_gcFlag; }

// Tells the collector what the elements refer to. Handles and reference types are reported
// themselves; a collected value type is owned by the array, so only the references inside it are
// forwarded. In both cases the slot holds a pointer, and null slots are skipped.
void CScriptArray::EnumReferences(asIScriptEngine* engine) {
    if (!m_buffer || !m_elements.isObject()) return;
    void** objects = reinterpret_cast<void**>(m_buffer->data());
    const asDWORD flags = m_elements.subType()->GetFlags();
    if (m_elements.isHandle() || (flags & asOBJ_REF)) {
        for (asUINT i = 0; i < m_buffer->count; ++i) {
            if (objects[i]) engine->GCEnumCallback(objects[i]);
        }
    } else if ((flags & asOBJ_VALUE) && (flags & asOBJ_GC)) {
        for (asUINT i = 0; i < m_buffer->count; ++i) {
            if (objects[i]) engine->ForwardGCEnumReferences(objects[i], m_elements.subType());
        }
    }
}

// Breaks reference cycles by destroying the elements; the array object itself lives on until its
// last reference goes.
void CScriptArray::ReleaseAllHandles(asIScriptEngine*) {
    Resize(0);
}

// --- Element access ---------------------------------------------------------------------------

asUINT CScriptArray::GetSize() const { return m_buffer ? m_buffer->count : 0; }
asUINT CScriptArray::GetCapacity() const { return m_buffer ? m_buffer->capacity : 0; }

// Gives the raw slot without a bounds check and needs an existing block. Callers pass the result
// through m_elements.ref to get the address a script sees: the object itself for owned objects,
// the slot for handles and primitives.
unsigned char* CScriptArray::slot(asUINT index) const {
    return m_buffer->data() + static_cast<size_t>(index) * m_elements.slotSize();
}

void* CScriptArray::At(asUINT index) {
    if (index >= GetSize()) {
        SetScriptException(OutOfBounds);
        return nullptr;
    }
    return m_elements.ref(slot(index));
}

const void* CScriptArray::At(asUINT index) const {
    return const_cast<CScriptArray*>(this)->At(index);
}

void* CScriptArray::Front() { return At(0); }
// On an empty array the subtraction wraps to 0xFFFFFFFF, which At rejects as out of bounds, so no
// separate test is needed.
void* CScriptArray::Back() { return At(GetSize() - 1); }

void* CScriptArray::Choice() {
    const asUINT n = GetSize();
    // One element needs no random draw, and an empty array gets its out-of-bounds exception from
    // At.
    if (n <= 1) return At(0);
    // Rejection sampling: only whole rounds of n values count, so every element is equally likely.
    hvn::SFMT19937& random = hvn::GetThreadRandomEngine();
    constexpr uint64_t Max = ~uint64_t{0};
    uint64_t v;
    do {
        v = random();
    } while (!(v / n < Max / n || Max % n == n - 1));
    return At(static_cast<asUINT>(v % n));
}

// --- Size changes -----------------------------------------------------------------------------

void CScriptArray::resize(int64_t delta, asUINT at) {
    // A positive delta opens a gap of default-constructed elements in front of position at; a
    // negative one removes that many elements starting there. Callers learn of a refusal or
    // failure only through the script exception and an unchanged GetSize.
    const asUINT count = GetSize();
    if (delta < 0) {
        // Removal is cut to what exists, then at is pulled back so the whole range fits. With 5
        // elements, delta -2 and at 4, at becomes 3 and the last two go.
        if (-delta > count) delta = -static_cast<int64_t>(count);
        if (at > count + delta) at = static_cast<asUINT>(count + delta);
    } else if (delta > 0) {
        if (static_cast<uint64_t>(count) + delta > m_elements.maxCount()) {
            SetScriptException(TooLarge);
            return;
        }
        if (at > count) at = count;
    }
    // A change of zero leaves before refuseChange, so it raises no exception even while the array
    // is calling a script.
    if (delta == 0 || refuseChange()) return;
    // New elements' constructors and removed ones' destructors may be scripts.
    const ElementCallGuard calls(m_calls, ChangedInCall);

    const size_t size = m_elements.slotSize();
    const asUINT newCount = static_cast<asUINT>(count + delta);
    if (GetCapacity() < newCount) {
        // Exact fit: the block grows to what is asked and no more.
        Buffer* grown = newBuffer(newCount, newCount);
        if (!grown) return;
        if (m_buffer) {
            // Slots hold primitives or pointers, so copying bytes moves ownership and no element
            // is copied or destroyed. With 4 elements, at 1 and delta 2, slot 0 stays, slots 1 to
            // 3 land in 3 to 5, and slots 1 and 2 are constructed.
            std::memcpy(grown->data(), m_buffer->data(), at * size);
            std::memcpy(grown->data() + (at + delta) * size, m_buffer->data() + at * size, (count - at) * size);
        }
        m_elements.construct(grown->data() + at * size, static_cast<asUINT>(delta));
        if (m_buffer) asFreeMem(m_buffer);
        // The switch comes after construction, so a script constructor that looks at this array
        // still finds the old block with its old count.
        m_buffer = grown;
        return;
    }
    unsigned char* data = m_buffer->data();
    if (delta < 0) {
        const asUINT removed = static_cast<asUINT>(-delta);
        // The removed elements must be destroyed before the tail is moved over their slots.
        // Removing one at index 2 of 5 then shifts 5 - 2 - 1 = 2 slots down.
        m_elements.destroy(data + at * size, removed);
        std::memmove(data + at * size, data + (at + removed) * size, (count - at - removed) * size);
    } else {
        // Spare capacity is enough, so the tail shifts within the block. The ranges can overlap,
        // hence memmove, and it must run before construct overwrites the old slots.
        std::memmove(data + (at + delta) * size, data + at * size, (count - at) * size);
        m_elements.construct(data + at * size, static_cast<asUINT>(delta));
    }
    m_buffer->count = newCount;
}

// True means the change must be dropped because the array is in the middle of calling a script. A
// method that takes its own guard on m_calls has to finish its size change first.
bool CScriptArray::refuseChange() const {
    return ElementCallGuard::refuse(m_calls, ChangedInCall);
}

// Only ever enlarges the block, and leaves the element count as it is.
void CScriptArray::Reserve(asUINT length) {
    if (GetCapacity() >= length) return;
    if (!checkLength(length) || refuseChange()) return;
    Buffer* grown = newBuffer(length, GetSize());
    if (!grown) return;
    if (m_buffer) {
        std::memcpy(grown->data(), m_buffer->data(), static_cast<size_t>(m_buffer->count) * m_elements.slotSize());
        // Freed without destroying elements, since the copied bytes in the new block now own them.
        asFreeMem(m_buffer);
    }
    m_buffer = grown;
}

void CScriptArray::Resize(asUINT length) {
    if (!checkLength(length)) return;
    // Passing the current size as position makes growth append. When shrinking, resize lowers it:
    // from 5 to 3 gives delta -2 and position 3, so the tail goes.
    resize(static_cast<int64_t>(length) - GetSize(), GetSize());
}

void CScriptArray::InsertAt(asUINT index, const void* value) {
    if (index > GetSize()) {
        SetScriptException(OutOfBounds);
        return;
    }
    const asUINT before = GetSize();
    resize(1, index);
    if (GetSize() != before + 1) return; // refused, already reported
    const ElementCallGuard calls(m_calls, ChangedInCall);
    // The slot address is computed after resize, which may have replaced the block. The new
    // element is already constructed, so the value is assigned to it.
    m_elements.assign(slot(index), value);
}

void CScriptArray::InsertAt(asUINT index, const CScriptArray& other) {
    if (index > GetSize()) {
        SetScriptException(OutOfBounds);
        return;
    }
    if (other.m_instanceType != m_instanceType) {
        SetScriptException("Array: Mismatching array types");
        return;
    }
    // The source's elements are read while scripts run (constructors, opAssign).
    std::optional<ElementCallGuard> source;
    // Inserting an array into itself takes no guard here, because that guard would make the
    // following resize refuse.
    if (&other != this) source.emplace(other.m_calls, ChangedInCall);
    // Read before the resize; for a self-insertion other grows along with this array.
    const asUINT n = other.GetSize();
    const asUINT before = GetSize();
    resize(n, index);
    if (GetSize() != before + n) return;
    const ElementCallGuard calls(m_calls, ChangedInCall);
    // For A B C inserted into itself at 1, the gap gives A _ _ _ B C. The first loop copies slot 0
    // to 1, the second copies slots 4 and 5 to 2 and 3, and the result is A A B C B C.
    if (&other == this) {
        // The gap receives the array as it was: its head, then its tail now behind the gap.
        for (asUINT i = 0; i < index; ++i) m_elements.assign(slot(index + i), m_elements.ref(slot(i)));
        for (asUINT i = index; i < n; ++i) m_elements.assign(slot(index + i), m_elements.ref(slot(n + i)));
        return;
    }
    for (asUINT i = 0; i < n && !calls.refused(); ++i) m_elements.assign(slot(index + i), other.m_elements.ref(other.slot(i)));
}

void CScriptArray::InsertLast(const void* value) { InsertAt(GetSize(), value); }
void CScriptArray::InsertFirst(const void* value) { InsertAt(0, value); }

CScriptArray& CScriptArray::ShiftLeft(const void* value) {
    InsertLast(value);
    return *this;
}

void CScriptArray::RemoveAt(asUINT index) {
    if (index >= GetSize()) {
        SetScriptException(OutOfBounds);
        return;
    }
    resize(-1, index);
}

void CScriptArray::RemoveFirst() { RemoveAt(0); }
// An empty array wraps the index to 0xFFFFFFFF, and RemoveAt reports it as out of bounds.
void CScriptArray::RemoveLast() { RemoveAt(GetSize() - 1); }

// Destroys the elements but keeps the block, so GetCapacity is unchanged and refilling up to it
// needs no allocation.
void CScriptArray::Clear() {
    if (GetSize() == 0 || refuseChange()) return;
    const ElementCallGuard calls(m_calls, ChangedInCall);
    m_elements.destroy(m_buffer->data(), m_buffer->count);
    m_buffer->count = 0;
}

void CScriptArray::Reverse() {
    const asUINT count = GetSize();
    const size_t size = m_elements.slotSize();
    std::vector<unsigned char> swap(size);
    // Exchanges raw slot bytes, so no script runs and no guard is needed. With an odd count the
    // middle element stays: 5 elements take 2 swaps.
    for (asUINT i = 0; i < count / 2; ++i) {
        unsigned char* a = slot(i);
        unsigned char* b = slot(count - 1 - i);
        std::memcpy(swap.data(), a, size);
        std::memcpy(a, b, size);
        std::memcpy(b, swap.data(), size);
    }
}

CScriptArray& CScriptArray::Assign(const CScriptArray& other) {
    // Assigning an array to itself or from another instance type leaves this one unchanged and
    // raises no exception.
    if (&other == this || other.m_instanceType != m_instanceType) return *this;
    const ElementCallGuard source(other.m_calls, ChangedInCall);
    // Must come before the guard on this array's own calls, or resize would refuse the change.
    Resize(other.GetSize());
    const ElementCallGuard calls(m_calls, ChangedInCall);
    // The resize may have been refused or may have failed, leaving fewer slots than the source has
    // elements.
    const asUINT count = std::min(GetSize(), other.GetSize());
    for (asUINT i = 0; i < count && !calls.refused() && !source.refused(); ++i) {
        m_elements.assign(slot(i), other.m_elements.ref(other.slot(i)));
    }
    return *this;
}

// --- Comparisons ------------------------------------------------------------------------------

const CScriptArray::CompareCache* CScriptArray::compareCache() const {
    const int subTypeId = m_elements.subTypeId();
    if (!(subTypeId & ~asTYPEID_MASK_SEQNBR)) return nullptr; // primitives and enumerations
    if (auto* cache = static_cast<CompareCache*>(m_instanceType->GetUserData(CompareCacheKey))) return cache;

    asAcquireExclusiveLock();
    // Looked up again under the lock, because another thread may have stored a cache since the
    // unlocked check above.
    auto* cache = static_cast<CompareCache*>(m_instanceType->GetUserData(CompareCacheKey));
    if (!cache) {
        void* memory = asAllocMem(sizeof(CompareCache));
        if (!memory) {
            SetScriptException(OutOfMemory);
            asReleaseExclusiveLock();
            return nullptr;
        }
        cache = new (memory) CompareCache();
        // Elements that are handles to const objects may only use const methods, and their
        // parameter must accept a const object as well.
        const bool mustBeConst = (subTypeId & asTYPEID_HANDLETOCONST) != 0;
        constexpr int HandleBits = asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST;
        asITypeInfo* subType = m_instanceType->GetSubType();
        for (asUINT i = 0; subType && i < subType->GetMethodCount(); ++i) {
            asIScriptFunction* function = subType->GetMethodByIndex(i);
            if (function->GetParamCount() != 1 || (mustBeConst && !function->IsReadOnly())) continue;
            asDWORD flags = 0;
            const int returnTypeId = function->GetReturnTypeId(&flags);
            // Flags on the return type mean a return by reference; only an int or bool returned by
            // value is accepted.
            if (flags != asTM_NONE) continue;
            const bool isCmp = returnTypeId == asTYPEID_INT32 && std::strcmp(function->GetName(), "opCmp") == 0;
            const bool isEq = returnTypeId == asTYPEID_BOOL && std::strcmp(function->GetName(), "opEquals") == 0;
            if (!isCmp && !isEq) continue;
            int paramTypeId = 0;
            function->GetParam(0, &paramTypeId, &flags);
            // Handle bits are ignored in this comparison, so a parameter declared as a reference
            // or as a handle to the element's type can match. The tests below then sort out which
            // forms are allowed.
            if ((paramTypeId & ~HandleBits) != (subTypeId & ~HandleBits)) continue;
            if (flags & asTM_INREF) {
                if ((paramTypeId & asTYPEID_OBJHANDLE) || (mustBeConst && !(flags & asTM_CONST))) continue;
            } else if (paramTypeId & asTYPEID_OBJHANDLE) {
                if (mustBeConst && !(paramTypeId & asTYPEID_HANDLETOCONST)) continue;
            } else {
                continue;
            }
            asIScriptFunction*& found = isCmp ? cache->cmpFunc : cache->eqFunc;
            int& status = isCmp ? cache->cmpStatus : cache->eqStatus;
            // Once two methods have matched, the pointer is null again; without this test a third
            // match would be stored as if it were the only one.
            if (status == asMULTIPLE_FUNCTIONS) continue;
            if (found) {
                found = nullptr;
                status = asMULTIPLE_FUNCTIONS;
            } else {
                found = function;
            }
        }
        if (!cache->cmpFunc && cache->cmpStatus == 0) cache->cmpStatus = asNO_FUNCTION;
        if (!cache->eqFunc && cache->eqStatus == 0) cache->eqStatus = asNO_FUNCTION;
        // From here on, arrays of this instance type share the cache, so a type's methods are
        // scanned only once.
        m_instanceType->SetUserData(cache, CompareCacheKey);
    }
    asReleaseExclusiveLock();
    return cache;
}

namespace {

// Holds a reference to a handle's object while a script runs, which may drop the handle.
class HeldObject {
public:
    HeldObject(void* object, asITypeInfo* type) : m_object(object), m_type(type) {
        // A null object skips every use of the type, so CallCompare can pass null for both when
        // the elements are not handles.
        if (m_object) m_type->GetEngine()->AddRefScriptObject(m_object, m_type);
    }
    ~HeldObject() {
        if (m_object) m_type->GetEngine()->ReleaseScriptObject(m_object, m_type);
    }
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;

private:
    void* m_object;
    asITypeInfo* m_type;
};

// Calls method(a, b) on elements as the script sees them; false unless the call finishes.
bool CallCompare(asIScriptContext* context, asIScriptFunction* method, asITypeInfo* handleType, const void* a,
                 const void* b, asQWORD& result) {
    if (!context || !method) return false;
    // For handles, a and b point to slots and the object pointer is loaded from them; otherwise
    // they already are the object's address.
    void* object = handleType ? Load<void*>(a) : const_cast<void*>(a);
    void* argument = handleType ? Load<void*>(b) : const_cast<void*>(b);
    const HeldObject heldObject(handleType ? object : nullptr, handleType);
    const HeldObject heldArgument(handleType ? argument : nullptr, handleType);
    if (context->Prepare(method) < 0) return false;
    context->SetObject(object);
    context->SetArgAddress(0, argument);
    if (context->Execute() != asEXECUTION_FINISHED) return false;
    // Handed over as raw bits: equals reads the low byte for a bool or the low 32 bits for an int,
    // and less reads the low 32 bits.
    result = context->GetReturnQWord();
    return true;
}

} // namespace

bool CScriptArray::equals(const void* a, const void* b, asIScriptContext* context, const CompareCache* cache) const {
    if (!m_elements.isObject()) {
        // Floating-point elements follow the language's ==, so a NaN matches nothing, itself
        // included.
        return ComparePrimitives(m_elements.subTypeId(), a, b, [](auto x, auto y) { return x == y; });
    }
    const bool handles = m_elements.isHandle();
    // Identical handles, two nulls among them, are equal without calling the script.
    if (handles && Load<void*>(a) == Load<void*>(b)) return true;
    if (!cache) return false;
    asITypeInfo* handleType = handles ? m_elements.subType() : nullptr;
    asQWORD result = 0;
    // opEquals is preferred. opCmp returning 0 serves when there is no single matching opEquals,
    // including when several made it ambiguous.
    if (cache->eqFunc) return CallCompare(context, cache->eqFunc, handleType, a, b, result) && (result & 0xFF) != 0;
    if (cache->cmpFunc) return CallCompare(context, cache->cmpFunc, handleType, a, b, result) && static_cast<int32_t>(result) == 0;
    return false;
}

bool CScriptArray::less(const void* a, const void* b, bool ascending, asIScriptContext* context, const CompareCache* cache) const {
    // Descending order swaps the operands instead of negating the result, so equal elements still
    // answer false and keep their relative order.
    if (!ascending) std::swap(a, b);
    if (!m_elements.isObject()) {
        return ComparePrimitives(m_elements.subTypeId(), a, b, [](auto x, auto y) { return x < y; });
    }
    const bool handles = m_elements.isHandle();
    if (handles) {
        // Null handles come first in ascending order and last in descending order. Two nulls also
        // answer true, which merely swaps identical slots.
        if (!Load<void*>(a)) return true;
        if (!Load<void*>(b)) return false;
    }
    // Only the low 32 bits carry opCmp's int, so the narrowing cast restores its sign: 0xFFFFFFFF
    // reads as -1, meaning less. A call that does not finish counts as not less.
    asQWORD result = 0;
    return cache && cache->cmpFunc &&
           CallCompare(context, cache->cmpFunc, handles ? m_elements.subType() : nullptr, a, b, result) &&
           static_cast<int32_t>(result) < 0;
}

bool CScriptArray::operator==(const CScriptArray& other) const {
    if (other.m_instanceType != m_instanceType || other.GetSize() != GetSize()) return false;
    const CompareCache* cache = compareCache();
    // Before the context, so that a refused change reaches the caller after its state returns.
    const ElementCallGuard calls(m_calls, ChangedInCall);
    const ElementCallGuard otherCalls(other.m_calls, ChangedInCall);
    std::optional<CompareContext> context;
    // Without a usable method no context is created; equals then accepts only identical handles,
    // so non-empty arrays of such values compare unequal.
    if (m_elements.isObject() && cache && (cache->eqFunc || cache->cmpFunc)) {
        context.emplace(m_elements.engine(), CompareContext::Source::New);
    }
    for (asUINT i = 0; i < GetSize(); ++i) {
        // Tested before each slot is read, because the previous comparison ran a script that may
        // have tried to change either array.
        if (calls.refused() || otherCalls.refused()) return false;
        if (!equals(m_elements.ref(slot(i)), other.m_elements.ref(other.slot(i)), context ? context->get() : nullptr, cache)) {
            return false;
        }
    }
    return true;
}

int CScriptArray::Find(const void* value) const { return Find(0, value); }

int CScriptArray::Find(asUINT startAt, const void* value) const {
    const CompareCache* cache = compareCache();
    const ElementCallGuard calls(m_calls, ChangedInCall);
    std::optional<CompareContext> context;
    // Primitives need neither methods nor a context. For objects, a missing method raises an
    // exception even if the array is empty.
    if (m_elements.isObject()) {
        if (!cache || (!cache->eqFunc && !cache->cmpFunc)) {
            SetTypeMessage(cache && cache->eqStatus == asMULTIPLE_FUNCTIONS
                               ? "Array: Type '%s' has multiple matching opEquals or opCmp methods"
                               : "Array: Type '%s' does not have a matching opEquals or opCmp method",
                           m_elements.subType());
            return -1;
        }
        context.emplace(m_elements.engine(), CompareContext::Source::New);
    }
    // A start position past the end simply finds nothing and returns -1, without an exception.
    for (asUINT i = startAt; i < GetSize() && !calls.refused(); ++i) {
        if (equals(m_elements.ref(slot(i)), value, context ? context->get() : nullptr, cache)) return static_cast<int>(i);
    }
    return -1;
}

int CScriptArray::FindByRef(const void* value) const { return FindByRef(0, value); }

int CScriptArray::FindByRef(asUINT startAt, const void* value) const {
    const bool handles = m_elements.isHandle();
    // Compares identity, not content: handles by the object they point to, other elements by
    // address. An equal value stored elsewhere is therefore not found, and no script is called.
    const void* wanted = handles ? Load<void*>(value) : value;
    for (asUINT i = startAt; i < GetSize(); ++i) {
        const void* element = handles ? Load<void*>(slot(i)) : m_elements.ref(slot(i));
        if (element == wanted) return static_cast<int>(i);
    }
    return -1;
}

// --- Sorting ----------------------------------------------------------------------------------

void CScriptArray::SortAsc() { Sort(0, GetSize(), true); }
void CScriptArray::SortAsc(asUINT startAt, asUINT count) { Sort(startAt, count, true); }
void CScriptArray::SortDesc() { Sort(0, GetSize(), false); }
void CScriptArray::SortDesc(asUINT startAt, asUINT count) { Sort(startAt, count, false); }

namespace {

// Stable insertion sort of slot bytes over [begin, end): the element from i moves down one swap
// at a time while before(it, the slot below). The block holds every element once whenever before
// runs a script. Ends early when stop() says so after a call.
template <class Before, class Stop>
void InsertionSort(unsigned char* data, size_t size, asUINT begin, asUINT end, Before before, Stop stop) {
    unsigned char swap[sizeof(uint64_t)]; // the widest slot: a pointer or an 8-byte primitive
    // Sorting 3 1 2, the 1 passes the 3 to give 1 3 2; then the 2 passes the 3, stops at the 1,
    // and the result is 1 2 3. Moving only on a true answer keeps equal elements in order.
    for (asUINT i = begin + 1; i < end; ++i) {
        for (asUINT j = i; j > begin; --j) {
            unsigned char* x = data + j * size;
            unsigned char* e = x - size;
            const bool moves = before(x, e);
            // Must follow every call and precede the swap, since data was taken once at the start
            // and is valid only while the block stays the same.
            if (stop()) return;
            if (!moves) break;
            std::memcpy(swap, x, size);
            std::memcpy(x, e, size);
            std::memcpy(e, swap, size);
        }
    }
}

} // namespace

// Scripts called by a sort (opCmp, the callback) may not change the array; if the block or the
// count moved anyway, the sort stops before touching it again.
class CScriptArray::SortGuard {
public:
    explicit SortGuard(const CScriptArray& array)
        : m_array(array), m_calls(array.m_calls, ChangedInCall), m_block(array.m_buffer), m_count(array.GetSize()) {}

    bool stop() {
        if (m_array.m_buffer != m_block || m_array.GetSize() != m_count) m_calls.markChanged();
        return m_calls.refused();
    }

private:
    const CScriptArray& m_array;
    ElementCallGuard m_calls;
    const Buffer* m_block;
    asUINT m_count;
};

void CScriptArray::Sort(asUINT startAt, asUINT count, bool ascending) {
    const CompareCache* cache = compareCache();
    // Checked ahead of the count, so a type without a usable opCmp is reported even for arrays of
    // fewer than two elements.
    if (m_elements.isObject() && (!cache || !cache->cmpFunc)) {
        SetTypeMessage(cache && cache->cmpStatus == asMULTIPLE_FUNCTIONS ? "Type '%s' has multiple matching opCmp methods"
                                                                         : "Type '%s' does not have a matching opCmp method",
                       m_elements.subType());
        return;
    }
    // Nothing to order, so such a range returns before the bounds check, whatever startAt is.
    if (count < 2) return;
    // The sum is taken in 64 bits; in 32 bits, startAt 1 with count 0xFFFFFFFF would wrap to 0 and
    // pass.
    if (startAt >= GetSize() || static_cast<uint64_t>(startAt) + count > GetSize()) {
        SetScriptException(OutOfBounds);
        return;
    }
    SortGuard guard(*this); // before the context: a refused change reaches the caller
    std::optional<CompareContext> context;
    if (m_elements.isObject()) context.emplace(m_elements.engine(), CompareContext::Source::Pool);
    asIScriptContext* calls = context ? context->get() : nullptr;
    InsertionSort(
        m_buffer->data(), m_elements.slotSize(), startAt, startAt + count,
        [&](const void* x, const void* e) {
            return less(m_elements.ref(const_cast<void*>(x)), m_elements.ref(const_cast<void*>(e)), ascending, calls, cache);
        },
        [&] { return guard.stop(); });
}

void CScriptArray::Sort(asIScriptFunction* lessFunction, asUINT startAt, asUINT count) {
    if (count < 2) return;
    // Unlike the opCmp sort, too large a count is cut to the array's end: with 10 elements,
    // startAt 4 and count 0xFFFFFFFF sort slots 4 to 9.
    const uint64_t end = std::min<uint64_t>(std::min<uint64_t>(uint64_t{startAt} + count, 0xFFFFFFFFu), GetSize());
    if (startAt >= GetSize()) {
        SetScriptException(OutOfBounds);
        return;
    }
    // A null callback leaves the order unchanged without an exception, though a start position out
    // of bounds has already been reported.
    if (!lessFunction) return;
    SortGuard guard(*this);
    CompareContext context(m_elements.engine(), CompareContext::Source::Pool);
    asIScriptContext* calls = context.get();
    if (!calls) return;
    // The callback takes const T&: the owned object, else the slot (a handle's or a value's address).
    InsertionSort(
        m_buffer->data(), m_elements.slotSize(), startAt, static_cast<asUINT>(end),
        [&](const void* x, const void* e) {
            // The context is prepared afresh for each comparison. A call that cannot be prepared
            // or does not finish counts as false, so the element stays where it is.
            if (calls->Prepare(lessFunction) < 0) return false;
            calls->SetArgAddress(0, m_elements.ref(const_cast<void*>(x)));
            calls->SetArgAddress(1, m_elements.ref(const_cast<void*>(e)));
            return calls->Execute() == asEXECUTION_FINISHED && calls->GetReturnByte() != 0;
        },
        [&] { return guard.stop(); });
}

} // namespace AngelScript
