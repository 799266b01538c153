/*
 * Creates, assigns, releases and list-fills container slots, choosing for each subtype between raw
 * bytes, counted handles and owned objects. Slots are first filled by construct or takeFromList,
 * then changed through assign, and given up through destroy. The guard's depth count and refused
 * flag live in the container's state, so nested calls share them. The template callback decides
 * beforehand which subtypes a container may be made with.
 */
#include "framework/script/script_elements.hpp"

#include <cstring>

#include "framework/script/script_exception.hpp"

using namespace AngelScript;

namespace hvn::detail {

ScriptElements::ScriptElements(asITypeInfo* instanceType)
    : m_engine(instanceType->GetEngine()),
      m_subType(instanceType->GetSubType()),
      m_subTypeId(instanceType->GetSubTypeId()),
      m_slotSize(0) {
    m_slotSize = isObject() ? sizeof(void*) : static_cast<uint32_t>(m_engine->GetSizeOfPrimitiveType(m_subTypeId));
    if (m_slotSize == 0) m_slotSize = 1; // void is refused by the template callback; never divide by 0
}

// An owned object is reached through one dereference, while a handle's T& is the slot itself, so a
// script can reseat the handle.
void* ScriptElements::ref(void* slot) const {
    return ownsObjects() ? *static_cast<void**>(slot) : slot;
}

void ScriptElements::construct(void* slots, uint32_t count) const {
    // Handles take this path too, and zero bytes make them null.
    if (!ownsObjects()) {
        std::memset(slots, 0, static_cast<size_t>(count) * m_slotSize);
        return;
    }
    void** objects = static_cast<void**>(slots);
    for (uint32_t i = 0; i < count; ++i) {
        objects[i] = m_engine->CreateScriptObject(m_subType);
        // If the third of five objects fails, slots 2 to 4 become null, so destroy and assign can
        // pass over them.
        if (!objects[i]) {
            // Out of memory or a constructor that raised: the rest stays empty.
            std::memset(objects + i, 0, static_cast<size_t>(count - i) * sizeof(void*));
            return;
        }
    }
}

// The slots keep their old pointers afterwards, so they must be dropped or refilled before
// anything reads them again.
void ScriptElements::destroy(void* slots, uint32_t count) const {
    if (!isObject()) return;
    void** objects = static_cast<void**>(slots);
    for (uint32_t i = 0; i < count; ++i) {
        if (objects[i]) m_engine->ReleaseScriptObject(objects[i], m_subType);
    }
}

void ScriptElements::assign(void* slot, const void* value) const {
    if (isHandle()) {
        void** handle = static_cast<void**>(slot);
        void* old = *handle;
        *handle = *static_cast<void* const*>(value);
        // The new object gains its reference before the old one loses its own. Assigning a handle
        // to itself would otherwise free an object held only by this slot.
        if (*handle) m_engine->AddRefScriptObject(*handle, m_subType);
        if (old) m_engine->ReleaseScriptObject(old, m_subType);
    } else if (isObject()) {
        void* object = *static_cast<void**>(slot);
        // A slot left null by a failed construct is skipped, and the value is dropped.
        if (object) m_engine->AssignScriptObject(object, const_cast<void*>(value), m_subType);
    } else {
        std::memcpy(slot, value, m_slotSize);
    }
}

// Expects slots that hold nothing yet, since their previous contents are overwritten without being
// released.
uint32_t ScriptElements::takeFromList(void* slots, void* list, uint32_t count) const {
    if (!isObject()) {
        const uint32_t bytes = count * m_slotSize;
        std::memcpy(slots, list, bytes);
        return bytes;
    }
    if (isHandle() || (m_subType->GetFlags() & asOBJ_REF)) {
        // The list's references pass to the container.
        const uint32_t bytes = count * static_cast<uint32_t>(sizeof(void*));
        std::memcpy(slots, list, bytes);
        // The references were moved without being counted again, so the list must forget them or
        // its own clean-up would release them a second time.
        std::memset(list, 0, bytes);
        return bytes;
    }
    // Value types lie in the list at their registered size.
    construct(slots, count);
    const uint32_t valueSize = static_cast<uint32_t>(m_subType->GetSize());
    unsigned char* element = static_cast<unsigned char*>(list);
    void** objects = static_cast<void**>(slots);
    // The read position advances even past a slot whose object could not be made, which keeps
    // later elements aligned. Three values of 12 bytes are read at offsets 0, 12 and 24, and 36 is
    // returned.
    for (uint32_t i = 0; i < count; ++i, element += valueSize) {
        if (objects[i]) m_engine->AssignScriptObject(objects[i], element, m_subType);
    }
    return count * valueSize;
}

ElementCallGuard::~ElementCallGuard() {
    // Set here, after the calls' nested states were popped, so that the container's caller sees it.
    if (--m_state.depth == 0 && m_state.refused) SetScriptException(m_message);
}

// With no guard up it changes nothing and lets the operation go ahead. Otherwise the exception
// stops the script that asked, and the flag makes the outermost guard raise one for the
// container's caller as well.
bool ElementCallGuard::refuse(State& state, const char* message) {
    if (state.depth == 0) return false;
    state.refused = true;
    SetScriptException(message);
    return true;
}

namespace {

// Parameters with default values still count, so a constructor that has only such parameters does
// not qualify.
bool HasDefaultConstructor(asITypeInfo* type) {
    for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
        asEBehaviours behaviour{};
        asIScriptFunction* function = type->GetBehaviourByIndex(i, &behaviour);
        if (behaviour == asBEHAVE_CONSTRUCT && function->GetParamCount() == 0) return true;
    }
    return false;
}

bool HasDefaultFactory(asITypeInfo* type) {
    for (asUINT i = 0; i < type->GetFactoryCount(); ++i) {
        if (type->GetFactoryByIndex(i)->GetParamCount() == 0) return true;
    }
    return false;
}

} // namespace

