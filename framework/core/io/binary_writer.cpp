/*
 * Collects small writes in one buffer and hands them to the system in larger pieces. The buffered
 * bytes belong at the descriptor's current position, so whatever asks for or changes the position
 * or the size has to flush first, and a large block may only pass the buffer once it is empty. A
 * failure is logged where it happens and also remembered in the shared detail until the next
 * successful open, so close() can report it even when the caller ignored the earlier results.
 */
#include "framework/core/io/binary_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/path_failure.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace {

String QuotedPath(const String& path) { return U"\"" + path + U"\""; }

// Writes everything unless the system refuses; returns the bytes written.
int64 WriteFully(int fd, const void* src, int64 count) {
    const auto* in = static_cast<const char*>(src);
    int64 done = 0;
    while (done < count) {
        const size_t chunk = static_cast<size_t>(std::min<int64>(count - done, 1 << 30));
        const ssize_t put = ::write(fd, in + done, chunk);
        // A signal that interrupts the call before anything was written is no failure; the same
        // piece is tried again.
        if (put < 0 && errno == EINTR) continue;
        // A result of 0 ends the loop too, since repeating a call that makes no progress could go
        // on forever.
        if (put <= 0) break;
        done += put;
    }
    return done;
}

} // namespace

// buffered stays between 0 and BufferSize, and only bytes below it are meaningful. The buffer is
// created by the first small write and released by close(), so a writer that only passes large
// blocks never allocates one.
struct BinaryWriter::BinaryWriterDetail {
    int fd = -1;
    FilePath path;
    std::unique_ptr<Byte[]> buffer;
    int64 buffered = 0;
    bool opened = false;
    bool failed = false; // a write since open did not reach the file

    ~BinaryWriterDetail() { close(); }

    void reportWriteFailure() {
        failed = true;
        Logger.write(LogKind::Fail, U"❌ BinaryWriter: Failed to write file " + QuotedPath(path));
    }

    bool flush() {
        if (!opened || buffered == 0) return true;
        const int64 count = buffered;
        // Reset before the write, so the bytes of a failed flush are dropped, not retried; a
        // second try would repeat the part that did reach the file.
        buffered = 0;
        if (WriteFully(fd, buffer.get(), count) != count) {
            reportWriteFailure();
            return false;
        }
        return true;
    }

    bool close() {
        if (!opened) return true;
        // The result can be ignored here because a failure has set failed, which decides the
        // return value below.
        flush();
        buffer.reset();
        if (::close(fd) != 0) reportWriteFailure(); // e.g. a full disk reported late
        fd = -1;
        opened = false;
        if (Logger.writes(LogKind::Debug)) Logger.write(LogKind::Debug, U"📥 BinaryWriter: Closed file " + QuotedPath(path));
        path.clear();
        return !failed;
    }
};

BinaryWriter::BinaryWriter() : m_detail(std::make_shared<BinaryWriterDetail>()) {}

BinaryWriter::BinaryWriter(FilePathView path, OpenMode mode) : BinaryWriter() { open(path, mode); }

