/*
 * Holds a tree of nodes, each with a packed run of key/value records and a list of owned children,
 * and turns it into one flat image and back. Keys and child names are kept as hashes only; lookups
 * walk the records or children, or search a sorted index once a node is large enough. Parse checks
 * an image and then lets the nodes point into it, so the image must outlive them until a write
 * makes a node copy its records. Writes go through PrepareRecord, which makes room, removes an old
 * record and drops the index.
 */
#include "QD/qd_node.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "QD/qd_hash.hpp"

namespace {

// A record's tag keeps 31 bits of the key's hash above its payload flag, so lookups must mask the
// hash alike: 0x80000005 is stored as 5 << 1, and tag >> 1 gives 5 again.
constexpr std::uint32_t kHash31 = 0x7FFFFFFFu;
// Offsets, sizes and the image's total are signed 32-bit words, so no node or image may go past
// this.
constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

// "name:%08d", the name of an indexed child. Formatted on the stack while it fits (every name the
// data model looks up does): a list of 65,536 records looks up as many names.
class IndexedName {
public:
    IndexedName(std::string_view name, std::int32_t index) {
        char suffix[16];
        std::size_t length = 9;
        if (index >= 0 && index <= 99'999'999) {
            suffix[0] = ':';
            // Fills the digits from the right and pads with zeros: index 42 puts '2' at 8, '4' at
            // 7 and '0' at 6 down to 1, giving ":00000042".
            for (std::size_t k = 8; k > 0; --k, index /= 10) {
                suffix[k] = static_cast<char>('0' + index % 10);
            }
        } else {
            // Negative numbers and those of nine or more digits take this path; the longest,
            // ":-2147483648", has 12 characters and fits the 16.
            length = static_cast<std::size_t>(std::snprintf(suffix, sizeof suffix, ":%08d", index));
        }
        if (name.size() + length <= sizeof m_text) {
            std::memcpy(m_text, name.data(), name.size());
            std::memcpy(m_text + name.size(), suffix, length);
            m_name = std::string_view(m_text, name.size() + length);
        } else {
            m_long.assign(name).append(suffix, length);
            m_name = m_long;
        }
    }
    // m_name points into this object's own m_text or m_long, so a copy would view the buffer of
    // the original.
    IndexedName(const IndexedName&) = delete;
    IndexedName& operator=(const IndexedName&) = delete;

    // The view is valid only while this object lives; a temporary passed straight to CreateChild
    // or FindChild lasts until that call returns.
    operator std::string_view() const noexcept { return m_name; }

private:
    char m_text[64];
    std::string m_long;
    std::string_view m_name;
};

[[noreturn]] __attribute__((format(printf, 1, 2))) void ParseFailure(const char* format, ...) {
    char text[256];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw QD_NODE_ERROR(std::string("QD_NODE::Parse(): ") + text);
}

// The precision of "%.*s" is an int, and the views need not end in a null, so each is printed by
// its length, capped at the largest int.
int Columns(std::string_view text) {
    return static_cast<int>(std::min<std::size_t>(text.size(), std::numeric_limits<int>::max()));
}

// The record walk must land exactly on used, with every payload inside it.
void ValidateRecords(const std::uint8_t* data, std::int32_t used, std::size_t nodeOffset) {
    // Lookups later walk these records without bounds checks, so an image's records must pass here
    // first. The position is 64-bit so that adding a large payload cannot overflow it.
    std::int64_t position = 0;
    while (position < used) {
        if (used - position < 8) {
            ParseFailure("record at node offset %zu runs past the node's %d data bytes",
                         nodeOffset + static_cast<std::size_t>(position), used);
        }
        QD_NODE_RECORD record;
        std::memcpy(&record, data + position, sizeof record);
        const std::int64_t footprint = record.Footprint();
        if (footprint > used - position) {
            ParseFailure("payload of %u bytes at node offset %zu runs past the node's %d data bytes",
                         record.Size(), nodeOffset + static_cast<std::size_t>(position), used);
        }
        position += footprint;
    }
}

} // namespace