bool ContainerTemplateCallback(asITypeInfo* instanceType, bool& dontGarbageCollect, const char* section) {
    const int typeId = instanceType->GetSubTypeId();
    if (typeId == asTYPEID_VOID) return false;
    asIScriptEngine* engine = instanceType->GetEngine();

    // Handles are tested first because their type ids carry object bits too. They start as null,
    // so no default constructor or factory is needed.
    if (typeId & asTYPEID_OBJHANDLE) {
        // A handle can close a cycle unless its type can never refer back (final: NOINHERIT).
        const asDWORD flags = engine->GetTypeInfoById(typeId)->GetFlags();
        if (!(flags & asOBJ_GC) && (!(flags & asOBJ_SCRIPT_OBJECT) || (flags & asOBJ_NOINHERIT))) {
            dontGarbageCollect = true;
        }
        return true;
    }
    if (typeId & asTYPEID_MASK_OBJECT) {
        asITypeInfo* subType = instanceType->GetSubType();
        const asDWORD flags = subType->GetFlags();
        // Plain-data value types skip the constructor check and are accepted without one.
        if ((flags & asOBJ_VALUE) && !(flags & asOBJ_POD)) {
            if (!HasDefaultConstructor(subType)) {
                engine->WriteMessage(section, 0, 0, asMSGTYPE_ERROR, "The subtype has no default constructor");
                return false;
            }
        } else if (flags & asOBJ_REF) {
            // When the engine disallows value assignment for reference types, they are refused as
            // elements even if they have a default factory.
            const bool searched = !engine->GetEngineProperty(asEP_DISALLOW_VALUE_ASSIGN_FOR_REF_TYPE);
            if (!searched || !HasDefaultFactory(subType)) {
                engine->WriteMessage(section, 0, 0, asMSGTYPE_ERROR, "The subtype has no default factory");
                return false;
            }
        }
        if (!(flags & asOBJ_GC)) dontGarbageCollect = true;
        return true;
    }
    // Primitives hold no references, so they can never be part of a cycle.
    dontGarbageCollect = true;
    return true;
}

} // namespace hvn::detail
