#include "shell/save_folder/zt_save_folder.hpp"

#include <system_error>

#include "QD/qd_node_read.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kRankingTypes = 10;
constexpr std::int32_t kRankingSize = 100;

// Why a score.bin that may not be replaced is not.
std::string Refusal(ZT_OLD_FILE oldFile) {
    switch (oldFile) {
    case ZT_OLD_FILE::Unread: return "the game ended before the file was read";
    case ZT_OLD_FILE::Unreadable: return "the file could not be read when loading";
    case ZT_OLD_FILE::Unlocked: return "the save folder could not be locked";
    case ZT_OLD_FILE::Replaceable: break;
    }
    return "it may be replaced";
}

} // namespace

ZT_FOUND_SAVE ZT_FindSave(const fs::path& path, std::uint32_t titleHash, const std::string& logName) {
    ZT_FOUND_SAVE found;
    bool unreadable = false;
    found.tree = ZT_LoadTree(path, ZT_SCORE_MAX_CONTENT, logName, &unreadable);
    if (unreadable) {
        found.kind = ZT_FOUND_SAVE::KIND::Unreadable;
    } else if (found.tree == nullptr) {
        // Nothing to read: an empty file, one too large or not a tree, a link to nothing are damaged.
        const bool missing = ZT_FileStateAt(path).kind == ZT_FILE_STATE::KIND::Missing;
        found.kind = missing ? ZT_FOUND_SAVE::KIND::Missing : ZT_FOUND_SAVE::KIND::Damaged;
    } else {
        found.kind = ZT_FOUND_SAVE::KIND::Save;
        const QD_NODE_RECORD* version = found.tree->root.Find("VERSION");
        found.hash = version != nullptr && version->Int() == ZT_SCORE_VERSION
                         ? static_cast<std::uint32_t>(QD_ReadInt(found.tree->root, "HASH", 0))
                         : titleHash;
    }
    return found;
}

std::string ZT_SaveKind(const ZT_FOUND_SAVE& found, std::uint32_t titleHash) {
    if (found.kind == ZT_FOUND_SAVE::KIND::Damaged) {
        return "a damaged file";
    }
    return found.hash == titleHash ? "a save of this game" : "another game's save";
}

std::vector<ZT_REPLAY_KEY> ZT_SavedReplays(const QD_NODE& root) {
    std::vector<ZT_REPLAY_KEY> listed;
    for (std::int32_t type = 0; type < kRankingTypes; ++type) {
        for (std::int32_t k = 0; k < kRankingSize; ++k) {
            // As ZT_SCORE::Read finds an entry: a missing one reads as REPLAY 0.
            const QD_NODE& entry = *root.FindIndexedChild("BUF", type * 1000 + k);
            const std::int32_t replay = QD_ReadInt(entry, "REPLAY", 0);
            if (replay >= 0) {
                listed.push_back({QD_ReadInt(entry, "TYPE", 0), replay});
            }
        }
    }
    return listed;
}

void ZT_SAVE_FOLDER::Note(const ZT_FOUND_SAVE& found) {
    if (found.kind != ZT_FOUND_SAVE::KIND::Save || found.tree == nullptr) {
        return;
    }
    const std::vector<ZT_REPLAY_KEY> listed = ZT_SavedReplays(found.tree->root);
    std::lock_guard lock(m_mutex);
    m_listed.insert(listed.begin(), listed.end());
}

void ZT_SAVE_FOLDER::ReadKeptSaves(const fs::path& scorePath, std::uint32_t titleHash) {
    {
        std::lock_guard lock(m_mutex);
        m_listed.clear();
    }
    const fs::path folder = scorePath.has_parent_path() ? scorePath.parent_path() : fs::path(".");
    const std::string prefix = scorePath.filename().string() + ".game-";
    std::error_code code;
    std::size_t seen = 0;
    for (fs::directory_iterator it(folder, code), end; !code && it != end && seen < ZT_MAX_DAMAGED_SCAN;
         it.increment(code), ++seen) {
        std::error_code ignored;
        if (it->path().filename().string().starts_with(prefix) &&
            it->symlink_status(ignored).type() == fs::file_type::regular) {
            Note(ZT_FindSave(it->path(), titleHash, "ZT_SAVE_FOLDER"));
        }
    }
    if (code) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + folder.string() + ": the kept saves could not be listed (" +
                                              code.message() + "): replays they name may be numbered again");
    }
}

void ZT_SAVE_FOLDER::HoldLock(std::unique_ptr<ZT_SAVE_LOCK> lock) {
    if (lock != nullptr && lock->State() != ZT_SAVE_LOCK::STATE::Held) {
        m_unlocked = true;
    }
    m_lock = std::move(lock);
}

void ZT_SAVE_FOLDER::SetKnownFile(const fs::path& path, const ZT_FILE_STATE& state) {
    std::lock_guard lock(m_mutex);
    m_known[path] = state;
}

