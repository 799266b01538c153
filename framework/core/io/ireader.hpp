#pragma once
// hvn::IReader: a positioned byte reader. Implemented by ByteArray, ReaderView and BinaryReader.
// Readers are handles: copies share the source and the position. Not thread-safe.
#include "framework/core/base/types.hpp"

namespace hvn {

class ByteArray;

class IReader {
public:
    virtual ~IReader() = default;

    // There is something to read.
    virtual bool isOpen() const = 0;
    // Total size in bytes.
    virtual int64 size() const = 0;
    virtual int64 getPos() const = 0;
    // Moves to pos; false, without moving, when pos is negative or beyond the size.
    virtual bool setPos(int64 pos) = 0;
    // Moves by offset; returns the new position.
    virtual int64 skip(int64 offset) = 0;
    // Reads at pos; the position ends after the bytes read. Returns the bytes read.
    virtual int64 read(void* dst, int64 pos, int64 size) = 0;
    // Reads at the current position and advances.
    virtual int64 read(void* dst, int64 size) = 0;
    virtual bool supportsLookahead() const = 0;
    // Reads at pos without moving.
    virtual int64 lookahead(void* dst, int64 pos, int64 size) const = 0;
    // Reads at the current position without moving.
    virtual int64 lookahead(void* dst, int64 size) const = 0;

    // All bytes, read from position 0 into a new ByteArray.
    ByteArray readAll();
};

} // namespace hvn