QD_NODE::QD_NODE()
    : m_capacity(kInitialCapacity), m_owned(new std::uint8_t[kInitialCapacity]()), m_fallback(&Empty()) {
    m_data = m_owned.get();
}

// Children start without a buffer: a parsed one borrows the image, and a created one allocates at
// its first write.
QD_NODE::QD_NODE(NoBuffer) noexcept : m_fallback(&Empty()) {}

// The shared empty node is its own fallback. Calling Empty() here would enter the static's
// initialisation again while it is still running.
QD_NODE::QD_NODE(SharedTag) noexcept : m_fallback(this) {}

QD_NODE::~QD_NODE() { DeleteChildren(); }

// Ends a lookup that finds no child. Having neither records nor children, it answers further
// lookups with nothing or with itself, so calls can be chained without null checks.
const QD_NODE& QD_NODE::Empty() noexcept {
    static const QD_NODE s_empty{SharedTag{}};
    return s_empty;
}

void QD_NODE::DeleteChildren() noexcept {
    for (QD_NODE* child : m_children) {
        delete child;
    }
    m_children.Clear();
}

// Leaves the node without a buffer. Only m_owned is freed; a borrowed m_data is just forgotten, as
// the image belongs to the caller. The trace and the fallback stay.
void QD_NODE::Reset() noexcept {
    DeleteChildren();
    m_index.reset();
    m_owned.reset();
    m_data = nullptr;
    m_id = 0;
    m_used = 0;
    m_capacity = 0;
}

// ---- records ---------------------------------------------------------------------------------

thread_local std::uint64_t QD_NODE::s_lookupSteps = 0;

// Walks from record to record by footprint and returns the first match, or -1. It relies on the
// records filling m_used exactly, which ValidateRecords and PrepareRecord keep true.
std::int32_t QD_NODE::FindOffset(std::uint32_t hash31) const noexcept {
    std::int64_t position = 0;
    while (position < m_used) {
        ++s_lookupSteps;
        const auto* record = reinterpret_cast<const QD_NODE_RECORD*>(m_data + position);
        if ((record->tag >> 1) == hash31) {
            return static_cast<std::int32_t>(position);
        }
        position += record->Footprint();
    }
    return -1;
}

namespace {

// Orders index entries, counting each comparison as a lookup step.
struct CountedLess {
    std::uint64_t& steps;
    bool operator()(std::uint64_t a, std::uint64_t b) const noexcept {
        ++steps;
        return a < b;
    }
};

// The low word of the first entry whose high word is key, or -1.
std::int32_t FirstOf(const std::vector<std::uint64_t>& entries, std::uint32_t key, std::uint64_t& steps) noexcept {
    // Entries hold the key in the high word and a position in the low one, so this is the smallest
    // value the key can have. With entries (5,0) and (5,24), key 5 finds 0: the earliest match, as
    // in a plain walk.
    const std::uint64_t from = std::uint64_t{key} << 32;
    const auto found = std::lower_bound(entries.begin(), entries.end(), from, CountedLess{steps});
    if (found == entries.end() || (*found >> 32) != key) {
        return -1;
    }
    return static_cast<std::int32_t>(*found & 0xFFFFFFFFu);
}

// One list of a node's index, filled on first use: fill pushes the entries, then they are sorted.
// Without memory for it the index is dropped: lookups still work without one, only slower.
template <class Index, class Fill>
const Index* FillIndex(std::unique_ptr<Index>& index, std::vector<std::uint64_t> Index::*list, std::uint64_t& steps,
                       Fill fill) noexcept {
    // The callers are noexcept, so running out of memory has to end here. The reset drops both
    // lists, and a later lookup may try to build them again.
    try {
        if (index == nullptr) {
            index = std::make_unique<Index>();
        }
        // Never empty once filled: only a node of records or children is indexed.
        std::vector<std::uint64_t>& entries = (*index).*list;
        if (entries.empty()) {
            fill(entries);
            std::sort(entries.begin(), entries.end(), CountedLess{steps});
        }
        return index.get();
    } catch (const std::bad_alloc&) {
        index.reset();
        return nullptr;
    }
}

} // namespace

