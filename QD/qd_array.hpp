#pragma once
// QD_ARRAY<T>: the player's growable array. Up to 16 elements (N, when given) live inline without
// any heap allocation; a full array doubles (16, 32, 64, ...). Elements move by plain byte copies, so T
// is a pointer or a plain record; the array never owns what pointer elements point to.
// The heap storage comes from malloc: a large array grows in place or by remapping its pages
// (realloc), not by copying them, and default elements of a record that is all zero bytes come
// zeroed from the system (AddDefaults), so their pages cost nothing until they are used.
// Invariant: items points at the inline storage exactly while the capacity is N.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

template <class T, std::int32_t N = 16>
class QD_ARRAY {
    static_assert(N > 0);
    static_assert(std::is_trivially_copyable_v<T>, "QD_ARRAY holds pointers or plain records");
    static_assert(alignof(T) <= alignof(std::max_align_t), "malloc's alignment holds T");

public:
    static constexpr std::int32_t kInline = N;
    // The last doubling that fits a 32-bit capacity.
    static constexpr std::int32_t kMaxCapacity = std::int32_t{1} << 30;

    QD_ARRAY() noexcept = default;
    QD_ARRAY(const QD_ARRAY&) = delete;
    QD_ARRAY& operator=(const QD_ARRAY&) = delete;
    ~QD_ARRAY() { FreeHeap(); }

    // Appends one element, doubling the storage first when it is full.
    // Throws std::length_error past kMaxCapacity elements.
    void Add(const T& element) {
        if (m_count >= m_capacity) {
            if (m_capacity >= kMaxCapacity) {
                throw std::length_error("QD_ARRAY::Add(): more than 2^30 elements");
            }
            const T copy = element; // element may live in the storage being replaced
            Reserve(m_capacity * 2);
            m_items[m_count++] = copy;
            return;
        }
        m_items[m_count++] = element;
    }

    // Makes room for n elements; nothing when n does not exceed the capacity. Throws
    // std::bad_alloc when the system has no room.
    void Reserve(std::int32_t n) {
        if (n <= m_capacity) {
            return;
        }
        const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(n);
        if (IsInline()) {
            T* grown = static_cast<T*>(std::malloc(bytes));
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            std::memcpy(static_cast<void*>(grown), m_items, sizeof(T) * static_cast<std::size_t>(m_count));
            m_items = grown;
        } else {
            T* grown = static_cast<T*>(std::realloc(m_items, bytes));
            if (grown == nullptr) {
                throw std::bad_alloc(); // the old storage is still held
            }
            m_items = grown;
        }
        m_capacity = n;
    }

    // Appends n elements equal to T{}, which must be all zero bytes. Storage made for them comes
    // zeroed from the system: a page of them is touched first when an element on it is written or
    // read. Throws std::length_error past kMaxCapacity elements, std::bad_alloc when the system has
    // no room.
    void AddDefaults(std::int32_t n) {
        static_assert(std::bit_cast<std::array<unsigned char, sizeof(T)>>(T{}) == std::array<unsigned char, sizeof(T)>{},
                      "T{} is all zero bytes");
        if (n <= 0) {
            return;
        }
        if (n > kMaxCapacity - m_count) {
            throw std::length_error("QD_ARRAY::AddDefaults(): more than 2^30 elements");
        }
        const std::int32_t count = m_count + n;
        if (count <= m_capacity) {
            std::memset(static_cast<void*>(m_items + m_count), 0, sizeof(T) * static_cast<std::size_t>(n));
        } else {
            T* grown = static_cast<T*>(std::calloc(static_cast<std::size_t>(count), sizeof(T)));
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            std::memcpy(static_cast<void*>(grown), m_items, sizeof(T) * static_cast<std::size_t>(m_count));
            FreeHeap();
            m_items = grown;
            m_capacity = count;
        }
        m_count = count;
    }

    // Frees heap storage and returns to the empty inline state.
    void Clear() noexcept {
        FreeHeap();
        m_items = m_inline;
        m_capacity = kInline;
        m_count = 0;
    }

    // Empties the array and keeps its storage.
    void RemoveAll() noexcept { m_count = 0; }

    // Removes the elements that pred accepts; the others keep their order. Returns how many went.
    template <class Pred>
    std::int32_t RemoveIf(Pred pred) {
        std::int32_t kept = 0;
        for (std::int32_t i = 0; i < m_count; ++i) {
            if (!pred(m_items[i])) {
                m_items[kept++] = m_items[i];
            }
        }
        const std::int32_t removed = m_count - kept;
        m_count = kept;
        return removed;
    }

    std::int32_t Count() const noexcept { return m_count; }
    std::int32_t Capacity() const noexcept { return m_capacity; }
    bool IsInline() const noexcept { return m_items == m_inline; }
    T* Items() noexcept { return m_items; }
    const T* Items() const noexcept { return m_items; }

    T& operator[](std::int32_t i) noexcept { return m_items[i]; }
    const T& operator[](std::int32_t i) const noexcept { return m_items[i]; }
    T* begin() noexcept { return m_items; }
    T* end() noexcept { return m_items + m_count; }
    const T* begin() const noexcept { return m_items; }
    const T* end() const noexcept { return m_items + m_count; }

private:
    void FreeHeap() noexcept {
        if (m_items != m_inline) {
            std::free(m_items);
        }
    }

    std::int32_t m_count = 0;
    std::int32_t m_capacity = kInline;
    T* m_items = m_inline;
    T m_inline[kInline]{};
};
