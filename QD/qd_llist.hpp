#pragma once
// QD_LLIST<T>: the player's doubly linked list kept in ascending order of an int32 key. Equal keys
// keep their insertion order. The head and tail are sentinel nodes inside the list (keys INT32_MIN
// and INT32_MAX); every value node is its own heap block. Runtime objects keep the children they
// draw with in one, keyed by the child's draw priority.
//
// Not copyable or movable: the sentinels' addresses are linked into the nodes.
// Application thread only.
#include <cstdint>
#include <limits>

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

    // Inserts before the first node whose key is greater than key; returns the nodes it looked at.
    std::int64_t Insert(const T& value, std::int32_t key) {
        std::int64_t visits = 0;
        NODE* at = m_head.next;
        while (at != &m_tail && (++visits, at->key <= key)) {
            at = at->next;
        }
        NODE* node = new NODE{at, at->prev, value, key};
        at->prev->next = node;
        at->prev = node;
        ++m_count;
        return visits;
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
    void Relink() noexcept {
        m_head.key = std::numeric_limits<std::int32_t>::min();
        m_tail.key = std::numeric_limits<std::int32_t>::max();
        m_head.prev = nullptr;
        m_head.next = &m_tail;
        m_tail.prev = &m_head;
        m_tail.next = nullptr;
        m_count = 0;
    }

    NODE m_head;
    NODE m_tail;
    std::int32_t m_count = 0;
};
