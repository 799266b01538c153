#pragma once
// QD_NODE: one node of the player's keyed binary data tree, the format of the project data and
// of every save, replay and demo file. A node holds a flat buffer of keyed records and a list of
// child nodes; keys and names are stored only as their QD_NameHash.
//
// Serialised image of a node (little-endian): QD_NODE_HEADER, the record bytes exactly as in
// memory, then each child's image in list order.
//
// Application thread only. Pointers returned by Find stay valid until the node is written to.
//
// A node of many records or children indexes them by hash on its first lookup, so that reading
// every key of a list costs n log n rather than n x n; any write drops the index. The first
// match still wins, as in a walk from the start.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "QD/qd_array.hpp"

static_assert(std::endian::native == std::endian::little, "the data tree is stored little-endian");

// One record of a node's buffer: tag, value, then (payload records only) the payload padded
// with zeros to a multiple of 8 bytes.
struct QD_NODE_RECORD {
    std::uint32_t tag; // (QD_NameHash(key) << 1) | 1 when a payload follows; hash bit 31 is lost
    std::int32_t value; // int32, float bits, bool in its low byte, or the payload's byte count

    bool HasPayload() const noexcept { return (tag & 1u) != 0; }
    std::int32_t Int() const noexcept { return value; }
    float Float() const noexcept { return std::bit_cast<float>(value); }
    bool Bool() const noexcept { return (static_cast<std::uint32_t>(value) & 0xFFu) != 0; }

    // Payload byte count (text length + 1 for a string); 0 without a payload.
    std::uint32_t Size() const noexcept { return HasPayload() ? static_cast<std::uint32_t>(value) : 0; }
    // The payload bytes, or null for a record without one.
    const std::uint8_t* Payload() const noexcept {
        return HasPayload() ? reinterpret_cast<const std::uint8_t*>(this) + sizeof(QD_NODE_RECORD) : nullptr;
    }
    // The NUL-terminated text of a string record, or null when the record has no payload or its
    // payload holds no NUL (a damaged file, or a byte array read as a string).
    const char* String() const noexcept {
        const std::uint8_t* payload = Payload();
        if (payload == nullptr || std::memchr(payload, 0, Size()) == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<const char*>(payload);
    }
    // Bytes the record occupies in the buffer: 8 plus the padded payload.
    std::int64_t Footprint() const noexcept { return 8 + PaddedSize(Size()); }

    static constexpr std::int64_t PaddedSize(std::uint64_t n) noexcept {
        return static_cast<std::int64_t>((n + 7) & ~std::uint64_t{7});
    }
};
static_assert(sizeof(QD_NODE_RECORD) == 8);

// The 16-byte header that opens every node's serialised image.
struct QD_NODE_HEADER {
    std::uint32_t id;        // QD_NameHash of the node's name
    std::int32_t total;      // 16 + data bytes + the totals of all children
    std::int32_t children;   // number of children
    std::int32_t dataBytes;  // the node's used record bytes
};
static_assert(sizeof(QD_NODE_HEADER) == 16);

// A damaged image handed to QD_NODE::Parse.
class QD_NODE_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class QD_NODE {
public:
    static constexpr std::int32_t kInitialCapacity = 8192;
    // Deepest nesting Parse accepts; the player's own trees are a handful of levels deep.
    static constexpr std::int32_t kMaxDepth = 256;
    // Most nodes one Parse makes, the root included. A parsed node costs about 224 bytes (the
    // node, its allocation and its slot in the parent's list) for the 16 bytes of its header, so
    // an image of empty nodes would make a tree 14 times its size: this bounds a project's tree
    // near 120 MB. Real projects hold a few nodes per asset and per list record.
    static constexpr std::int32_t kMaxNodes = std::int32_t{1} << 19;

    struct NoBuffer {};

    // A root: id 0, an owned zeroed buffer of 8192 bytes, no records, no children.
    QD_NODE();
    // A node without a buffer (capacity 0), as made to receive Parse; its first write allocates.
    explicit QD_NODE(NoBuffer) noexcept;
    QD_NODE(const QD_NODE&) = delete;
    QD_NODE& operator=(const QD_NODE&) = delete;
    // Deletes the children; frees the buffer only when the node owns it.
    ~QD_NODE();

    // The shared empty node returned by child lookups that find nothing; every lookup in it
    // finds nothing again.
    static const QD_NODE& Empty() noexcept;

    // Nodes with at least this many record bytes or children are indexed on their first lookup.
    static constexpr std::int32_t kIndexRecordBytes = 512;
    static constexpr std::int32_t kIndexChildren = 32;

    // The first record whose tag matches the low 31 bits of the key's hash, or null.
    const QD_NODE_RECORD* Find(std::string_view key) const noexcept;

