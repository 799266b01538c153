/*
 * Reads a whole text source into one String, by one of two routes chosen at opening. With a known
 * encoding the byte reader is kept and its bytes are decoded here; with an Unknown one a file
 * stream is read line by line and widened, on a temporary copy when the source has no disk file of
 * its own. Each open first closes what was open before, and a failed one leaves the reader closed.
 * The state is shared by copies of the reader, so opening or closing one affects them all.
 */
#include "framework/core/io/text_reader.hpp"

#include <fstream>
#include <vector>

#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/binary_writer.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/native_path.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace {

// Drops every carriage return, not only those before a line feed, so CR LF becomes a single line
// feed.
void AppendUTF8(String& out, const Byte* bytes, size_t count) {
    for (size_t i = 0; i < count;) {
        if (bytes[i] < 0x80) {
            if (bytes[i] != '\r') out.push_back(bytes[i]);
            ++i;
            continue;
        }
        // A UTF-8 sequence has at most 4 bytes, so a fresh decoder never needs more than that.
        const size_t available = count - i < 4 ? count - i : 4;
        UTF8StreamDecoder decoder;
        size_t fed = 0;
        bool decoded = false;
        while (fed < available && !decoded) decoded = decoder.put(static_cast<char>(bytes[i + fed++]));
        // A sequence cut short by the end of the text is one U+FFFD. A sequence broken
        // inside the text skips only what the decoder used, so the byte that broke it (a
        // quote, a line break) is read again rather than lost.
        out.push_back(decoded ? decoder.get() : Unicode::ReplacementCharacter);
        // For the bytes C3 22 the decoder is fed both but has used only the first, so 22 is read
        // next as a quote.
        i += decoded ? decoder.consumed() : fed;
    }
}

void AppendUTF16(String& out, const Byte* bytes, size_t count, bool bigEndian) {
    // An odd last byte is left out, as it makes no whole unit.
    const size_t units = count / 2;
    const auto unitAt = [&](size_t i) -> char32_t {
        const Byte a = bytes[2 * i], b = bytes[2 * i + 1];
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    for (size_t i = 0; i < units; ++i) {
        char32_t ch = unitAt(i);
        if (0xD800 <= ch && ch <= 0xDBFF) {
            // At the end of the text the 0 lies outside the low surrogate range, so a final high
            // surrogate counts as unpaired.
            const char32_t low = i + 1 < units ? unitAt(i + 1) : 0;
            // An unpaired high surrogate becomes U+FFFD and the unit after it is kept.
            if (0xDC00 <= low && low <= 0xDFFF) {
                // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                ch = Unicode::ReplacementCharacter;
            }
        }
        if (ch != U'\r') out.push_back(ch);
    }
}

} // namespace

struct TextReader::TextReaderDetail {
    std::shared_ptr<IReader> source; // when the encoding is known
    std::ifstream stream;             // when it is Unknown
    FilePath fullPath;
    int64 size = 0;
    TextEncoding encoding = TextEncoding::UTF8_BOM;
    // A file this record owns; close() deletes it.
    Optional<FilePath> temporaryPath;
    bool opened = false;

    // Runs when the last copy of the reader goes, so a temporary file does not outlive them.
    ~TextReaderDetail() { close(); }

    void close() {
        source.reset();
        // The stream is closed before the file under it is removed.
        if (stream.is_open()) stream.close();
        stream.clear();
        if (temporaryPath) {
            FileSystem::Remove(*temporaryPath, false);
            temporaryPath.reset();
        }
        encoding = TextEncoding::UTF8_BOM;
        size = 0;
        fullPath.clear();
        opened = false;
    }

    // The encoding must be set beforehand, since it decides how many mark bytes are skipped. The
    // start is held to the size for a source shorter than its mark.
    void useSource(std::shared_ptr<IReader> reader) {
        const int64 header = ByteOrderMarkSize(encoding);
        reader->setPos(header < reader->size() ? header : reader->size());
        opened = reader->isOpen();
        source = std::move(reader);
    }

    void openStream(FilePathView path) {
        stream.open(detail::ToNativePath(path), std::ios::in | std::ios::binary);
        opened = stream.is_open();
    }

    // Copies the reader's bytes from its position into a private temporary file and opens
    // the stream on it.
    bool openCopy(IReader& reader) {
        const FilePath temporary = FileSystem::detail::CreateUniqueFile(FileSystem::TemporaryDirectoryPath(), U"text-");
        if (temporary.empty()) return false;
        // Noted before the copying starts, so that close() also removes the file after a failed
        // copy.
        temporaryPath = temporary;
        BinaryWriter writer(temporary, OpenMode::Trunc);
        Byte block[4096];
        bool copied = writer.isOpen();
        while (copied) {
            const int64 got = reader.read(block, sizeof(block));
            if (got <= 0) break; // the end, or a source that delivers no more
            copied = writer.write(block, got) == got;
        }
        // close() stands first so that it runs even when the copying has failed; the stream is
        // opened only after it.
        copied = writer.close() && copied;
        if (copied) openStream(temporary);
        return opened;
    }