const QD_NODE::Index* QD_NODE::RecordIndex() const noexcept {
    return FillIndex(m_index, &Index::records, s_lookupSteps, [this](std::vector<std::uint64_t>& records) {
        for (std::int64_t position = 0; position < m_used;) {
            ++s_lookupSteps;
            const auto* record = reinterpret_cast<const QD_NODE_RECORD*>(m_data + position);
            // The offset in the low word makes records of equal hash sort in buffer order.
            records.push_back((std::uint64_t{record->tag >> 1} << 32) | static_cast<std::uint64_t>(position));
            position += record->Footprint();
        }
    });
}

const QD_NODE::Index* QD_NODE::ChildIndex() const noexcept {
    return FillIndex(m_index, &Index::children, s_lookupSteps, [this](std::vector<std::uint64_t>& children) {
        children.reserve(static_cast<std::size_t>(m_children.Count()));
        for (std::int32_t i = 0; i < m_children.Count(); ++i) {
            ++s_lookupSteps;
            // Children compare by the full 32-bit id, unlike records, whose tag gives up one bit
            // to the payload flag.
            children.push_back((std::uint64_t{m_children[i]->m_id} << 32) | static_cast<std::uint32_t>(i));
        }
    });
}

std::int32_t QD_NODE::LookUpOffset(std::uint32_t hash31) const noexcept {
    // Small nodes are walked directly. A null index, whether from size or from lack of memory,
    // leads to the same walk.
    const Index* index = m_used >= kIndexRecordBytes ? RecordIndex() : nullptr;
    return index != nullptr ? FirstOf(index->records, hash31, s_lookupSteps) : FindOffset(hash31);
}

const QD_NODE_RECORD* QD_NODE::Find(std::string_view key) const noexcept {
    const std::int32_t offset = LookUpOffset(QD_NameHash(key) & kHash31);
    return offset < 0 ? nullptr : reinterpret_cast<const QD_NODE_RECORD*>(m_data + offset);
}

void QD_NODE::Reserve(std::int32_t n) {
    // Room for the 8-byte record head and n payload bytes. The test below is strict: with 100
    // bytes used and n = 20 the need is 128, so a capacity of 128 still grows, to 256. If doubling
    // is not enough, twice the need is taken.
    const std::int64_t need = std::int64_t{m_used} + 8 + n;
    if (need < m_capacity) {
        return;
    }
    std::int64_t capacity = std::int64_t{m_capacity} * 2;
    if (need > capacity) {
        capacity = need * 2;
    }
    if (capacity > kMaxBytes) {
        throw std::length_error("QD_NODE::Reserve(): a node's records are limited to 2 GiB");
    }
    std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[static_cast<std::size_t>(capacity)]());
    if (m_used > 0) {
        std::memcpy(grown.get(), m_data, static_cast<std::size_t>(m_used));
    }
    // A borrowed buffer is simply let go: the parsed image belongs to the caller.
    m_owned = std::move(grown);
    m_data = m_owned.get();
    m_capacity = static_cast<std::int32_t>(capacity);
}

void QD_NODE::EraseRecord(std::int32_t offset) noexcept {
    // The index holds offsets, and those after the erased record are about to shift.
    m_index.reset();
    const auto* record = reinterpret_cast<const QD_NODE_RECORD*>(m_data + offset);
    const auto size = static_cast<std::int32_t>(record->Footprint());
    // Closes the gap; the ranges may overlap, hence memmove. Erasing 16 bytes at offset 8 of 40
    // moves the last 16 bytes from 24 to 8, sets m_used to 24 and clears bytes 24 to 39.
    std::memmove(m_data + offset, m_data + offset + size, static_cast<std::size_t>(m_used - offset - size));
    m_used -= size;
    std::memset(m_data + m_used, 0, static_cast<std::size_t>(size));
}

