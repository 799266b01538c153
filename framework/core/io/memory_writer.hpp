#pragma once
// hvn::MemoryWriter: a growable memory buffer, always open. Copies share the bytes.
// A write that starts before the end cuts off whatever followed the written range.
#include <memory>

#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/iwriter.hpp"

namespace hvn {

class MemoryWriter : public IWriter {
public:
    MemoryWriter();

    // Hands the bytes over to a new ByteArray; the writer is left empty at position 0.
    ByteArray takeByteArray();

    bool isOpen() const override { return true; }
    int64 size() const override;
    int64 getPos() const override;
    bool setPos(int64 pos) override;
    int64 write(const void* src, int64 size) override;

private:
    struct MemoryWriterDetail;
    std::shared_ptr<MemoryWriterDetail> m_detail;
};

} // namespace hvn
