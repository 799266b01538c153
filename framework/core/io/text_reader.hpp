#pragma once
// hvn::TextReader: reads a whole text file (or embedded file, or any reader) into a String.
// The encoding is given or detected (text_encoding.hpp); CR is dropped, so CR LF reads as LF.
// Text of Unknown encoding from a reader is copied to a private temporary file, removed on close.
#include <memory>

#include "framework/core/base/optional.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/text_encoding.hpp"

namespace hvn {

class IReader;

class TextReader {
public:
    TextReader();
    explicit TextReader(FilePathView path, const Optional<TextEncoding>& encoding = none);
    explicit TextReader(std::shared_ptr<IReader> reader, const Optional<TextEncoding>& encoding = none);

    // Closes what is open first. A given encoding is used as it stands: its byte-order mark
    // is skipped whether or not the text starts with one.
    bool open(FilePathView path, const Optional<TextEncoding>& encoding = none);
    // Reads the reader's bytes; a null reader gives false.
    bool open(std::shared_ptr<IReader> reader, const Optional<TextEncoding>& encoding = none);
    void close();

    bool isOpen() const;
    TextEncoding encoding() const;
    // The full path; "(Archived File)" for a reader.
    const FilePath& path() const;

    // The whole text; empty when not open. Undecodable bytes become U+FFFD.
    String readAll();

private:
    struct TextReaderDetail;
    std::shared_ptr<TextReaderDetail> m_detail;
};

} // namespace hvn
