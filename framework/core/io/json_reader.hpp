#pragma once
// hvn::JSONReader: a JSON file (or embedded file) parsed whole into memory, read through light
// JSONValue handles and dotted paths ("Property.baseSize"). Comments, trailing commas and
// NaN/Inf/Infinity numbers are accepted. Values and iterators are valid only while the reader
// that owns the document exists and has not been closed.
#include <memory>
#include <utility>

#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"

namespace hvn {

enum class JSONValueType : int32 {
    Empty = 0, // no value
    Null = 1,
    Object = 2,
    Array = 3,
    String = 4,
    Number = 5,
    Bool = 6,
};

class JSONArrayIterator;
class JSONMemberIterator;

// A [begin, end) pair that range-for can walk.
template <class Iterator>
struct JSONRange : std::pair<Iterator, Iterator> {
    using std::pair<Iterator, Iterator>::pair;
    Iterator begin() const { return this->first; }
    Iterator end() const { return this->second; }
};

class JSONValue {
public:
    JSONValue() noexcept = default;

    JSONValueType getType() const noexcept;
    bool isNull() const noexcept { return getType() == JSONValueType::Null; }
    bool isEmpty() const noexcept { return m_value == nullptr; }

    // Type mismatches give an empty String or none.
    String getString() const;
    Optional<double> getDouble() const noexcept;
    // Only numbers written as integers that fit; 3.0 gives none.
    Optional<int32> getInt32() const noexcept;
    Optional<uint32> getUint32() const noexcept;

    // The value at a dotted path of member names; empty when a step finds no member (or the
    // current value is not an object). An empty path gives this value.
    JSONValue operator[](const String& path) const;

    // Empty ranges for values of another kind.
    JSONRange<JSONArrayIterator> arrayView() const;
    JSONRange<JSONMemberIterator> objectView() const;

private:
    friend class JSONReader;
    friend class JSONArrayIterator;
    friend class JSONMemberIterator;
    explicit JSONValue(const void* value) noexcept : m_value(value) {}

    const void* m_value = nullptr; // a value inside the reader's document
};

struct JSONMember {
    String name;
    JSONValue value;
};

class JSONArrayIterator {
public:
    JSONArrayIterator() noexcept = default;
    JSONArrayIterator& operator++() noexcept;
    JSONArrayIterator operator++(int) noexcept;
    JSONValue operator*() const noexcept { return JSONValue(m_element); }
    bool operator==(const JSONArrayIterator& other) const noexcept { return m_element == other.m_element; }

private:
    friend class JSONValue;
    explicit JSONArrayIterator(const void* element) noexcept : m_element(element) {}
    const void* m_element = nullptr;
};

class JSONMemberIterator {
public:
    JSONMemberIterator() noexcept = default;
    JSONMemberIterator& operator++() noexcept;
    JSONMemberIterator operator++(int) noexcept;
    JSONMember operator*() const;
    bool operator==(const JSONMemberIterator& other) const noexcept { return m_member == other.m_member; }

private:
    friend class JSONValue;
    explicit JSONMemberIterator(const void* member) noexcept : m_member(member) {}
    const void* m_member = nullptr;
};

namespace detail {
struct JSONDocumentDetail;
}

class JSONReader {
public:
    JSONReader();
    // Reads (TextReader, encoding detected) and parses at once; failures leave it not open.
    explicit JSONReader(FilePathView path);

    // Parses UTF-32 text; false when it is not one JSON value (nothing is logged).
    bool parse(const String& text);
    bool isOpen() const noexcept { return !m_root.isEmpty(); }
    JSONValue root() const noexcept { return m_root; }
    // Frees the document: earlier handles must not be used afterwards.
    void close();

private:
    JSONValue m_root;
    std::shared_ptr<detail::JSONDocumentDetail> m_document; // shared by copies
};

} // namespace hvn
