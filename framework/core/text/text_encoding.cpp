#include "framework/core/text/text_encoding.hpp"

#include "framework/core/io/ireader.hpp"

namespace hvn {

int64 ByteOrderMarkSize(TextEncoding encoding) noexcept {
    switch (encoding) {
    case TextEncoding::UTF8_BOM: return 3;
    case TextEncoding::UTF16LE:
    case TextEncoding::UTF16BE: return 2;
    default: return 0;
    }
}

TextEncoding DetectTextEncoding(const IReader& reader) {
    if (!reader.isOpen() || reader.size() == 0) return TextEncoding::UTF8;

    Byte mark[3] = {};
    reader.lookahead(mark, 3);
    if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return TextEncoding::UTF8_BOM;
    if (mark[0] == 0xFF && mark[1] == 0xFE) return TextEncoding::UTF16LE;
    if (mark[0] == 0xFE && mark[1] == 0xFF) return TextEncoding::UTF16BE;

    // Lead bytes up to 0xFD are let through with their 1-5 continuation bytes; the decoder
    // that reads the text later turns what it rejects into U+FFFD.
    const int64 total = reader.size();
    Byte block[4096];
    int pending = 0; // continuation bytes still expected, carried across blocks
    for (int64 pos = 0; pos < total;) {
        const int64 want = total - pos < int64(sizeof(block)) ? total - pos : int64(sizeof(block));
        const int64 got = reader.lookahead(block, pos, want);
        if (got <= 0) break; // the source delivered less than its size: check what arrived
        for (int64 i = 0; i < got; ++i) {
            const Byte b = block[i];
            if (pending > 0) {
                if (b < 0x80 || b > 0xBF) return TextEncoding::Unknown;
                --pending;
            } else if (b < 0x80) {
                continue;
            } else if (b <= 0xC1) {
                return TextEncoding::Unknown;
            } else if (b <= 0xDF) {
                pending = 1;
            } else if (b <= 0xEF) {
                pending = 2;
            } else if (b <= 0xF7) {
                pending = 3;
            } else if (b <= 0xFB) {
                pending = 4;
            } else if (b <= 0xFD) {
                pending = 5;
            } else {
                return TextEncoding::Unknown;
            }
        }
        pos += got;
    }
    return TextEncoding::UTF8;
}

} // namespace hvn
