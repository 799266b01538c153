#pragma once
// hvn::BinaryWriter: a buffered file writer. Writes up to 65535 bytes collect in a 64 KiB
// buffer; larger blocks go straight to the file. Copies share the file; the last copy flushes
// and closes it. A failed write or flush is logged at fail level and reported by the result
// of write, flush and close.
#include <memory>

#include "framework/core/io/file_path.hpp"
#include "framework/core/io/iwriter.hpp"

namespace hvn {

class BinaryWriter : public IWriter {
public:
    static constexpr int64 BufferSize = 65536;

    // Closed.
    BinaryWriter();
    BinaryWriter(FilePathView path, OpenMode mode = OpenMode::Trunc);

    // Closes what is open, creates missing parent folders and opens the file.
    // False, logged, on failure.
    bool open(FilePathView path, OpenMode mode = OpenMode::Trunc);
    // Flushes and closes. False when any write since open failed.
    bool close();
    // Writes the buffered bytes. False, logged, when they could not all be written.
    bool flush();
    // Drops the buffered bytes and empties the file.
    void clear();

    // The full path of the open file.
    const FilePath& path() const;

    bool isOpen() const override;
    // size, getPos and setPos flush first so that they see the file as written.
    int64 size() const override;
    int64 getPos() const override;
    bool setPos(int64 pos) override;
    // Closed or count <= 0: 0. A write that needs a flush which fails returns 0.
    int64 write(const void* src, int64 size) override;

private:
    struct BinaryWriterDetail;
    std::shared_ptr<BinaryWriterDetail> m_detail;
};

} // namespace hvn
