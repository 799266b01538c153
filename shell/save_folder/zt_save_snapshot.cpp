#include "shell/save_folder/zt_save_snapshot.hpp"

#include <utility>

#include "shell/zt_save_file.hpp"

namespace {

constexpr const char* kFallbackLogName = "ZT_SAVE_SNAPSHOT";

} // namespace

ZT_SAVE_SNAPSHOT::ZT_SAVE_SNAPSHOT(WRITER writer, ZT_SAVE_FOLDER* folder)
    : m_ownFolder(folder == nullptr ? std::make_unique<ZT_SAVE_FOLDER>() : nullptr),
      m_folder(folder == nullptr ? *m_ownFolder : *folder),
      m_writer(writer ? std::move(writer)
                      : WRITER([this](const IMAGE& image, const std::string& logName, COMPRESSED_FILE_FLUSH flush) {
                            return m_folder.WriteScore(image, logName, flush);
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
