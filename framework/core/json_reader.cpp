#include "framework/core/json_reader.hpp"

#include <rapidjson/document.h>

#include <algorithm>

#include "framework/core/rapidjson_stack.hpp"
#include "framework/core/text_reader.hpp"

namespace hvn {

namespace {

using Encoding = rapidjson::UTF32<char32_t>;
using Document = rapidjson::GenericDocument<Encoding, rapidjson::MemoryPoolAllocator<>, rapidjson::CrtAllocator>;
using Value = Document::ValueType;
using Member = rapidjson::GenericMember<Encoding, rapidjson::MemoryPoolAllocator<>>;

// Iterative parsing keeps deeply nested input from exhausting the call stack; full precision
// reads every double back as written (the fast path is off by a unit in the last place at times).
constexpr unsigned FullPrecision = rapidjson::kParseFullPrecisionFlag;
constexpr unsigned ParseFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag |
                                rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag;
constexpr size_t ParseStackCapacity = 1024;

// True when the text may hold a zero written with an exponent ("0e-44", "0.00E+30"): the
// full-precision path normalises the zero significand with a count of leading zeros, which is
// undefined for zero. Such texts are read with the fast path (zero is exact there). Strings and
// comments may give a false alarm, which costs only the last-place precision.
bool HasZeroWithExponent(const String& text) noexcept {
    const auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != U'e' && text[i] != U'E') continue;
        bool digits = false, nonzero = false;
        for (size_t j = i; j > 0 && (digit(text[j - 1]) || text[j - 1] == U'.'); --j) {
            if (text[j - 1] == U'.') continue;
            digits = true;
            nonzero = nonzero || text[j - 1] != U'0';
        }
        if (digits && !nonzero) return true;
    }
    return false;
}

using Stack = detail::RapidJSONStack;
using Reader = rapidjson::GenericReader<Encoding, Encoding, rapidjson::CrtAllocator>;

} // namespace

// Both parse stacks get their memory before parsing (detail::PreparedStack). The tags live
// beside detail::Grant so that its friend definitions match their declarations.
namespace detail {
namespace {
struct DocumentStack {
    using type = Stack Document::*;
    friend type Granted(DocumentStack);
};
struct ReaderStack {
    using type = Stack Reader::*;
    friend type Granted(ReaderStack);
};
template struct Grant<DocumentStack, &Document::stack_>;
template struct Grant<ReaderStack, &Reader::stack_>;
} // namespace
} // namespace detail

namespace {

Stack& Prepared(Stack& stack) { return detail::PreparedStack(stack, ParseStackCapacity); }

const Value* AsValue(const void* p) noexcept { return static_cast<const Value*>(p); }
const Member* AsMember(const void* p) noexcept { return static_cast<const Member*>(p); }

} // namespace

namespace detail {
struct JSONDocumentDetail {
    rapidjson::CrtAllocator stackAllocator;
    Document document{nullptr, ParseStackCapacity, &stackAllocator};
};
} // namespace detail

// --- JSONValue ---

JSONValueType JSONValue::getType() const noexcept {
    const Value* v = AsValue(m_value);
    if (!v) return JSONValueType::Empty;
    switch (v->GetType()) {
    case rapidjson::kNullType: return JSONValueType::Null;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return JSONValueType::Bool;
    case rapidjson::kObjectType: return JSONValueType::Object;
    case rapidjson::kArrayType: return JSONValueType::Array;
    case rapidjson::kStringType: return JSONValueType::String;
    case rapidjson::kNumberType: return JSONValueType::Number;
    }
    return JSONValueType::Empty;
}

String JSONValue::getString() const {
    const Value* v = AsValue(m_value);
    if (!v || !v->IsString()) return {};
    return String(v->GetString(), v->GetStringLength());
}

Optional<double> JSONValue::getDouble() const noexcept {
    const Value* v = AsValue(m_value);
    if (!v || !v->IsNumber()) return none;
    return v->GetDouble();
}

