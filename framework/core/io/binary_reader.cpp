/*
 * Serves bytes from two kinds of source behind one reader: a disk file through its descriptor, or
 * a block of memory compiled into the program. open() picks the source and fills one shared detail
 * object, and later calls branch on whether that detail holds a descriptor. Disk reads use the
 * descriptor's own position, so a plain read moves it, while a lookahead goes through pread and
 * leaves it alone. Copies of a reader work on the same detail, so a move made through one shows in
 * the others.
 */
#include "framework/core/io/binary_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/embedded_files.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/memory_read.hpp"
#include "framework/core/io/regular_file.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace {

String Quoted(const String& path) { return U"\"" + path + U"\""; }

// Reads until count bytes arrived or the file ends; -1 on error.
int64 ReadFully(int fd, void* dst, int64 count, int64 offset, bool positioned) {
    auto* out = static_cast<char*>(dst);
    int64 done = 0;
    while (done < count) {
        // One call asks for at most 1 GiB, so a request for 2.5 GiB takes at least three rounds. A
        // short count from the system just leads to another round.
        const size_t chunk = static_cast<size_t>(std::min<int64>(count - done, 1 << 30));
        const ssize_t got = positioned ? ::pread(fd, out + done, chunk, offset + done) : ::read(fd, out + done, chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Bytes that arrived before the error are not reported, although a plain read has
            // already moved the position past them.
            return -1;
        }
        // The end of the file is no error: with 60 bytes left, a request for 100 returns 60.
        if (got == 0) break;
        done += got;
    }
    return done;
}

} // namespace

// Has three states: closed (opened false, fd -1), disk file (opened, fd set) and embedded file
// (opened, fd -1). A negative fd alone does not tell the last from the first, so the reads test
// opened as well.
struct BinaryReader::BinaryReaderDetail {
    int fd = -1;
    int64 size = 0;
    FilePath path;
    detail::MemoryReadState embedded; // data is null for disk files
    bool opened = false;

    ~BinaryReaderDetail() { close(); }

    void close() {
        if (!opened) return;
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
            if (Logger.writes(LogKind::Debug)) Logger.write(LogKind::Debug, U"📥 BinaryReader: Closed file " + Quoted(path));
        } else {
            embedded = {};
            if (Logger.writes(LogKind::Debug)) Logger.write(LogKind::Debug, U"📥 BinaryReader: Closed resource " + Quoted(path));
        }
        opened = false;
        size = 0;
        // Cleared last, because the messages above still name the file.
        path.clear();
    }

    int64 filePos() const { return fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : 0; }

    void logReadFailure(LogKind kind) const {
        if (Logger.writes(kind)) Logger.write(kind, U"❌ BinaryReader: Failed ::ReadFile() " + Quoted(path));
    }

    // One read of the file at the current position (moveTo < 0) or at moveTo.
    int64 fileRead(void* dst, int64 moveTo, int64 count, LogKind failKind) {
        // Returns before the seek, so an empty request at another position does not move the file.
        if (count <= 0) return 0;
        if (moveTo >= 0 && ::lseek(fd, moveTo, SEEK_SET) != moveTo) {
            logReadFailure(failKind);
            return 0;
        }
        // Advances the position by what arrived: 50 bytes read at 100 leave it at 150.
        const int64 got = ReadFully(fd, dst, count, 0, false);
        if (got < 0) {
            logReadFailure(failKind);
            return 0;
        }
        return got;
    }

    // A negative position counts as a failed read without asking the system, which also covers a
    // filePos() that could not be determined.
    int64 fileLookahead(void* dst, int64 at, int64 count) const {
        if (count <= 0) return 0;
        // pread leaves the file position alone.
        const int64 got = at < 0 ? -1 : ReadFully(fd, dst, count, at, true);
        if (got < 0) {
            logReadFailure(LogKind::Fail);
            return 0;
        }
        return got;
    }
};

BinaryReader::BinaryReader() : m_detail(std::make_shared<BinaryReaderDetail>()) {}

BinaryReader::BinaryReader(FilePathView path) : BinaryReader() { open(path); }

