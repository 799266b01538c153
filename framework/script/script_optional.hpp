#pragma once
// ScriptOptional: the native object of the script type "Optional<T>", a value of the subtype
// that may be absent, kept in a storage block of zero or one element.
#include <angelscript.h>

#include "framework/script/script_elements.hpp"

namespace hvn {

class ScriptOptional {
public:
    explicit ScriptOptional(AngelScript::asITypeInfo* instanceType);
    ScriptOptional(AngelScript::asITypeInfo* instanceType, const void* value);
    ~ScriptOptional();
    ScriptOptional(const ScriptOptional&) = delete;
    ScriptOptional& operator=(const ScriptOptional&) = delete;

    ScriptOptional& assign(const ScriptOptional& other);
    ScriptOptional& set(const void* value);
    ScriptOptional& reset();
    bool has_value() const;
    bool isNone() const { return !has_value(); }
    // The held value as the script sees it; null with "Optional: Bad Optional access".
    void* value();
    const void* value_or(const void* fallback) const;

private:
    struct Storage;

    // A block of count 0 or 1 (the element default-made); none on failure ("Optional: Out of memory").
    Storage* newStorage(unsigned count) const;
    void freeStorage(Storage* storage) const;
    // Copies into the held element; "Optional: Bad Optional access" when there is none.
    void copyIn(const void* value);
    // Replaces the block with one of `count` elements, keeping a held value; false on failure.
    bool resize(unsigned count);

    AngelScript::asITypeInfo* m_instanceType;
    Storage* m_storage = nullptr;
    detail::ScriptElements m_elements;
    // Up while the value's constructor, opAssign or destructor runs: the storage stays meanwhile.
    mutable detail::ElementCallGuard::State m_calls;
};

} // namespace hvn
