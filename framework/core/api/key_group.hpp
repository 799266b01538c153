#pragma once
// Key combinations (a held modifier plus an acting key) and groups of keys, for UI shortcuts.
#include "framework/core/api/key.hpp"
#include "framework/core/base/array.hpp"

namespace hvn {

struct KeyCombination {
    Key modifier;
    Key key;

    // The modifier is held and the key went down in this frame.
    bool down() const;
    // Both held, the key no longer than the modifier (pressing the modifier after the key does
    // not count).
    bool pressed() const;
    // The modifier is held and the key was released in this frame.
    bool up() const;
};

struct KeyGroup {
    Array<Key> keys;
    Array<KeyCombination> combinations;

    // Adds a key; the keys stay sorted by packed value, without duplicates.
    void add(const Key& key);
    void add(const KeyCombination& combination) { combinations.push_back(combination); }

    // Any key, else any combination; false when empty.
    bool down() const;
    bool pressed() const;
    bool up() const;
};

} // namespace hvn
