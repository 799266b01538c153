#pragma once
// QD_LLIST<T>: the player's doubly linked list kept in ascending order of an int32 key. Equal keys
// keep their insertion order. The head and tail are sentinel nodes inside the list (keys INT32_MIN
// and INT32_MAX); every value node is its own heap block. Runtime objects keep the children they
// draw with in one, keyed by the child's draw priority.
//
// Beside the links the list keeps an index from each key it holds to the last node of that key, so
// an insert goes straight after the last node of an equal or lower key: at the tail at once when
// the key is not below the last node's (the usual order), else after a search of the distinct keys.
// The order is the one a walk from the head would give.
//
// Not copyable or movable: the sentinels' addresses are linked into the nodes.
// Application thread only.
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <memory>

template <class T>
class QD_LLIST {
public:
    struct NODE {
        NODE* next = nullptr;
        NODE* prev = nullptr;
        T value{};
        std::int32_t key = 0;
    };

    QD_LLIST() noexcept { Relink(); }
    QD_LLIST(const QD_LLIST&) = delete;
    QD_LLIST& operator=(const QD_LLIST&) = delete;
    virtual ~QD_LLIST() { FreeAll(); }

    // Inserts after every node whose key is not greater than key; returns what it looked at: the
    // last node, and the keys of the index its search compared.
    std::int64_t Insert(const T& value, std::int32_t key) {
        m_compares = 0;
        NODE* const last = m_tail.prev;
        // The first key of the index above key.
        const auto above = last == &m_head || last->key <= key ? m_last.end() : m_last.upper_bound(key);
        const auto below = above == m_last.begin() ? m_last.end() : std::prev(above);
        NODE* const after = below == m_last.end() ? &m_head : below->second;
        // Index first, links last: a failed allocation leaves the list as it was.
        auto owned = std::make_unique<NODE>(NODE{nullptr, nullptr, value, key});
        if (below != m_last.end() && below->first == key) {
            below->second = owned.get();
        } else {
            m_last.emplace_hint(above, key, owned.get());
        }
        NODE* const node = owned.release();
        node->prev = after;
        node->next = after->next;
        after->next->prev = node;
        after->next = node;
        ++m_count;
        return (last == &m_head ? 0 : 1) + m_compares;
    }

    // Takes the first node's value and removes every node holding it, until the list is empty.
    void Clear() {
        while (m_head.next != &m_tail) {
            const T value = m_head.next->value;
            for (NODE* node = m_head.next; node != &m_tail;) {
                NODE* next = node->next;
                if (node->value == value) {
                    node->prev->next = next;
                    next->prev = node->prev;
                    delete node;
                }
                node = next;
            }
        }
        m_last.clear();
        m_count = 0;
    }

    // Frees every node in one pass and relinks head and tail (the object update's way).
    void FreeAll() noexcept {
        for (NODE* node = m_head.next; node != nullptr && node != &m_tail;) {
            NODE* next = node->next;
            delete node;
            node = next;
        }
        Relink();
    }

    std::int32_t Count() const noexcept { return m_count; }
    bool Empty() const noexcept { return m_head.next == &m_tail; }
    // Walk: for (auto* n = list.First(); n != list.End(); n = n->next).
    NODE* First() noexcept { return m_head.next; }
    const NODE* First() const noexcept { return m_head.next; }
    const NODE* End() const noexcept { return &m_tail; }
    std::int32_t HeadKey() const noexcept { return m_head.key; }
    std::int32_t TailKey() const noexcept { return m_tail.key; }

private:
    // Key order that counts its comparisons into the list.
    struct CountingLess {
        std::int64_t* compares;
        bool operator()(std::int32_t a, std::int32_t b) const noexcept {
            ++*compares;
            return a < b;
        }
    };

    void Relink() noexcept {
        m_head.key = std::numeric_limits<std::int32_t>::min();
        m_tail.key = std::numeric_limits<std::int32_t>::max();
        m_head.prev = nullptr;
        m_head.next = &m_tail;
        m_tail.prev = &m_head;
        m_tail.next = nullptr;
        m_last.clear();
        m_count = 0;
    }

    NODE m_head;
    NODE m_tail;
    std::int32_t m_count = 0;
    std::int64_t m_compares = 0;
    std::map<std::int32_t, NODE*, CountingLess> m_last{CountingLess{&m_compares}}; // key -> its last node
};