// Returns the key's record, ready for the caller to fill in value and payload. A scalar over a
// scalar keeps its place; otherwise an old record is erased and a new one appended, so a rewritten
// payload moves to the end. The pointer holds only until the next write, which may move the
// buffer.
QD_NODE_RECORD* QD_NODE::PrepareRecord(std::string_view key, std::int64_t payload, bool hasPayload) {
    const std::int64_t padded = QD_NODE_RECORD::PaddedSize(static_cast<std::uint64_t>(payload));
    // Checked in 64 bits, before the narrowing below, with 8 bytes left for the record head.
    if (padded > kMaxBytes - 8) {
        throw std::length_error("QD_NODE: a record's payload is limited to 2 GiB");
    }
    // Must come before the erase: Reserve replaces a borrowed buffer with an owned copy, so the
    // steps below never write into the caller's image.
    Reserve(static_cast<std::int32_t>(padded));
    const std::uint32_t hash = QD_NameHash(key);
    // A plain walk, as an index built here would be thrown away by the append below.
    const std::int32_t existing = FindOffset(hash & kHash31);
    if (existing >= 0) {
        auto* record = reinterpret_cast<QD_NODE_RECORD*>(m_data + existing);
        if (!hasPayload && !record->HasPayload()) {
            // Offset and tag are unchanged, so the index stays valid; the old value word is kept
            // too.
            return record;
        }
        // Overwriting in place would break the record walk when a payload's size changes.
        EraseRecord(existing);
    }
    m_index.reset();
    auto* record = reinterpret_cast<QD_NODE_RECORD*>(m_data + m_used);
    // The shift drops the hash's top bit, which is why lookups mask it; bit 0 tells whether
    // payload bytes follow.
    record->tag = (hash << 1) | (hasPayload ? 1u : 0u);
    record->value = 0;
    // Clears the padding as well, so no stale bytes reach the image, and gives WriteString its
    // closing null.
    std::memset(m_data + m_used + 8, 0, static_cast<std::size_t>(padded));
    m_used += static_cast<std::int32_t>(8 + padded);
    return record;
}

void QD_NODE::WriteInt(std::string_view key, std::int32_t value) {
    QD_NODE_RECORD* record = PrepareRecord(key, 0, false);
    record->value = value;
    Log(" WRITE INTEGER %16.*s:%d\n", Columns(key), key.data(), value);
}

void QD_NODE::WriteFloat(std::string_view key, float value) {
    QD_NODE_RECORD* record = PrepareRecord(key, 0, false);
    // Stores the float's bits in the value word. The record does not say that it is a float, so
    // the reader has to ask for the right type.
    record->value = std::bit_cast<std::int32_t>(value);
    Log(" WRITE FLOAT   %16.*s:%f\n", Columns(key), key.data(), static_cast<double>(value));
}

void QD_NODE::WriteBool(std::string_view key, bool value) {
    QD_NODE_RECORD* record = PrepareRecord(key, 0, false);
    // Only byte 4 carries a bool; the others stay as they were (0 in a fresh record).
    reinterpret_cast<std::uint8_t*>(record)[4] = value ? 1 : 0;
    Log(" WRITE BOOL    %16.*s:%d\n", Columns(key), key.data(), value ? 1 : 0);
}

void QD_NODE::WriteString(std::string_view key, std::string_view text) {
    // The stored size counts the closing null: "abc" is written as 4 and an empty text as 1.
    const std::int64_t size = static_cast<std::int64_t>(text.size()) + 1;
    QD_NODE_RECORD* record = PrepareRecord(key, size, true);
    record->value = static_cast<std::int32_t>(size);
    // An empty view may have a null data pointer, which memcpy must not be given even for 0 bytes.
    if (!text.empty()) {
        std::memcpy(record + 1, text.data(), text.size());
    }
    Log(" WRITE STRING  %16.*s:'%.*s'\n", Columns(key), key.data(), Columns(text), text.data());
}

void QD_NODE::WriteArray(std::string_view key, const void* bytes, std::int32_t count) {
    // A null pointer is accepted only with a count of 0, which writes a record with an empty
    // payload.
    if (count < 0 || (count > 0 && bytes == nullptr)) {
        throw std::invalid_argument("QD_NODE::WriteArray(): count must be >= 0 with bytes to copy");
    }
    QD_NODE_RECORD* record = PrepareRecord(key, count, true);
    record->value = count;
    if (count > 0) {
        std::memcpy(record + 1, bytes, static_cast<std::size_t>(count));
    }
    Log(" WRITE ARRAY   %16.*s:%d\n", Columns(key), key.data(), count);
}