    String readSource() {
        const int64 header = ByteOrderMarkSize(encoding);
        const int64 total = source->size();
        // Nothing follows the mark; going on would ask for a buffer of zero or negative size.
        if (total <= header) return {};
        std::vector<Byte> bytes(static_cast<size_t>(total - header));
        // Reads at an explicit offset, so repeated calls give the text from its start again. Only
        // the bytes that arrived are decoded.
        const int64 got = source->read(bytes.data(), header, total - header);
        const size_t count = got > 0 ? static_cast<size_t>(got) : 0;
        String text;
        // An upper bound: a character takes at least one byte in UTF-8 and two in UTF-16.
        text.reserve(encoding == TextEncoding::UTF16LE || encoding == TextEncoding::UTF16BE ? count / 2 : count);
        if (encoding == TextEncoding::UTF16LE || encoding == TextEncoding::UTF16BE) {
            AppendUTF16(text, bytes.data(), count, encoding == TextEncoding::UTF16BE);
        } else {
            AppendUTF8(text, bytes.data(), count);
        }
        return text;
    }

    // Line by line as text mode would give it: CR LF ends a line like LF; no final '\n'.
    String readStream() {
        // An earlier read leaves the end and failure flags set, and seekg does nothing on a failed
        // stream.
        stream.clear();
        stream.seekg(0);
        String text;
        std::string line;
        while (std::getline(stream, line)) {
            // getline reaches the end of the file only when the last line has no line feed; such a
            // line keeps a final carriage return.
            const bool ended = !stream.eof();
            if (ended && !line.empty() && line.back() == '\r') line.pop_back();
            text += Unicode::Widen(line);
            if (!ended) break;
            const std::streamoff pos = stream.tellg();
            // For the 4 bytes a, LF, b, LF the position after the second line is 4, so the loop
            // stops and no line feed follows b.
            if (pos < 0 || pos >= size) break;
            text.push_back(U'\n');
        }
        return text;
    }
};

TextReader::TextReader() : m_detail(std::make_shared<TextReaderDetail>()) {}

// A failed open shows only through isOpen().
TextReader::TextReader(FilePathView path, const Optional<TextEncoding>& encoding) : TextReader() {
    open(path, encoding);
}

TextReader::TextReader(std::shared_ptr<IReader> reader, const Optional<TextEncoding>& encoding) : TextReader() {
    open(std::move(reader), encoding);
}

bool TextReader::open(FilePathView path, const Optional<TextEncoding>& encoding) {
    TextReaderDetail& d = *m_detail;
    d.close();
    auto reader = std::make_shared<BinaryReader>();
    if (!reader->open(path)) return false;
    // A given encoding is taken as it is, without detection; passing Unknown chooses the stream.
    d.encoding = encoding ? *encoding : DetectTextEncoding(*reader);
    if (d.encoding != TextEncoding::Unknown) {
        d.useSource(reader);
    } else if (FileSystem::IsResource(path)) {
        // An embedded file has no disk path for the stream: read it through a copy.
        d.openCopy(*reader);
    } else {
        d.openStream(path);
    }
    if (d.opened) {
        // Set only now because close() clears both; readStream() needs the size to tell where the
        // last line ends.
        d.size = reader->size();
        d.fullPath = FileSystem::FullPath(path);
    } else {
        d.close();
    }
    return d.opened;
}

bool TextReader::open(std::shared_ptr<IReader> reader, const Optional<TextEncoding>& encoding) {
    TextReaderDetail& d = *m_detail;
    d.close();
    if (!reader) return false;
    d.encoding = encoding ? *encoding : DetectTextEncoding(*reader);
    // Taken before the reader is moved away below, which leaves the pointer null.
    const int64 size = reader->size();
    if (d.encoding != TextEncoding::Unknown) {
        d.useSource(std::move(reader));
    } else {
        d.openCopy(*reader);
    }
    if (d.opened) {
        d.size = size;
        // A label, not a path that can be opened.
        d.fullPath = U"(Archived File)";
    } else {
        d.close();
    }
    return d.opened;
}

void TextReader::close() { m_detail->close(); }

bool TextReader::isOpen() const { return m_detail->opened; }

TextEncoding TextReader::encoding() const { return m_detail->encoding; }

// The reference is into the shared record, so the next open or close changes what it shows.
const FilePath& TextReader::path() const { return m_detail->fullPath; }

String TextReader::readAll() {
    TextReaderDetail& d = *m_detail;
    // An empty file gives the same empty text; isOpen() tells the two apart.
    if (!d.opened) return {};
    return d.source ? d.readSource() : d.readStream();
}

} // namespace hvn
