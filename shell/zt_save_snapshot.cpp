#include "shell/zt_save_snapshot.hpp"

#include <utility>

#include "shell/zt_save_file.hpp"

namespace {

constexpr const char* kFallbackLogName = "ZT_SAVE_SNAPSHOT";

// Why a file that may not be replaced is not.
std::string Refusal(ZT_SAVE_SNAPSHOT::OLD_FILE oldFile) {
    switch (oldFile) {
    case ZT_SAVE_SNAPSHOT::OLD_FILE::Unread: return "the game ended before the file was read";
    case ZT_SAVE_SNAPSHOT::OLD_FILE::Unreadable: return "the file could not be read when loading";
    case ZT_SAVE_SNAPSHOT::OLD_FILE::Unlocked: return "the save folder could not be locked";
    case ZT_SAVE_SNAPSHOT::OLD_FILE::Replaceable: break;
    }
    return "it may be replaced";
}

} // namespace

ZT_SAVE_SNAPSHOT::ZT_SAVE_SNAPSHOT(WRITER writer, ZT_SAVE_FOLDER* folder)
    : m_ownFolder(folder == nullptr ? std::make_unique<ZT_SAVE_FOLDER>() : nullptr),
      m_folder(folder == nullptr ? *m_ownFolder : *folder),
      m_writer(writer ? std::move(writer)
                      : WRITER([this](const IMAGE& image, const std::string& logName, COMPRESSED_FILE_FLUSH flush) {
                            return WriteKnown(image, logName, flush);
                        })) {}

void ZT_SAVE_SNAPSHOT::Store(IMAGE image) {
    auto stored = std::make_shared<const IMAGE>(std::move(image));
    std::lock_guard lock(m_mutex);
    m_image = std::move(stored);
}

bool ZT_SAVE_SNAPSHOT::Save(IMAGE image, const std::string& logName) {
    return SaveImage(std::move(image), logName, true);
}

bool ZT_SAVE_SNAPSHOT::SaveDuringPlay(IMAGE image, const std::string& logName) {
    return SaveImage(std::move(image), logName, false);
}

bool ZT_SAVE_SNAPSHOT::SaveImage(IMAGE image, const std::string& logName, bool mayBeTheShutdowns) {
    const auto saved = std::make_shared<const IMAGE>(std::move(image));
    STATE state = STATE::Open;
    {
        std::lock_guard lock(m_mutex);
        m_image = saved;
        state = m_state;
    }
    if (state == STATE::FallbackRan) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + saved->path.string() +
                                            ": not saved, the process is ending after its last-resort save");
        return false;
    }
    // Only the game thread closes: a state read Open stays so through the write, unless the
    // fallback begins, which writes this same image.
    if (!mayBeTheShutdowns && state != STATE::Open) {
        return true;
    }
    const bool written = m_writer(*saved, logName, COMPRESSED_FILE_FLUSH::Flushed);
    if (written && mayBeTheShutdowns) {
        std::lock_guard lock(m_mutex);
        if (m_state == STATE::Closed) {
            m_state = STATE::ShutdownSaved;
        }
    }
    return written;
}

void ZT_SAVE_SNAPSHOT::Close() {
    std::lock_guard lock(m_mutex);
    if (m_state == STATE::Open) {
        m_state = STATE::Closed;
    }
}

ZT_SAVE_SNAPSHOT::FALLBACK ZT_SAVE_SNAPSHOT::WriteFallback() {
    std::shared_ptr<const IMAGE> image;
    {
        std::lock_guard lock(m_mutex);
        // Closed: the shutdown's save has not been written (it has not begun, it failed, or it is
        // under way and may never end); the snapshot is what it would have written, up to its
        // last frames.
        if (m_state == STATE::ShutdownSaved || m_state == STATE::FallbackRan) {
            return FALLBACK::Skipped;
        }
        m_state = STATE::FallbackRan;
        image = m_image;
    }
    if (image == nullptr) {
        ZT_LogLine(hvn::LogKind::Error, std::string(kFallbackLogName) + ": nothing to save yet");
        return FALLBACK::Failed;
    }
    return m_writer(*image, kFallbackLogName, COMPRESSED_FILE_FLUSH::Unflushed) ? FALLBACK::Written : FALLBACK::Failed;
}

void ZT_SAVE_SNAPSHOT::SetKnownFile(const std::filesystem::path& path, const ZT_FILE_STATE& state) {
    std::lock_guard lock(m_mutex);
    m_knownPath = path;
    m_known = state;
}

ZT_FILE_STATE ZT_SAVE_SNAPSHOT::KnownFile(const std::filesystem::path& path) const {
    std::lock_guard lock(m_mutex);
    return path == m_knownPath ? m_known : ZT_FILE_STATE::Missing();
}

bool ZT_SAVE_SNAPSHOT::WriteKnown(const IMAGE& image, const std::string& logName, COMPRESSED_FILE_FLUSH flush) {
    if (image.oldFile != OLD_FILE::Replaceable) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + image.path.string() + ": not saved, " + Refusal(image.oldFile));
        return false;
    }
    const ZT_KEEP_DISPLACED keep = [&](const std::filesystem::path& displaced) {
        return m_folder.KeepReplacedSave(displaced, image.path, image.titleHash, logName);
    };
    // The shutdown's save and the fallback may write at once: each swap reads what is known and
    // records what it placed in one step, so the second replaces the first's file as this run's.
    const COMPRESSED_FILE_REPLACE replace = [&](const std::filesystem::path& temporary,
                                                const std::filesystem::path& path) {
        std::lock_guard swap(m_swapMutex);
        ZT_FILE_STATE placed;
        if (!ZT_ReplaceKnownFile(temporary, path, KnownFile(image.path), keep, &placed)) {
            return false;
        }
        SetKnownFile(image.path, placed);
        return true;
    };
    return ZT_WriteImage(image.folder, image.tree, image.path, logName, replace, flush);
}