Optional<int32> JSONValue::getInt32() const noexcept {
    const Value* v = AsValue(m_value);
    if (!v || !v->IsInt()) return none;
    return v->GetInt();
}

Optional<uint32> JSONValue::getUint32() const noexcept {
    const Value* v = AsValue(m_value);
    if (!v || !v->IsUint()) return none;
    return v->GetUint();
}

JSONValue JSONValue::operator[](const String& path) const {
    const Value* current = AsValue(m_value);
    if (!current) return {};
    for (const String& name : path.split(U'.')) {
        if (!current->IsObject()) return {};
        const auto found = std::find_if(current->MemberBegin(), current->MemberEnd(), [&name](const Member& m) {
            return m.name.GetStringLength() == name.size() &&
                   std::equal(name.begin(), name.end(), m.name.GetString());
        });
        if (found == current->MemberEnd()) return {};
        current = &found->value;
    }
    return JSONValue(current);
}

JSONRange<JSONArrayIterator> JSONValue::arrayView() const {
    const Value* v = AsValue(m_value);
    if (!v || !v->IsArray() || v->Empty()) return {};
    return {JSONArrayIterator(v->Begin()), JSONArrayIterator(v->End())};
}

JSONRange<JSONMemberIterator> JSONValue::objectView() const {
    const Value* v = AsValue(m_value);
    if (!v || !v->IsObject() || v->ObjectEmpty()) return {};
    return {JSONMemberIterator(&*v->MemberBegin()), JSONMemberIterator(&*v->MemberBegin() + v->MemberCount())};
}

// --- Iterators: elements and members lie one after the other in the document ---

JSONArrayIterator& JSONArrayIterator::operator++() noexcept {
    m_element = AsValue(m_element) + 1;
    return *this;
}

JSONArrayIterator JSONArrayIterator::operator++(int) noexcept {
    JSONArrayIterator before = *this;
    ++*this;
    return before;
}

JSONMemberIterator& JSONMemberIterator::operator++() noexcept {
    m_member = AsMember(m_member) + 1;
    return *this;
}

JSONMemberIterator JSONMemberIterator::operator++(int) noexcept {
    JSONMemberIterator before = *this;
    ++*this;
    return before;
}

JSONMember JSONMemberIterator::operator*() const {
    const Member* m = AsMember(m_member);
    return {String(m->name.GetString(), m->name.GetStringLength()), JSONValue(&m->value)};
}

// --- JSONReader ---

JSONReader::JSONReader() : m_document(std::make_shared<detail::JSONDocumentDetail>()) {}

JSONReader::JSONReader(FilePathView path) : JSONReader() {
    TextReader reader(path);
    parse(reader.readAll());
}

bool JSONReader::parse(const String& text) {
    close();
    // The parser stops at a 0 unit, which would hide whatever follows it.
    if (text.includes(U'\0')) return false;
    Document& document = m_document->document;
    Stack& values = Prepared(document.*Granted(detail::DocumentStack{}));
    Reader reader(&m_document->stackAllocator, ParseStackCapacity);
    Prepared(reader.*Granted(detail::ReaderStack{}));
    rapidjson::GenericStringStream<Encoding> stream(text.c_str());
    // What Document::Parse does, with the prepared stacks: the one value left is the root.
    const rapidjson::ParseResult result = HasZeroWithExponent(text)
                                              ? reader.Parse<ParseFlags>(stream, document)
                                              : reader.Parse<ParseFlags | FullPrecision>(stream, document);
    if (!result) {
        values.Clear();
        return false;
    }
    static_cast<Value&>(document) = *values.template Pop<Value>(1);
    values.Clear();
    m_root = JSONValue(static_cast<const Value*>(&document));
    return true;
}

void JSONReader::close() {
    m_root = JSONValue();
    m_document = std::make_shared<detail::JSONDocumentDetail>();
}

} // namespace hvn