bool BinaryWriter::open(FilePathView path, OpenMode mode) {
    BinaryWriterDetail& d = *m_detail;
    d.close();
    if (path.empty()) {
        Logger.write(LogKind::Fail, U"❌ BinaryWriter: path is empty");
        return false;
    }
    FilePath fullPath;
    const FilePath parent = FileSystem::ParentPath(path, 0, &fullPath);
    std::error_code looked;
    // False with no error means the folder is absent and can be created; false with an error means
    // the system could not look, and creating is not attempted.
    if (!parent.empty() && !FileSystem::Exists(parent, looked)) {
        if (looked) {
            Logger.write(LogKind::Fail, U"❌ BinaryWriter: Cannot open " + QuotedPath(FilePath(path)) + U": " +
                                            FileSystem::DescribeFailure(parent, looked));
            return false;
        }
        if (!FileSystem::CreateDirectories(parent)) {
            Logger.write(LogKind::Fail, U"❌ BinaryWriter: Failed to create parent directories " + QuotedPath(parent));
            return false;
        }
    }
    // Append does not use O_APPEND, which would force every write to the end. The position is set
    // to the end once after opening, so setPos() can still move back and overwrite.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == OpenMode::Append ? 0 : O_TRUNC);
    const int fd = ::open(Unicode::ToUTF8(path).c_str(), flags, 0666);
    if (fd < 0) {
        Logger.write(LogKind::Fail, U"❌ BinaryWriter: Failed to open file " + QuotedPath(FilePath(path)));
        return false;
    }
    if (mode == OpenMode::Append) ::lseek(fd, 0, SEEK_END);
    d.fd = fd;
    d.path = fullPath;
    d.opened = true;
    d.failed = false;
    if (Logger.writes(LogKind::Debug)) Logger.write(LogKind::Debug, U"📤 BinaryWriter: Opened file " + QuotedPath(d.path));
    return true;
}

bool BinaryWriter::close() { return m_detail->close(); }

bool BinaryWriter::flush() { return m_detail->flush(); }

void BinaryWriter::clear() {
    BinaryWriterDetail& d = *m_detail;
    if (!d.opened) return;
    d.buffered = 0;
    // Truncating does not move the position. Without the seek to 0, the next write would land at
    // the old offset and leave a gap of zero bytes before it.
    if (::lseek(d.fd, 0, SEEK_SET) != 0 || ::ftruncate(d.fd, 0) != 0) d.reportWriteFailure();
}

const FilePath& BinaryWriter::path() const { return m_detail->path; }

bool BinaryWriter::isOpen() const { return m_detail->opened; }

int64 BinaryWriter::size() const {
    BinaryWriterDetail& d = *m_detail;
    if (!d.opened) return 0;
    d.flush();
    struct stat info {};
    return ::fstat(d.fd, &info) == 0 ? static_cast<int64>(info.st_size) : 0;
}

int64 BinaryWriter::getPos() const {
    BinaryWriterDetail& d = *m_detail;
    if (!d.opened) return 0;
    d.flush();
    const off_t pos = ::lseek(d.fd, 0, SEEK_CUR);
    return pos < 0 ? 0 : pos;
}

bool BinaryWriter::setPos(int64 pos) {
    BinaryWriterDetail& d = *m_detail;
    // size() flushes, so buffered bytes count towards the limit. On a closed writer it is 0, which
    // leaves 0 as the one accepted position.
    if (pos < 0 || pos > size()) return false;
    if (!d.opened) return true; // only 0 gets here: accepted, nothing to move
    d.flush();
    return ::lseek(d.fd, pos, SEEK_SET) == pos;
}

int64 BinaryWriter::write(const void* src, int64 size) {
    BinaryWriterDetail& d = *m_detail;
    if (!d.opened || size <= 0 || !src) return 0;
    if (size >= BufferSize) {
        // Earlier small writes must reach the file before this block: with 100 bytes buffered and
        // 70000 arriving, the 100 go first.
        if (!d.flush()) return 0;
        const int64 written = WriteFully(d.fd, src, size);
        if (written != size) d.reportWriteFailure();
        return written;
    }
    // With 65000 bytes buffered, 536 more fill the buffer exactly and stay in it; 1000 more would
    // make 66000, so the 65000 are flushed and the new bytes start at 0. A block that gets here is
    // smaller than the buffer and so fits after a flush.
    if (d.buffered + size > BufferSize && !d.flush()) return 0;
    if (!d.buffer) d.buffer = std::make_unique<Byte[]>(BufferSize);
    std::memcpy(d.buffer.get() + d.buffered, src, static_cast<size_t>(size));
    d.buffered += size;
    // Means accepted, not yet in the file; a later failure shows in flush() or close().
    return size;
}

} // namespace hvn