// ---- children --------------------------------------------------------------------------------

QD_NODE* QD_NODE::CreateChild(std::string_view name) {
    auto child = std::make_unique<QD_NODE>(NoBuffer{});
    child->m_id = QD_NameHash(name);
    child->m_trace = m_trace;
    // The unique_ptr keeps the child until the list has taken it, so a throwing Add leaks nothing.
    // Names are not checked for repeats; FindChild returns the first of equal ids.
    m_children.Add(child.get());
    // A filled child list in the index would lack the new child.
    m_index.reset();
    Log("CREATE CHILD [%.*s]\n", Columns(name), name.data());
    return child.release();
}

QD_NODE* QD_NODE::CreateIndexedChild(std::string_view name, std::int32_t index) {
    return CreateChild(IndexedName(name, index));
}

// Does not return null: a name that is not found yields the fallback node. Only the name's hash is
// compared.
const QD_NODE* QD_NODE::FindChild(std::string_view name) const noexcept {
    const std::uint32_t id = QD_NameHash(name);
    if (const Index* index = m_children.Count() >= kIndexChildren ? ChildIndex() : nullptr) {
        const std::int32_t position = FirstOf(index->children, id, s_lookupSteps);
        return position < 0 ? m_fallback : m_children[position];
    }
    for (const QD_NODE* child : m_children) {
        ++s_lookupSteps;
        if (child->m_id == id) {
            return child;
        }
    }
    return m_fallback;
}

const QD_NODE* QD_NODE::FindIndexedChild(std::string_view name, std::int32_t index) const {
    return FindChild(IndexedName(name, index));
}

// ---- image -----------------------------------------------------------------------------------

std::int32_t QD_NODE::GetSize() const {
    // Summed in 64 bits and checked after each child, so the total cannot overflow before the
    // limit is noticed.
    std::int64_t size = std::int64_t{sizeof(QD_NODE_HEADER)} + m_used;
    for (const QD_NODE* child : m_children) {
        size += child->GetSize();
        if (size > kMaxBytes) {
            break;
        }
    }
    if (size > kMaxBytes) {
        throw std::length_error("QD_NODE::GetSize(): the tree's image exceeds 2 GiB");
    }
    return static_cast<std::int32_t>(size);
}

// The destination must have room for GetSize() bytes. Returns the position just past the image.
std::uint8_t* QD_NODE::Serialize(std::uint8_t* destination) const {
    GetSize(); // refuses a tree whose size words would overflow before anything is written
    return SerializeAt(destination);
}

std::uint8_t* QD_NODE::SerializeAt(std::uint8_t* destination) const {
    // Leaves the header's place open; it is filled in last, after the records and then the
    // children in list order.
    std::uint8_t* position = destination + sizeof(QD_NODE_HEADER);
    if (m_used > 0) {
        std::memcpy(position, m_data, static_cast<std::size_t>(m_used));
        position += m_used;
    }
    for (const QD_NODE* child : m_children) {
        position = child->SerializeAt(position);
    }
    // The total is known once the children are written, so each subtree is walked once.
    const QD_NODE_HEADER header{m_id, static_cast<std::int32_t>(position - destination), m_children.Count(), m_used};
    std::memcpy(destination, &header, sizeof header);
    return position;
}

// Replaces the whole content of the node and returns the bytes the root takes, which may be fewer
// than length. The image must stay in place and unchanged while any node still borrows from it.
std::int32_t QD_NODE::Parse(const void* image, std::size_t length, std::int32_t maxNodes) {
    Reset();
    if (image == nullptr) {
        ParseFailure("no image");
    }
    // Records are read in place through pointers, not copied out, so the image itself has to be
    // aligned.
    if (reinterpret_cast<std::uintptr_t>(image) % alignof(QD_NODE_RECORD) != 0) {
        ParseFailure("the image is not 4-byte aligned");
    }
    if (maxNodes < 1) {
        ParseFailure("no node may be made");
    }
    // One counter is shared by the whole tree. With maxNodes 3, a root with two children leaves 0,
    // and any grandchild is refused.
    NodeLimit nodes{maxNodes, maxNodes - 1}; // the root is made
    try {
        return ParseAt(static_cast<const std::uint8_t*>(image), length, 0, nodes);
    } catch (...) {
        // A failure can come with part of the tree built and pointing into the image, so
        // everything is dropped before the error goes on.
        Reset();
        throw;
    }
}

