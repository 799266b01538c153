// Arbitrary bytes as a data archive: Mount either rejects them or yields a directory whose every
// entry can be requested and served (read and inverted within the file), and every lookup and
// Unmount works on it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "QD/qd_archive.hpp"
#include "QD/qd_loader.hpp"

namespace {

// The archive lives in a memory file, reached by path as the player reaches a real one.
struct MemoryFile {
    int fd = ::memfd_create("fuzz_qd_archive", MFD_CLOEXEC);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
};

bool Store(const MemoryFile& file, const std::uint8_t* data, std::size_t size) {
    if (::ftruncate(file.fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(file.fd, data + done, size - done, static_cast<off_t>(done));
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

constexpr std::size_t kMaxRequests = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile file;
    if (file.fd < 0 || !Store(file, data, size)) std::abort();
    if (!QD_ARCHIVE::Mount(file.path.c_str())) return 0;

    std::vector<QD_BUFFER> slots(kMaxRequests);
    std::vector<std::int32_t> ids;
    std::vector<QD_ARCHIVE_ENTRY> entries;
    {
        std::lock_guard lock(QD_LOADER::Lock());
        const auto archive = QD_LOADER::Archives().back();
        for (const QD_ARCHIVE_ENTRY& entry : archive->Entries()) {
            if (ids.size() == kMaxRequests) break;
            if (entry.offset + std::uint64_t{entry.size} > size) std::abort(); // Mount let it past
            // The index finds the first entry of the key, as a walk of the directory does.
            const auto first = std::find_if(archive->Entries().begin(), archive->Entries().end(),
                                            [&entry](const QD_ARCHIVE_ENTRY& e) { return e.key == entry.key; });
            if (archive->Find(entry.key) != &*first) std::abort();
            ids.push_back(QD_LOADER::AddRequest(archive, &entry, &slots[ids.size()])->id);
            entries.push_back(entry);
        }
    }
    QD_BUFFER byName;
    const std::int32_t named = QD_ARCHIVE::LoadFile("project", &byName);
    (void)QD_ARCHIVE::GetFileSize("project");

    // No loader thread runs: each poll serves the oldest request.
    for (std::int32_t id : ids) {
        while (!QD_LOADER::IsDone(id)) {
        }
    }
    while (!QD_LOADER::IsDone(named)) {
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The entry's bytes come back as the inverse of what the file holds there.
        const std::uint8_t* bytes = slots[i].get();
        for (std::uint32_t j = 0; j < entries[i].size; ++j) {
            if (bytes[j] != static_cast<std::uint8_t>(~data[entries[i].offset + j])) std::abort();
        }
    }
    QD_ARCHIVE::Unmount(file.path.c_str());
    return 0;
}