    // Writers. An integer, float or bool overwrites an existing plain record of the key in
    // place; a string or array, or a write that changes a key's kind, replaces the old record
    // (removed, the new one appended). All throw std::length_error past 2 GiB of records.
    void WriteInt(std::string_view key, std::int32_t value);
    void WriteFloat(std::string_view key, float value);
    void WriteBool(std::string_view key, bool value);
    void WriteString(std::string_view key, std::string_view text);
    void WriteArray(std::string_view key, const void* bytes, std::int32_t count);

    // Appends a new owned child named name (id = the full 32-bit hash); it inherits the trace.
    // Its buffer comes with its first record: a save's thousand small rows must not each zero
    // the root's 8 KB.
    QD_NODE* CreateChild(std::string_view name);
    // CreateChild of name + ":%08d" of index ("FORM", 3 -> "FORM:00000003").
    QD_NODE* CreateIndexedChild(std::string_view name, std::int32_t index);
    // The first child whose id equals the full hash of name, else the shared empty node.
    const QD_NODE* FindChild(std::string_view name) const noexcept;
    const QD_NODE* FindIndexedChild(std::string_view name, std::int32_t index) const;

    // Bytes of the node's serialised image: 16 + used + GetSize of every child.
    // Throws std::length_error when the image would not fit its 32-bit size word.
    std::int32_t GetSize() const;
    // Writes the image (GetSize() bytes) at destination; returns the address just past it.
    std::uint8_t* Serialize(std::uint8_t* destination) const;
    // Rebuilds this node and its subtree from an image of length bytes, replacing what the node
    // held. The records are borrowed, not copied: the caller keeps the image alive while it
    // reads the tree. The image must be 4-byte aligned. Returns the root's total-bytes word.
    // A damaged image, or one of more than maxNodes nodes, throws QD_NODE_ERROR and leaves the
    // node empty.
    std::int32_t Parse(const void* image, std::size_t length, std::int32_t maxNodes = kMaxNodes);

    // Makes room for one record plus n payload bytes. Below capacity nothing happens; else the
    // capacity doubles (twice the need when that is larger) into a new owned buffer.
    void Reserve(std::int32_t n);

    // printf-style trace line to the trace file, cut to 1023 bytes; nothing without one.
    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void SetTrace(std::FILE* trace) noexcept { m_trace = trace; }
    std::FILE* Trace() const noexcept { return m_trace; }

    std::uint32_t Id() const noexcept { return m_id; }
    std::int32_t Used() const noexcept { return m_used; }
    std::int32_t Capacity() const noexcept { return m_capacity; }
    bool Owns() const noexcept { return m_owned != nullptr; }
    const std::uint8_t* Data() const noexcept { return m_data; }
    const QD_ARRAY<QD_NODE*>& Children() const noexcept { return m_children; }

    // Records and children stepped over, and index comparisons made, by lookups on this thread
    // since it started: the work lookups cost, counted.
    static std::uint64_t LookupSteps() noexcept { return s_lookupSteps; }

private:
    struct SharedTag {};
    explicit QD_NODE(SharedTag) noexcept;

    // Keys (hash or id in the high word) with the record offset or child position in the low
    // word, sorted: the first entry of a key is its first match.
    struct Index {
        std::vector<std::uint64_t> records;
        std::vector<std::uint64_t> children;
    };

    // The first record of the hash by a walk from the start, -1 when there is none.
    std::int32_t FindOffset(std::uint32_t hash31) const noexcept;
    // The same through the index when the node is large enough.
    std::int32_t LookUpOffset(std::uint32_t hash31) const noexcept;
    // The node's index with its record list built, or null when there is no memory for it.
    const Index* RecordIndex() const noexcept;
    const Index* ChildIndex() const noexcept;
    QD_NODE_RECORD* PrepareRecord(std::string_view key, std::int64_t payload, bool hasPayload);
    void EraseRecord(std::int32_t offset) noexcept;
    void DeleteChildren() noexcept;
    void Reset() noexcept;
    std::uint8_t* SerializeAt(std::uint8_t* destination) const;
    // The nodes one Parse may make, and those it may still make.
    struct NodeLimit {
        std::int32_t most;
        std::int32_t left;
    };
    std::int32_t ParseAt(const std::uint8_t* image, std::size_t available, std::int32_t depth, NodeLimit& nodes);

    std::uint32_t m_id = 0;
    std::int32_t m_used = 0;
    std::int32_t m_capacity = 0;
    std::unique_ptr<std::uint8_t[]> m_owned; // set when the node owns its buffer
    std::uint8_t* m_data = nullptr;          // m_owned, or borrowed from a parsed image (never written)
    QD_ARRAY<QD_NODE*> m_children;           // owned
    const QD_NODE* m_fallback = nullptr;
    std::FILE* m_trace = nullptr;
    mutable std::unique_ptr<Index> m_index; // made by a lookup, dropped by a write

    static thread_local std::uint64_t s_lookupSteps;
};