ZT_FILE_STATE ZT_SAVE_FOLDER::KnownFile(const fs::path& path) const {
    std::lock_guard lock(m_mutex);
    const auto known = m_known.find(path);
    return known != m_known.end() ? known->second : ZT_FILE_STATE::Missing();
}

bool ZT_SAVE_FOLDER::WriteScore(const ZT_SAVE_IMAGE& image, const std::string& logName, COMPRESSED_FILE_FLUSH flush) {
    const ZT_OLD_FILE oldFile = m_unlocked ? ZT_OLD_FILE::Unlocked : image.oldFile;
    if (oldFile != ZT_OLD_FILE::Replaceable) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + image.path.string() + ": not saved, " + Refusal(oldFile));
        return false;
    }
    const ZT_KEEP_DISPLACED keep = [&](const fs::path& displaced) {
        return KeepReplacedSave(displaced, image.path, image.titleHash, logName);
    };
    // Each swap reads what is known and records what it placed in one step.
    const COMPRESSED_FILE_REPLACE replace = [&](const fs::path& temporary, const fs::path& path) {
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

bool ZT_SAVE_FOLDER::Lists(const ZT_REPLAY_KEY& key) const {
    std::lock_guard lock(m_mutex);
    return m_listed.contains(key);
}

ZT_KEPT_FILE ZT_SAVE_FOLDER::KeepSave(const fs::path& path, const ZT_FOUND_SAVE& found, const fs::path& from) {
    const ZT_KEPT_FILE kept = ZT_KeepSaveFile(path, found.hash, from);
    if (!kept.error) {
        Note(found);
    }
    return kept;
}

bool ZT_SAVE_FOLDER::KeepReplacedSave(const fs::path& displaced, const fs::path& path, std::uint32_t titleHash,
                                      const std::string& logName) {
    const ZT_FOUND_SAVE found = ZT_FindSave(displaced, titleHash, logName);
    const std::string head = logName + " " + path.string() + ": ";
    switch (found.kind) {
    case ZT_FOUND_SAVE::KIND::Missing: return true; // gone meanwhile: nothing is lost
    case ZT_FOUND_SAVE::KIND::Unreadable:
        ZT_LogLine(hvn::LogKind::Error, head + "a file that cannot be read stands there in place of the one this run "
                                               "read or wrote: not saved over");
        return false;
    case ZT_FOUND_SAVE::KIND::Damaged:
    case ZT_FOUND_SAVE::KIND::Save: break;
    }
    const ZT_KEPT_FILE kept = found.kind == ZT_FOUND_SAVE::KIND::Save ? KeepSave(path, found, displaced)
                                                                      : ZT_KeepDamagedFile(path, displaced);
    const std::string what = ZT_SaveKind(found, titleHash);
    if (kept.error) {
        ZT_LogLine(hvn::LogKind::Error, head + what + " stands there in place of the one this run read or wrote, and "
                                               "could not be kept as " + kept.name.string() + " (" +
                                               kept.error.message() + "): not saved over");
        return false;
    }
    ZT_LogLine(hvn::LogKind::Warning, head + what + " stood there in place of the one this run read or wrote: kept as " +
                                          kept.name.string());
    return true;
}

ZT_SAVE_FOLDER::REPLAY_WRITE ZT_SAVE_FOLDER::WriteReplay(const fs::path& folder, const std::vector<std::uint8_t>& image,
                                                         const fs::path& path, const ZT_REPLAY_KEY& key,
                                                         bool scoreKept, const std::string& logName) {
    if (m_unlocked) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + path.string() + ": not saved, " + Refusal(ZT_OLD_FILE::Unlocked));
        return REPLAY_WRITE::Failed;
    }
    ZT_FILE_STATE known = ZT_FileStateAt(path);
    {
        std::lock_guard lock(m_mutex);
        const auto written = m_known.find(path);
        const bool own = written != m_known.end() && written->second == known;
        if (known.kind == ZT_FILE_STATE::KIND::Present && !own) {
            const char* why = scoreKept                ? "the score.bin that could not be read may list it"
                              : m_listed.contains(key) ? "a save kept aside in the save folder lists it"
                                                       : nullptr;
            if (why != nullptr) {
                ZT_LogLine(hvn::LogKind::Warning,
                           logName + " " + path.string() + ": not saved over the replay there, " + why);
                return REPLAY_WRITE::Refused;
            }
        }
    }
    // Whatever takes the name between the look above and the write's swap is not this run's to replace.
    const ZT_KEEP_DISPLACED refuse = [&](const fs::path&) {
        ZT_LogLine(hvn::LogKind::Error,
                   logName + " " + path.string() + ": another file took the name during the write: not saved over");
        return false;
    };
    const COMPRESSED_FILE_REPLACE replace = [&](const fs::path& temporary, const fs::path& target) {
        ZT_FILE_STATE placed;
        if (!ZT_ReplaceKnownFile(temporary, target, known, refuse, &placed)) {
            return false;
        }
        SetKnownFile(path, placed);
        return true;
    };
    return ZT_WriteImage(folder, image, path, logName, replace) ? REPLAY_WRITE::Written : REPLAY_WRITE::Failed;
}
