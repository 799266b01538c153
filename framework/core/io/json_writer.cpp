/*
 * Builds JSON text in memory with RapidJSON's pretty writer, and keeps a stack of open containers
 * to refuse a misplaced call before that writer sees it. A value call takes its slot, writes, then
 * reports the value as written; an object or array takes its slot when it starts and reports when
 * it ends. The stack, the pending key and the text live in one shared record, so copies of a
 * writer continue the same document. Saving needs a finished root value and goes through a
 * temporary file.
 */
#include "framework/core/io/json_writer.hpp"

#include <rapidjson/prettywriter.h>

#include <cmath>
#include <vector>

#include "framework/core/base/error.hpp"
#include "framework/core/io/atomic_write.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/io/rapidjson_stack.hpp"
#include "framework/core/io/text_writer.hpp"

namespace hvn {

// Named, not unnamed: the writer's record below holds these.
namespace detail {

using JSONWriterEncoding = rapidjson::UTF32<char32_t>;

// RapidJSON's output stream concept over the writer's text.
struct JSONTextStream {
    using Ch = char32_t;
    std::u32string text;
    void Put(Ch c) { text.push_back(c); }
    void Flush() {}
};

using JSONPrettyWriter =
    rapidjson::PrettyWriter<JSONTextStream, JSONWriterEncoding, JSONWriterEncoding, rapidjson::CrtAllocator>;

// The writer's level stack, given its memory up front (detail::PreparedStack).
class JSONLevelWriter final : public JSONPrettyWriter {
public:
    JSONLevelWriter(JSONTextStream& stream, rapidjson::CrtAllocator* allocator)
        : JSONPrettyWriter(stream, allocator, 32) {
        SetIndent(U' ', 2);
        // RapidJSON cuts off digits past this many decimal places: with a limit of 3, 0.12345
        // would come out as 0.123.
        SetMaxDecimalPlaces(324);
        // Room for the same 32 levels as passed to the base; deeper nesting makes the stack grow.
        PreparedStack(level_stack_, 32 * sizeof(Level));
    }
};

struct JSONWriterDetail {
    struct Open {
        bool isArray = false;
        // The key is written and its value is not. Stays false for arrays.
        bool keyPending = false;
    };

    JSONTextStream stream;
    rapidjson::CrtAllocator stackAllocator;
    // Holds a reference to stream and a pointer to stackAllocator, so both must be declared before
    // it and the record must stay where it was built.
    JSONLevelWriter writer{stream, &stackAllocator};
    std::vector<Open> open;
    // True once the root value is complete: for an object or array that is when it closes, not
    // when it opens.
    bool hasRoot = false;

    JSONWriterDetail() { stream.text.reserve(256); }

    // Whether a value may come now; marks the pending key used.
    bool takeValueSlot() {
        if (open.empty()) return !hasRoot;
        Open& top = open.back();
        if (top.isArray) return true;
        if (!top.keyPending) return false;
        // Using the key up here makes a second value without a new key fail the test above.
        top.keyPending = false;
        return true;
    }
    void valueWritten() {
        if (open.empty()) hasRoot = true;
    }
};

} // namespace detail

namespace {

template <class Argument>
[[noreturn]] void Refuse(StringView operation, const Argument& argument) {
    throw Error(FormatPlaceholders(U"JSONWriter::{0}({1}): failed", operation, argument));
}

} // namespace

JSONWriter::JSONWriter() : m_detail(std::make_shared<detail::JSONWriterDetail>()) {}

void JSONWriter::startObject() {
    if (!m_detail->takeValueSlot()) Refuse(U"startObject", String());
    m_detail->writer.StartObject();
    m_detail->open.push_back({false, false});
}

void JSONWriter::endObject() {
    auto& open = m_detail->open;
    if (open.empty() || open.back().isArray || open.back().keyPending) Refuse(U"endObject", String());
    m_detail->writer.EndObject();
    // Popped before valueWritten(), which takes an empty stack to mean that the root is now
    // complete.
    open.pop_back();
    m_detail->valueWritten();
}

void JSONWriter::startArray() {
    if (!m_detail->takeValueSlot()) Refuse(U"startArray", String());
    m_detail->writer.StartArray();
    m_detail->open.push_back({true, false});
}

void JSONWriter::endArray() {
    auto& open = m_detail->open;
    // There is no pending key to look for, since key() refuses inside an array.
    if (open.empty() || !open.back().isArray) Refuse(U"endArray", String());
    m_detail->writer.EndArray();
    open.pop_back();
    m_detail->valueWritten();
}

JSONWriter& JSONWriter::key(StringView name) {
    auto& open = m_detail->open;
    // The writer's Key stands last in the chain, so it runs only where a key may come. Repeated
    // names are not looked for.
    if (open.empty() || open.back().isArray || open.back().keyPending ||
        !m_detail->writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()))) {
        Refuse(U"key", String(name));
    }
    open.back().keyPending = true;
    return *this;
}

void JSONWriter::writeString(StringView text) {
    if (!m_detail->takeValueSlot() ||
        !m_detail->writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()))) {
        Refuse(U"writeString", String(text));
    }
    m_detail->valueWritten();
}

// Takes no slot itself: the call it passes on to does, so a pending key is used up once.
void JSONWriter::writeString(const char32_t* text) {
    if (text) {
        writeString(StringView(text));
    } else {
        writeNull();
    }
}

void JSONWriter::writeInt32(int32 value) {
    if (!m_detail->takeValueSlot()) Refuse(U"writeInt32", value);
    m_detail->writer.Int(value);
    m_detail->valueWritten();
}

void JSONWriter::writeUint32(uint32 value) {
    if (!m_detail->takeValueSlot()) Refuse(U"writeUint32", value);
    m_detail->writer.Uint(value);
    m_detail->valueWritten();
}

void JSONWriter::writeUint64(uint64 value) {
    if (!m_detail->takeValueSlot()) Refuse(U"writeUint64", value);
    m_detail->writer.Uint64(value);
    m_detail->valueWritten();
}

// The finite test runs before takeValueSlot(), so after a refused NaN the key still waits and
// another value can follow it.
void JSONWriter::writeDouble(double value) {
    // Checked first: RapidJSON would refuse only after writing the separator.
    if (!std::isfinite(value) || !m_detail->takeValueSlot()) Refuse(U"writeDouble", value);
    // Whole values keep their fraction: 3.0 is written as 3.0, for which JSONReader's getInt32()
    // gives none.
    m_detail->writer.Double(value);
    m_detail->valueWritten();
}

void JSONWriter::writeNull() {
    if (!m_detail->takeValueSlot()) Refuse(U"writeNull", String());
    m_detail->writer.Null();
    m_detail->valueWritten();
}

// A copy, and possibly of unfinished text: right after startObject() on a new writer it is a lone
// opening brace.
String JSONWriter::get() const { return String(m_detail->stream.text.data(), m_detail->stream.text.size()); }

bool JSONWriter::save(FilePathView path) const {
    if (!m_detail->hasRoot || !m_detail->open.empty()) return false;
    return FileSystem::WriteAtomically(path, [this](const FilePath& temporary) {
        TextWriter writer(temporary, OpenMode::Trunc, TextEncoding::UTF8_BOM);
        if (!writer.isOpen()) return false;
        writer.writeln(get());
        // The result of closing is passed on, so a failure reported only then still counts as a
        // file not written whole.
        return writer.close();
    });
}

} // namespace hvn