bool BinaryReader::open(FilePathView path) {
    BinaryReaderDetail& d = *m_detail;
    // Closing comes first, so a failed open leaves the reader closed and not on its former file.
    d.close();
    if (FileSystem::IsResource(path)) {
        const detail::EmbeddedFile* file = detail::FindEmbeddedFile(path.substr(1));
        if (!file) {
            Logger.write(LogKind::Fail, U"❌ BinaryReader: Failed to open resource " + Quoted(FilePath(path)));
            return false;
        }
        d.embedded = {file->data, file->size, 0};
        d.size = file->size;
        d.path = FilePath(path);
        d.opened = true;
        if (Logger.writes(LogKind::Debug)) {
            Logger.write(LogKind::Debug,
                         U"📤 BinaryReader: Opened resource " + Quoted(d.path) + U" size: " + FormatDataSize(d.size));
        }
        return true;
    }
    const FileSystem::RegularFile file = FileSystem::OpenRegularFile(Unicode::ToUTF8(path).c_str());
    if (file.fd < 0) {
        Logger.write(LogKind::Fail, U"❌ BinaryReader: Failed to open file " + Quoted(FilePath(path)));
        return false;
    }
    // From here the detail owns the descriptor, and its close() gives it back.
    d.fd = file.fd;
    // Taken once: setPos() measures against this value even if the file grows later.
    d.size = file.size;
    d.path = FileSystem::FullPath(path);
    d.opened = true;
    if (Logger.writes(LogKind::Debug)) {
        Logger.write(LogKind::Debug, U"📤 BinaryReader: Opened file " + Quoted(d.path) + U" size: " + FormatDataSize(d.size));
    }
    return true;
}

void BinaryReader::close() { m_detail->close(); }

const FilePath& BinaryReader::path() const { return m_detail->path; }

bool BinaryReader::isOpen() const { return m_detail->opened; }

int64 BinaryReader::size() const { return m_detail->size; }

int64 BinaryReader::getPos() const {
    const BinaryReaderDetail& d = *m_detail;
    return d.fd >= 0 ? d.filePos() : d.embedded.pos;
}

bool BinaryReader::setPos(int64 pos) {
    BinaryReaderDetail& d = *m_detail;
    if (d.fd < 0) return d.embedded.setPos(pos);
    if (pos < 0 || pos > d.size) return false;
    return ::lseek(d.fd, pos, SEEK_SET) == pos;
}

int64 BinaryReader::skip(int64 offset) {
    BinaryReaderDetail& d = *m_detail;
    if (d.fd < 0) return d.embedded.skip(offset);
    // A target before the start lands on 0: skip(-30) at position 10 gives -20, hence 0. One past
    // the end is kept: skip(50) at 90 in a file of 100 bytes lands on 140, and a read there
    // returns 0.
    const int64 target = d.filePos() + offset;
    const off_t landed = ::lseek(d.fd, target < 0 ? 0 : target, SEEK_SET);
    return landed < 0 ? d.filePos() : landed;
}

int64 BinaryReader::read(void* dst, int64 pos, int64 size) {
    BinaryReaderDetail& d = *m_detail;
    if (d.fd < 0 && d.opened) return d.embedded.read(dst, pos, size);
    // A negative position has to stop here, because fileRead() takes it to mean "read at the
    // current position".
    if (!d.opened || pos < 0) {
        d.logReadFailure(LogKind::Fail);
        return 0;
    }
    return d.fileRead(dst, pos, size, LogKind::Fail);
}

int64 BinaryReader::read(void* dst, int64 size) {
    BinaryReaderDetail& d = *m_detail;
    if (d.fd < 0 && d.opened) return d.embedded.read(dst, d.embedded.pos, size);
    if (!d.opened) {
        // The read without a position logs its failures at debug level, here and in fileRead();
        // the positioned one logs them at fail level.
        d.logReadFailure(LogKind::Debug);
        return 0;
    }
    return d.fileRead(dst, -1, size, LogKind::Debug);
}

int64 BinaryReader::lookahead(void* dst, int64 pos, int64 size) const {
    const BinaryReaderDetail& d = *m_detail;
    if (d.fd < 0 && d.opened) return d.embedded.copy(dst, pos, size);
    if (!d.opened) {
        d.logReadFailure(LogKind::Fail);
        return 0;
    }
    return d.fileLookahead(dst, pos, size);
}

int64 BinaryReader::lookahead(void* dst, int64 size) const {
    const BinaryReaderDetail& d = *m_detail;
    if (d.fd < 0 && d.opened) return d.embedded.copy(dst, d.embedded.pos, size);
    if (!d.opened) {
        d.logReadFailure(LogKind::Fail);
        return 0;
    }
    return d.fileLookahead(dst, d.filePos(), size);
}

} // namespace hvn
