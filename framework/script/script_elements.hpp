#pragma once
// The element slots that the script containers Array<T> and Grid<T> share: what a slot holds,
// how new slots start, how a value is assigned to one and how slots are released.
// A slot holds a primitive value, a handle (object pointer, one reference each, null allowed),
// or a pointer to an object of a value or reference subtype that the container owns.
#include <angelscript.h>

#include <cstdint>

namespace hvn::detail {

class ScriptElements {
public:
    explicit ScriptElements(AngelScript::asITypeInfo* instanceType);

    AngelScript::asIScriptEngine* engine() const { return m_engine; }
    AngelScript::asITypeInfo* subType() const { return m_subType; }
    int subTypeId() const { return m_subTypeId; }
    // Bytes of one slot: a pointer for every object subtype, else the primitive's size.
    uint32_t slotSize() const { return m_slotSize; }
    bool isObject() const { return (m_subTypeId & AngelScript::asTYPEID_MASK_OBJECT) != 0; }
    bool isHandle() const { return (m_subTypeId & AngelScript::asTYPEID_OBJHANDLE) != 0; }
    // Object subtype held by value or reference, not by handle: the slot owns the object.
    bool ownsObjects() const { return isObject() && !isHandle(); }
    // Most slots one block may hold: the block's 8-byte header and its size stay below 4 GiB.
    uint32_t maxCount() const { return (0xFFFFFFFFu - 11u) / m_slotSize; }

    // What the script's T& refers to: the owned object itself, else the slot.
    void* ref(void* slot) const;
    // New slots: zero bits, null handles, or default objects (null from the first that fails).
    void construct(void* slots, uint32_t count) const;
    void destroy(void* slots, uint32_t count) const;
    // value is what the script's const T& refers to.
    void assign(void* slot, const void* value) const;
    // Fills raw slots from an initialisation list's elements; handles and reference objects are
    // taken over (zeroed in the list). Returns the bytes of list read.
    uint32_t takeFromList(void* slots, void* list, uint32_t count) const;

private:
    AngelScript::asIScriptEngine* m_engine;
    AngelScript::asITypeInfo* m_subType;
    int m_subTypeId;
    uint32_t m_slotSize;
};

// Guards a container while it calls scripts for its elements (constructors, opAssign, opCmp,
// opEquals, destructors, a sort's callback) and holds pointers into its storage. A change the
// called script asks for meanwhile is refused (see refuse), and when the outermost guard ends,
// the container's own caller stops with `message`.
class ElementCallGuard {
public:
    struct State {
        int depth = 0;
        bool refused = false;
    };

    ElementCallGuard(State& state, const char* message) : m_state(state), m_message(message) {
        if (m_state.depth++ == 0) m_state.refused = false;
    }
    ~ElementCallGuard();
    ElementCallGuard(const ElementCallGuard&) = delete;
    ElementCallGuard& operator=(const ElementCallGuard&) = delete;

    // A called script asked for a change (which was refused).
    bool refused() const { return m_state.refused; }
    // The storage changed by a way no refusal covers: reported as a refused change.
    void markChanged() { m_state.refused = true; }

    // At the start of every operation that changes the storage: true, with `message` set on the
    // calling script, while a guard is up.
    static bool refuse(State& state, const char* message);

private:
    State& m_state;
    const char* m_message;
};

// The template callback of both containers: refuses void and object subtypes that cannot be
// made by default (an error in `section`), and says whether the instance needs the collector.
bool ContainerTemplateCallback(AngelScript::asITypeInfo* instanceType, bool& dontGarbageCollect, const char* section);


} // namespace hvn::detail
