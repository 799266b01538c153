#pragma once
// hvn::BinaryReader: reads a file on disk, or an embedded file (a path that begins with '/',
// see file_system.hpp). Copies share the open file and the position; the last copy closes it.
// Opening, closing and failed reads are logged.
#include <memory>

#include "framework/core/io/file_path.hpp"
#include "framework/core/io/ireader.hpp"

namespace hvn {

class BinaryReader : public IReader {
public:
    // Closed.
    BinaryReader();
    explicit BinaryReader(FilePathView path);

    // Closes what is open, then opens the embedded file or the disk file. False, logged, on failure.
    bool open(FilePathView path);
    void close();

    // The full path of an open file, or the embedded path as given; empty when closed.
    const FilePath& path() const;

    bool isOpen() const override;
    int64 size() const override;
    // File readers use the file's own position: skip is not clamped there.
    int64 getPos() const override;
    bool setPos(int64 pos) override;
    int64 skip(int64 offset) override;
    int64 read(void* dst, int64 pos, int64 size) override;
    int64 read(void* dst, int64 size) override;
    bool supportsLookahead() const override { return true; }
    int64 lookahead(void* dst, int64 pos, int64 size) const override;
    int64 lookahead(void* dst, int64 size) const override;

private:
    struct BinaryReaderDetail;
    std::shared_ptr<BinaryReaderDetail> m_detail;
};

} // namespace hvn
