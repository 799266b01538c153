#pragma once
// Text file encodings and their detection.
#include "framework/core/base/types.hpp"

namespace hvn {

class IReader;

enum class TextEncoding : int32 {
    Unknown = 0,  // not valid UTF-8, no byte-order mark: taken as the ANSI code page
    UTF8 = 1,     // no mark
    UTF8_BOM = 2, // EF BB BF
    UTF16LE = 3,  // FF FE
    UTF16BE = 4,  // FE FF
};

// The byte-order mark's length for the encoding: 3, 2 or 0.
int64 ByteOrderMarkSize(TextEncoding encoding) noexcept;

// A byte-order mark at the reader's position decides; otherwise the whole reader is checked
// for (loosely) valid UTF-8. An empty or closed reader gives UTF8. The position is not moved.
TextEncoding DetectTextEncoding(const IReader& reader);

} // namespace hvn
