#pragma once
// hvn::JSONWriter: builds one indented JSON value (two spaces per level, RapidJSON's pretty
// layout and shortest round-trip doubles) and saves it as UTF-8 text with a byte-order mark and
// CRLF line ends. Copies share the same text.
#include <memory>

#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

namespace detail {
struct JSONWriterDetail;
}

class JSONWriter {
public:
    JSONWriter();

    // A call that breaks JSON's grammar (a value without a key inside an object, a key outside
    // an object, a second root value, closing what is not open) throws Error and writes nothing.
    void startObject();
    void endObject();
    void startArray();
    void endArray();

    JSONWriter& key(StringView name);

    void writeString(StringView text);
    void writeString(const String& text) { writeString(StringView(text)); }
    // A null pointer writes null.
    void writeString(const char32_t* text);
    void writeInt32(int32 value);
    void writeUint32(uint32 value);
    void writeUint64(uint64 value);
    // NaN and the infinities throw Error.
    void writeDouble(double value);
    void writeNull();

    // The text so far.
    String get() const;
    // False, touching no file, while the root value is unfinished. The file is replaced only
    // when it was written whole.
    bool save(FilePathView path) const;

private:
    std::shared_ptr<detail::JSONWriterDetail> m_detail;
};

} // namespace hvn
