/*
 * Turns text into the bytes of one file: lone line feeds become CR LF, the result is converted
 * where the file is UTF-16, and a single BinaryWriter takes the bytes. A successful open comes
 * first, since it settles the encoding that write and writeln look up on each call. Both do
 * nothing while the writer is closed. Each call is converted on its own, with no memory of how the
 * previous one ended.
 */
#include "framework/core/io/text_writer.hpp"

#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/binary_writer.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace {

// Bytes with each lone '\n' made "\r\n". A byte of a multi-byte character resets "previous".
std::string WithCRLF(std::string_view bytes) {
    // "a\nb\r\n" comes out as "a\r\nb\r\n": the first '\n' follows 'a' and gains a CR, the second
    // already has one.
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    int previous = -1;
    for (char ch : bytes) {
        if (ch == '\n' && previous != '\r') out += '\r';
        out += ch;
        previous = static_cast<unsigned char>(ch) < 0x80 ? ch : -1;
    }
    return out;
}

// UTF-16 units with each lone '\n' made "\r\n", as bytes in the file's order.
std::string WithCRLF(std::u16string_view units, bool bigEndian) {
    std::string out;
    // Two bytes per unit, plus room for one added CR in every 16 units: 1600 units reserve 3200 +
    // 200 bytes, enough for 100 CRs.
    out.reserve(units.size() * 2 + units.size() / 8);
    const auto put = [&](char16_t unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    int previous = -1;
    for (char16_t unit : units) {
        if (unit == u'\n' && previous != '\r') put(u'\r');
        put(unit);
        previous = (0xD800 <= unit && unit <= 0xDFFF) ? -1 : unit;
    }
    return out;
}

bool IsUTF16(TextEncoding encoding) noexcept {
    return encoding == TextEncoding::UTF16LE || encoding == TextEncoding::UTF16BE;
}

} // namespace

std::string TextWithCRLF(std::string_view utf8) { return WithCRLF(utf8); }

struct TextWriter::TextWriterDetail {
    BinaryWriter writer;
    TextEncoding encoding = TextEncoding::UTF8_BOM;

    void put(const std::string& bytes) { writer.write(bytes.data(), static_cast<int64>(bytes.size())); }

    void lineBreak() {
        switch (encoding) {
        // The length is passed because the literal holds zero bytes, at which a plain C string
        // would end.
        case TextEncoding::UTF16LE: put(std::string("\r\0\n\0", 4)); break;
        case TextEncoding::UTF16BE: put(std::string("\0\r\0\n", 4)); break;
        default: put("\r\n"); break;
        }
    }
};

TextWriter::TextWriter() : m_detail(std::make_shared<TextWriterDetail>()) {}

TextWriter::TextWriter(FilePathView path, OpenMode mode, TextEncoding encoding) : TextWriter() {
    open(path, mode, encoding);
}

TextWriter::TextWriter(FilePathView path, TextEncoding encoding) : TextWriter(path, OpenMode::Trunc, encoding) {}

bool TextWriter::open(FilePathView path, OpenMode mode, TextEncoding encoding) {
    TextWriterDetail& d = *m_detail;
    // Closing comes before the probe below, so that appending to the file just written detects the
    // encoding from its finished content.
    d.writer.close();
    if (mode == OpenMode::Append) {
        BinaryReader existing;
        // The caller's encoding is overridden here. A file that cannot be read counts as new. The
        // reader is closed at the end of this block, before the writer opens the same path.
        encoding = existing.open(path) ? DetectTextEncoding(existing) : TextEncoding::UTF8;
        if (encoding == TextEncoding::Unknown) return false;
    }
    if (!d.writer.open(path, mode)) return false;
    // Set only once the file is open, so a failed open leaves encoding() at its former value.
    d.encoding = encoding;
    // Only an empty file gets a mark, so appending never puts one in the middle of existing text.
    if (d.writer.size() == 0) {
        switch (encoding) {
        case TextEncoding::UTF8_BOM: d.put("\xEF\xBB\xBF"); break;
        case TextEncoding::UTF16LE: d.put("\xFF\xFE"); break;
        case TextEncoding::UTF16BE: d.put("\xFE\xFF"); break;
        default: break;
        }
    }
    return true;
}

bool TextWriter::close() { return m_detail->writer.close(); }

bool TextWriter::isOpen() const { return m_detail->writer.isOpen(); }

TextEncoding TextWriter::encoding() const { return m_detail->encoding; }

void TextWriter::write(std::string_view utf8) {
    TextWriterDetail& d = *m_detail;
    if (!d.writer.isOpen()) return;
    if (IsUTF16(d.encoding)) {
        d.put(WithCRLF(Unicode::UTF8ToUTF16(utf8), d.encoding == TextEncoding::UTF16BE));
    } else {
        d.put(WithCRLF(utf8));
    }
}

void TextWriter::writeln(const String& text) {
    TextWriterDetail& d = *m_detail;
    if (!d.writer.isOpen()) return;
    if (IsUTF16(d.encoding)) {
        d.put(WithCRLF(Unicode::ToUTF16(text), d.encoding == TextEncoding::UTF16BE));
    } else if (d.encoding == TextEncoding::Unknown) {
        // Unknown has no Unicode form to convert to, so the text is narrowed. The string_view
        // overload passes its bytes through instead.
        d.put(WithCRLF(Unicode::Narrow(text)));
    } else {
        d.put(WithCRLF(Unicode::ToUTF8(text)));
    }
    d.lineBreak();
}

void TextWriter::writeln(std::string_view utf8) {
    write(utf8);
    // write ignores a closed file by itself, but lineBreak does not check, hence the test here.
    if (m_detail->writer.isOpen()) m_detail->lineBreak();
}

} // namespace hvn
