#pragma once
// hvn::IWriter: a positioned byte writer. Implemented by BinaryWriter and MemoryWriter.
// Writers are handles: copies share the target and the position. Not thread-safe.
#include "framework/core/base/types.hpp"

namespace hvn {

// How a writer opens its file.
enum class OpenMode : int32 {
    Trunc = 0,  // created or emptied
    Append = 1, // opened or created; writing starts at its end
};

class IWriter {
public:
    virtual ~IWriter() = default;

    virtual bool isOpen() const = 0;
    // Bytes written so far (the file's size).
    virtual int64 size() const = 0;
    virtual int64 getPos() const = 0;
    // False, without moving, when pos is negative or beyond the size.
    virtual bool setPos(int64 pos) = 0;
    // Returns the bytes written.
    virtual int64 write(const void* src, int64 size) = 0;
};

} // namespace hvn
