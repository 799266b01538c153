/*
 * Gathers named blobs in memory, lays them out as one archive image and puts that image on disk.
 * Add copies its input, so the caller's buffers may go afterwards. Image works from those copies
 * without changing them, and Write builds a new image on each call, turning a failed file
 * operation into an exception.
 */
#include "QD/qd_archive_writer.hpp"

#include <cerrno>
#include <cstring>
#include <limits>

#include "QD/qd_archive_entry.hpp"
#include "QD/qd_hash.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/io/atomic_write.hpp"
#include "framework/core/text/unicode.hpp"

namespace {

// `what` must end with a space, since the path follows it directly; `error` is an errno value.
[[noreturn]] void FailArchiveWrite(std::string_view what, const std::string& path, int error) {
    std::string text = "QD_ARCHIVE_WRITER::Write(): ";
    text.append(what);
    text.append(path);
    text.append(" (");
    text.append(std::strerror(error));
    text.append(")");
    throw hvn::Error(hvn::Unicode::FromUTF8(text));
}

} // namespace

void QD_ARCHIVE_WRITER::Add(std::string_view name, std::span<const std::uint8_t> data) {
    m_entries.push_back(Entry{std::string(name), std::vector<std::uint8_t>(data.begin(), data.end())});
}

std::vector<std::uint8_t> QD_ARCHIVE_WRITER::Image() const {
    // Summed in 64 bits and checked before anything is narrowed, so the 32-bit casts of count,
    // size and offset below lose nothing.
    std::uint64_t total = QD_ARCHIVE_HEADER_SIZE + m_entries.size() * sizeof(QD_ARCHIVE_ENTRY);
    for (const Entry& entry : m_entries) total += entry.data.size();
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        throw hvn::Error(U"QD_ARCHIVE_WRITER::Image(): an archive holds at most 4 GiB");
    }

    std::vector<std::uint8_t> image(total);
    const auto count = static_cast<std::uint32_t>(m_entries.size());
    const std::uint32_t header[4] = {0, count, count, 0};
    std::memcpy(image.data(), header, sizeof(header));

    // Data starts where the directory ends: with two entries of 10 and 5 bytes, at 16 + 40 = 56,
    // then at 66, and the image is 71 bytes long.
    std::size_t offset = QD_ARCHIVE_HEADER_SIZE + m_entries.size() * sizeof(QD_ARCHIVE_ENTRY);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& source = m_entries[i];
        QD_ARCHIVE_ENTRY entry;
        entry.key = QD_NameHash(source.name);
        entry.size = static_cast<std::uint32_t>(source.data.size());
        entry.offset = static_cast<std::uint32_t>(offset);
        std::memcpy(image.data() + QD_ARCHIVE_HEADER_SIZE + i * sizeof(entry), &entry, sizeof(entry));
        std::uint8_t* data = image.data() + offset;
        std::memcpy(data, source.data.data(), source.data.size());
        // Inverts the copy in the image only; the stored entry stays plain, so a later Image()
        // gives the same bytes.
        QD_InvertBytes(data, source.data.size());
        offset += source.data.size();
    }
    return image;
}

void QD_ARCHIVE_WRITER::Write(const std::string& path) const {
    const std::vector<std::uint8_t> image = Image();
    const auto writeImage = [&](int fd) { return hvn::FileSystem::WriteAll(fd, image.data(), image.size()); };
    hvn::FileSystem::AtomicWriteOptions options;
    options.createFolders = false;
    options.mode = 0644;
    hvn::FileSystem::AtomicWriteFailure failure;
    if (hvn::FileSystem::WriteAtomically(hvn::Unicode::FromUTF8(path), writeImage, options, &failure)) return;
    // A failed creation concerns the temporary file, so the message names that path instead of the
    // target.
    if (failure.step == hvn::FileSystem::AtomicWriteFailure::Step::Create) {
        FailArchiveWrite("cannot create ", hvn::Unicode::ToUTF8(failure.temporaryPath), failure.code);
    }
    FailArchiveWrite("cannot write ", path, failure.code);
}
