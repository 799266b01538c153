#pragma once
// QD_LLIST<T>: the player's doubly linked list kept in ascending order of an int32 key. Equal keys
// keep their insertion order. The head and tail are sentinel nodes inside the list (keys INT32_MIN
// and INT32_MAX); every value node is its own heap block. Runtime objects keep the children they
// draw with in one, keyed by the child's draw priority.
//
// Beside the links the list keeps an index from each key it holds below the last node's to the last
// node of that key, so an insert goes straight after the last node of an equal or lower key: at the
// tail at once when the key is not below the last node's (the usual order), else after a search of
// the distinct keys. A list of one key (most are) has an empty index.
// The order is the one a walk from the head would give.
//
// A list may take its nodes from a SPARE shared by many lists (the game's children lists do): an
// emptied list hands its nodes and index entries back to the spare in one move, and an insert takes
// one from there before it allocates, so a step that rebuilds every list allocates nothing. The
// spare keeps at most the nodes it was told to (the owner charges them); past that they are freed.
//
// Not copyable or movable: the sentinels' addresses are linked into the nodes.
// Application thread only.
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <vector>

template <class T>
class QD_LLIST {
public:
    struct NODE {
        NODE* next = nullptr;
        NODE* prev = nullptr;
        T value{};
        std::int32_t key = 0;
    };

private:
    struct CountingLess;
    using INDEX = std::map<std::int32_t, NODE*, CountingLess>;

public:
    // Nodes and index entries that emptied lists gave back, for any list using this spare.
    class SPARE {
    public:
        // About what one kept node and its index entry hold: the node, the entry's tree node, both
        // blocks' allocator headers and the entry's handle here.
        static constexpr std::int64_t kBytesPerKept =
            std::int64_t{sizeof(NODE)} + 4 * std::int64_t{sizeof(void*)} + 2 * 16 + std::int64_t{sizeof(typename INDEX::node_type)};

        // Keeps at most `keep` nodes and as many index entries.
        explicit SPARE(std::int32_t keep) : m_keep(keep) { m_entries.reserve(static_cast<std::size_t>(keep)); }
        SPARE(const SPARE&) = delete;
        SPARE& operator=(const SPARE&) = delete;
        ~SPARE() {
            while (m_nodes != nullptr) {
                NODE* next = m_nodes->next;
                delete m_nodes;
                m_nodes = next;
            }
        }
        std::int32_t KeptNodes() const noexcept { return m_kept; }
        std::int32_t Keep() const noexcept { return m_keep; }

    private:
        friend class QD_LLIST;
        NODE* m_nodes = nullptr; // a chain through next
        std::int32_t m_kept = 0;
        std::int32_t m_keep = 0;
        std::vector<typename INDEX::node_type> m_entries;
    };

    QD_LLIST() noexcept { Relink(); }
    QD_LLIST(const QD_LLIST&) = delete;
    QD_LLIST& operator=(const QD_LLIST&) = delete;
    virtual ~QD_LLIST() { FreeAll(); }

    // Takes nodes from `spare` (null: the heap) from now on; the spare must outlive the list.
    void UseSpare(SPARE* spare) noexcept {
        FreeAll();
        m_spare = spare;
    }

    // Inserts after every node whose key is not greater than key; returns what it looked at: the
    // last node, and the keys of the index its search compared.
    std::int64_t Insert(const T& value, std::int32_t key) {
        m_compares = 0;
        NODE* const last = m_tail.prev;
        const bool atTail = last == &m_head || last->key <= key;
        // The first key of the index above key, and the greatest not above it.
        const auto above = atTail ? m_last.end() : m_last.upper_bound(key);
        const auto below = atTail || above == m_last.begin() ? m_last.end() : std::prev(above);
        NODE* const after = atTail ? last : below == m_last.end() ? &m_head : below->second;
        // Index first, links last: a failed allocation leaves the list as it was.
        std::unique_ptr<NODE> owned = TakeNode(value, key);
        if (atTail) {
            // A greater key than the last node's: that key goes below the tail into the index.
            if (last != &m_head && last->key < key) {
                Index(m_last.end(), last->key, last);
            }
        } else if (below != m_last.end() && below->first == key) {
            below->second = owned.get();
        } else {
            Index(above, key, owned.get());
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

    // Frees every node in one pass, or hands them to the spare in one move, and relinks head and
    // tail (the object update's way).
    void FreeAll() noexcept {
        if (m_spare != nullptr && m_count > 0 && m_count <= m_spare->m_keep - m_spare->m_kept) {
            m_tail.prev->next = m_spare->m_nodes;
            m_spare->m_nodes = m_head.next;
            m_spare->m_kept += m_count;
        } else {
            for (NODE* node = m_head.next; node != nullptr && node != &m_tail;) {
                NODE* next = node->next;
                delete node;
                node = next;
            }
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

    std::unique_ptr<NODE> TakeNode(const T& value, std::int32_t key) {
        if (m_spare == nullptr || m_spare->m_nodes == nullptr) {
            return std::make_unique<NODE>(NODE{nullptr, nullptr, value, key});
        }
        std::unique_ptr<NODE> owned(m_spare->m_nodes);
        m_spare->m_nodes = owned->next;
        --m_spare->m_kept;
        // The chain's nodes are cold by the next insert; fetch the next one meanwhile.
        if (m_spare->m_nodes != nullptr) {
            __builtin_prefetch(m_spare->m_nodes, 1);
        }
        *owned = NODE{nullptr, nullptr, value, key};
        return owned;
    }

    void Index(typename INDEX::const_iterator hint, std::int32_t key, NODE* node) {
        if (m_spare == nullptr || m_spare->m_entries.empty()) {
            m_last.emplace_hint(hint, key, node);
            return;
        }
        typename INDEX::node_type entry = std::move(m_spare->m_entries.back());
        m_spare->m_entries.pop_back();
        entry.key() = key;
        entry.mapped() = node;
        m_last.insert(hint, std::move(entry));
    }

    void Relink() noexcept {
        m_head.key = std::numeric_limits<std::int32_t>::min();
        m_tail.key = std::numeric_limits<std::int32_t>::max();
        m_head.prev = nullptr;
        m_head.next = &m_tail;
        m_tail.prev = &m_head;
        m_tail.next = nullptr;
        KeepEntries();
        m_last.clear();
        m_count = 0;
    }

    // The index's entries to the spare, as many as it keeps (no allocation: its room is kept too).
    void KeepEntries() noexcept {
        if (m_spare == nullptr) {
            return;
        }
        while (!m_last.empty() && m_spare->m_entries.size() < m_spare->m_entries.capacity()) {
            m_spare->m_entries.push_back(m_last.extract(m_last.begin()));
        }
    }

    NODE m_head;
    NODE m_tail;
    std::int32_t m_count = 0;
    std::int64_t m_compares = 0;
    INDEX m_last{CountingLess{&m_compares}}; // key below the last node's -> its last node
    SPARE* m_spare = nullptr;
};
