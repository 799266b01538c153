/*
 * Names a music file by what fstat reports of its open stream, and keeps check results in a
 * mutex-guarded map under that identity. RememberCheck must come before RememberPlayable for the
 * same identity, because the latter fills in an existing entry and otherwise does nothing.
 */
#include "shell/zt_bgm_verdicts.hpp"

#include <cstdio>

#include <sys/stat.h>

#include "shell/zt_bgm_file.hpp"

namespace {

std::int64_t Nanoseconds(const timespec& t) noexcept { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

} // namespace

std::optional<ZT_BGM_IDENTITY> ZT_BgmIdentity(const std::string& name, const ZT_BGM_FILE& source) {
    struct stat info {};
    if (source.stream == nullptr || ::fstat(::fileno(source.stream), &info) != 0) return std::nullopt;
    ZT_BGM_IDENTITY file;
    file.name = name;
    file.device = static_cast<std::uint64_t>(info.st_dev);
    file.inode = static_cast<std::uint64_t>(info.st_ino);
    file.size = static_cast<std::int64_t>(info.st_size);
    file.modified = Nanoseconds(info.st_mtim);
    file.changed = Nanoseconds(info.st_ctim);
    // Musics of one archive share its device, inode, size and times, so the entry's offset and
    // size are part of the key.
    if (source.archive) {
        file.entryOffset = static_cast<std::int64_t>(source.entry.offset);
        file.entrySize = static_cast<std::int64_t>(source.entry.size);
    }
    return file;
}

std::optional<ZT_BGM_VERDICT> ZT_BGM_VERDICTS::Find(const ZT_BGM_IDENTITY& file) const {
    std::lock_guard lock(m_lock);
    const auto it = m_files.find(file);
    if (it == m_files.end()) return std::nullopt;
    return it->second;
}

void ZT_BGM_VERDICTS::RememberCheck(const ZT_BGM_IDENTITY& file, const std::string& fault, std::uint64_t setupBytes) {
    std::lock_guard lock(m_lock);
    ++m_checks;
    // A full map is emptied for a 4097th distinct identity; one already in it just has its entry
    // replaced, with playable unknown again.
    if (m_files.size() >= kMaxFiles && m_files.find(file) == m_files.end()) m_files.clear();
    m_files[file] = ZT_BGM_VERDICT{fault, std::nullopt, setupBytes};
}

void ZT_BGM_VERDICTS::RememberPlayable(const ZT_BGM_IDENTITY& file, bool playable) {
    std::lock_guard lock(m_lock);
    if (const auto it = m_files.find(file); it != m_files.end()) it->second.playable = playable;
}

std::uint64_t ZT_BGM_VERDICTS::Checks() const {
    std::lock_guard lock(m_lock);
    return m_checks;
}
