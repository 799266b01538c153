/*
 * Works out shortcut states from the states of single keys. A group asks its keys first and its
 * combinations after them, stopping at the first that answers true.
 */
#include "framework/core/api/key_group.hpp"

#include <algorithm>

namespace hvn {

bool KeyCombination::down() const { return modifier.pressed() && key.down(); }

bool KeyCombination::pressed() const {
    // A key held 200 ms under a modifier held 500 ms counts; held 500 ms against 200 ms it does
    // not. Equal times count.
    return modifier.pressed() && key.pressed() && key.pressedDuration() <= modifier.pressedDuration();
}

bool KeyCombination::up() const { return modifier.pressed() && key.up(); }

void KeyGroup::add(const Key& key) {
    const auto byValue = [](const Key& a, const Key& b) { return a.asUint32() < b.asUint32(); };
    const auto at = std::lower_bound(keys.begin(), keys.end(), key, byValue);
    // lower_bound gives the first key not below the new one, so only that key can be a duplicate.
    // Inserting there keeps the order the next search needs.
    if (at == keys.end() || *at != key) keys.insert(at, key);
}

namespace {

template <class Query>
bool AnyAnswers(const KeyGroup& group, Query query) {
    return std::any_of(group.keys.begin(), group.keys.end(), query) ||
           std::any_of(group.combinations.begin(), group.combinations.end(), query);
}

} // namespace

bool KeyGroup::down() const {
    return AnyAnswers(*this, [](const auto& k) { return k.down(); });
}

bool KeyGroup::pressed() const {
    return AnyAnswers(*this, [](const auto& k) { return k.pressed(); });
}

bool KeyGroup::up() const {
    return AnyAnswers(*this, [](const auto& k) { return k.up(); });
}

} // namespace hvn
