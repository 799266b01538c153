#include "framework/core/io/json_reader.hpp"

#include <rapidjson/document.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>

#include "framework/core/io/rapidjson_stack.hpp"
#include "framework/core/io/text_reader.hpp"

namespace hvn {

namespace {

using Encoding = rapidjson::UTF32<char32_t>;
using Document = rapidjson::GenericDocument<Encoding, rapidjson::MemoryPoolAllocator<>, rapidjson::CrtAllocator>;
using Value = Document::ValueType;
using Member = rapidjson::GenericMember<Encoding, rapidjson::MemoryPoolAllocator<>>;

// Iterative parsing keeps deeply nested input from exhausting the call stack. The text is parsed
// in place, numbers handed over as text and converted here: the parser's fast path is off by a
// unit in the last place at times, and its full-precision path reads out of bounds or shifts by
// an undefined amount on some inputs ("0e-44", very long mantissas). In place, because the
// parser's copy of a number's text into UTF-32 overwrites the text it is still reading.
constexpr unsigned ParseFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag |
                                rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag |
                                rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
constexpr size_t ParseStackCapacity = 1024;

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

// The document's handler, with numbers converted from their text: integers that fit 32 or 64
// bits stay integers, the rest are doubles rounded correctly (past the range: infinity or zero).
class NumberHandler {
public:
    explicit NumberHandler(Document& document) : m_document(document) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool b) { return m_document.Bool(b); }
    bool Int(int i) { return m_document.Int(i); }
    bool Uint(unsigned u) { return m_document.Uint(u); }
    bool Int64(int64_t i) { return m_document.Int64(i); }
    bool Uint64(uint64_t u) { return m_document.Uint64(u); }
    bool Double(double d) { return m_document.Double(d); }
    bool String(const char32_t* str, rapidjson::SizeType length, bool copy) {
        return m_document.String(str, length, copy);
    }
    bool StartObject() { return m_document.StartObject(); }
    bool Key(const char32_t* str, rapidjson::SizeType length, bool copy) { return m_document.Key(str, length, copy); }
    bool EndObject(rapidjson::SizeType count) { return m_document.EndObject(count); }
    bool StartArray() { return m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return m_document.EndArray(count); }

    bool RawNumber(const char32_t* str, rapidjson::SizeType length, bool) {
        // The parser checked the grammar: ASCII digits, signs, '.', 'e', 'E', NaN and Infinity.
        m_text.assign(length, '\0');
        for (rapidjson::SizeType i = 0; i < length; ++i) m_text[i] = static_cast<char>(str[i]);
        const bool minus = !m_text.empty() && m_text[0] == '-';
        const std::string_view body = std::string_view(m_text).substr(minus ? 1 : 0);
        if (body == "NaN") return m_document.Double(std::numeric_limits<double>::quiet_NaN());
        if (body.starts_with("Inf")) {
            const double inf = std::numeric_limits<double>::infinity();
            return m_document.Double(minus ? -inf : inf);
        }
        if (m_text.find_first_of(".eE") == std::string::npos) {
            const char* first = m_text.data();
            const char* last = first + m_text.size();
            if (minus) {
                int64_t i = 0;
                if (std::from_chars(first, last, i).ec == std::errc()) {
                    return i >= std::numeric_limits<int32_t>::min() ? m_document.Int(static_cast<int32_t>(i))
                                                                      : m_document.Int64(i);
                }
            } else {
                uint64_t u = 0;
                if (std::from_chars(first, last, u).ec == std::errc()) {
                    return u <= std::numeric_limits<uint32_t>::max() ? m_document.Uint(static_cast<uint32_t>(u))
                                                                       : m_document.Uint64(u);
                }
            }
        }
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return m_document.Double(strtod_l(m_text.c_str(), nullptr, c));
    }

private:
    Document& m_document;
    std::string m_text;
};

const Value* AsValue(const void* p) noexcept { return static_cast<const Value*>(p); }
const Member* AsMember(const void* p) noexcept { return static_cast<const Member*>(p); }

} // namespace

namespace detail {
struct JSONDocumentDetail {
    rapidjson::CrtAllocator stackAllocator;
    // The parsed text: strings and keys of the document point into it.
    std::u32string text;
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
    m_document->text.assign(text.begin(), text.end());
    rapidjson::GenericInsituStringStream<Encoding> stream(m_document->text.data());
    // What Document::Parse does, with the prepared stacks: the one value left is the root.
    NumberHandler handler(document);
    const rapidjson::ParseResult result = reader.Parse<ParseFlags>(stream, handler);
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