std::int32_t QD_NODE::ParseAt(const std::uint8_t* image, std::size_t available, std::int32_t depth,
                             NodeLimit& nodes) {
    // Offsets in messages are from the node's own start; that is enough to tell which check failed.
    if (available < sizeof(QD_NODE_HEADER)) {
        ParseFailure("%zu bytes left, too few for a node header", available);
    }
    QD_NODE_HEADER header;
    std::memcpy(&header, image, sizeof header);
    // Each check relies on the one before: the total must fit the bytes left, the records must fit
    // the total, and the children must fit what remains after the records.
    if (header.total < static_cast<std::int32_t>(sizeof header) || static_cast<std::size_t>(header.total) > available) {
        ParseFailure("node total of %d bytes does not fit the %zu bytes left", header.total, available);
    }
    const std::int32_t body = header.total - static_cast<std::int32_t>(sizeof header);
    if (header.dataBytes < 0 || header.dataBytes > body) {
        ParseFailure("data bytes word %d is larger than the node's image", header.dataBytes);
    }
    // Each child needs at least a header, which bounds the count before any is allocated.
    if (header.children < 0 || header.children > (body - header.dataBytes) / static_cast<std::int32_t>(sizeof header)) {
        ParseFailure("%d children do not fit the node's image", header.children);
    }
    // The root has depth 0. ParseAt calls itself for each level, so this also bounds the stack.
    if (header.children > 0 && depth >= kMaxDepth) {
        ParseFailure("nodes nested deeper than %d levels", kMaxDepth);
    }
    // Checked before any child is made, so a refused image costs no more nodes than it may.
    if (header.children > nodes.left) {
        ParseFailure("the image holds more nodes than the %d a tree may have", nodes.most);
    }
    // Taken for all children at once, before the first is parsed, so their own descendants draw on
    // what is left.
    nodes.left -= header.children;
    ValidateRecords(image + sizeof header, header.dataBytes, sizeof header);

    m_id = header.id;
    m_data = const_cast<std::uint8_t*>(image + sizeof header); // borrowed: the first write copies it
    m_used = header.dataBytes;
    // Equal to m_used, so Reserve finds no room even for an empty record and the first write has
    // to copy.
    m_capacity = header.dataBytes;

    std::int32_t position = static_cast<std::int32_t>(sizeof header) + header.dataBytes;
    for (std::int32_t i = 0; i < header.children; ++i) {
        auto child = std::make_unique<QD_NODE>(NoBuffer{});
        child->m_trace = m_trace;
        QD_NODE* raw = child.get();
        // Listed before it is parsed, so that the Reset after a failure frees it together with its
        // siblings.
        m_children.Add(raw);
        child.release();
        // The image stores only the hash of a name, so there is none to print.
        Log("CREATE CHILD []\n");
        // The child may use only the bytes left in this node, not the rest of the image.
        position += raw->ParseAt(image + position, static_cast<std::size_t>(header.total - position), depth + 1,
                                 nodes);
    }
    // Leftover bytes mean that the total and the children disagree, so the image is refused.
    if (position != header.total) {
        ParseFailure("children end at %d bytes but the node's total is %d", position, header.total);
    }
    return header.total;
}

// ---- trace -----------------------------------------------------------------------------------

void QD_NODE::Log(const char* format, ...) const {
    if (m_trace == nullptr) {
        return;
    }
    char line[1024];
    std::va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0) {
        // vsnprintf returns the full length even when it cuts the text: a line of 3000 characters
        // is written as its first 1023, without the newline.
        std::fwrite(line, 1, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1), m_trace);
    }
}
