#pragma once
// hvn::TextWriter: writes text files in one of the TextEncodings, with CR LF line breaks
// (a '\n' not already preceded by '\r' in the same call is written as "\r\n").
// Copies share the file; the last copy flushes and closes it.
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/io/file_path.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/core/text/text_encoding.hpp"

namespace hvn {

class TextWriter {
public:
    TextWriter();
    TextWriter(FilePathView path, OpenMode mode, TextEncoding encoding);
    explicit TextWriter(FilePathView path, TextEncoding encoding = TextEncoding::UTF8_BOM);

    // Truncate: writes the given encoding, with its byte-order mark into an empty file.
    // Append: takes the encoding over from the file (UTF8 for a new file) and refuses a file
    // of Unknown encoding. Missing folders are created.
    bool open(FilePathView path, OpenMode mode, TextEncoding encoding);
    // Flushes and closes; false when a write since open failed (it was logged).
    bool close();
    bool isOpen() const;
    TextEncoding encoding() const;

    // UTF-8 text, converted for UTF-16 files; no line break is added. Closed: nothing happens.
    void write(std::string_view utf8);
    // The text, then one line break in the file's encoding.
    void writeln(const String& text);
    void writeln(std::string_view utf8);

private:
    struct TextWriterDetail;
    std::shared_ptr<TextWriterDetail> m_detail;
};

// UTF-8 text with each lone '\n' made "\r\n", as a TextWriter writes it: for a file written
// otherwise (whole, through FileSystem::WriteAtomically).
std::string TextWithCRLF(std::string_view utf8);

} // namespace hvn
