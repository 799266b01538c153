/*
 * Turns a mounted archive, or data handed in by the caller, into a loaded project. The bytes are
 * copied into a buffer of 32-bit words, parsed into a node tree and loaded from there, and a
 * failed check ends the start with an hvn::Error. Without supplied data the bytes come through the
 * loader's queue, so the loader must be running and the archive mounted first. The start values of
 * the settings are laid down separately, once the project is there to give its defaults.
 */
#include "shell/zt_project_start.hpp"

#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "QD/qd_archive.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_settings_reset.hpp"
#include "shell/zt_start_checks.hpp"

namespace {

[[noreturn]] void Refuse(const std::string& utf8) { throw hvn::Error(hvn::Unicode::FromUTF8(utf8)); }

// The first entry of the first archive, as the player has always read its project data; empty
// when there is none.
std::vector<std::uint32_t> ReadFirstEntry(std::size_t& size) {
    size = 0;
    QD_BUFFER slot;
    std::int32_t id = -1;
    std::uint32_t entrySize = 0;
    {
        // The lock covers finding the entry, copying its size and queueing the request, and is
        // released before the wait below. Nothing after this block touches the archive list.
        const std::lock_guard lock(QD_LOADER::Lock());
        QD_LOADER::ArchiveList& archives = QD_LOADER::Archives();
        if (!archives.empty() && archives.front()->EntryCount() > 0) {
            const QD_ARCHIVE_ENTRY* entry = &archives.front()->Entries()[0];
            entrySize = entry->size;
            id = QD_LOADER::AddRequest(archives.front(), entry, &slot)->id;
        }
    }
    // Still -1 when no archive is mounted or the first one is empty: no request exists to wait
    // for.
    if (id == -1) {
        return {};
    }
    while (!QD_LOADER::IsDone(id)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (slot == nullptr || entrySize == 0 || entrySize > static_cast<std::uint32_t>(INT32_MAX)) {
        return {};
    }
    // The tree is read in place and wants its words aligned.
    std::vector<std::uint32_t> image((static_cast<std::size_t>(entrySize) + 3) / 4, 0);
    // The buffer is rounded up to whole words: 10 bytes take 3 words, with 2 zero bytes at the
    // end. The size handed back stays 10, because the caller compares it with the length parsed.
    std::memcpy(image.data(), slot.get(), entrySize);
    size = entrySize;
    return image;
}

} // namespace

ZT_MOUNTED_ARCHIVE::ZT_MOUNTED_ARCHIVE(std::string path) : m_name(std::move(path)) {
    std::string reason;
    // A throw from the constructor means the destructor never runs, so a mount that failed is not
    // unmounted.
    if (!QD_ARCHIVE::Mount(m_name.c_str(), &reason)) {
        Refuse(reason);
    }
}

ZT_MOUNTED_ARCHIVE::~ZT_MOUNTED_ARCHIVE() { QD_ARCHIVE::Unmount(m_name.c_str()); }

std::int32_t ZT_StartProject(QD_PROJECT& project, std::vector<std::uint32_t>& image, const ZT_PROJECT_START& start) {
    std::size_t size = start.projectData.size();
    if (size > 0) {
        image.assign((size + 3) / 4, 0);
        std::memcpy(image.data(), start.projectData.data(), size);
    } else {
        image = ReadFirstEntry(size);
    }
    if (image.empty()) {
        Refuse("The archive holds no project data: " + start.archiveShown);
    }
    QD_NODE root;
    std::string damage;
    try {
        // A tree that parses without error but covers only 90 of 100 bytes is refused as well.
        if (static_cast<std::size_t>(root.Parse(image.data(), size)) != size) {
            damage = "its tree ends before the entry does";
        }
    } catch (const QD_NODE_ERROR& error) {
        damage = error.what();
    }
    if (!damage.empty()) {
        Refuse("The project data is damaged: " + start.archiveShown + ": " + damage);
    }
    project.runtimeMode = true;
    project.Load(root);
    if (project.managers.Count() == 0) {
        Refuse("The project holds no assets: " + start.archiveShown);
    }
    // The project is already loaded here, so a throw leaves it filled.
    if (start.namedArchive && !ZT_ArchiveNameMatches(project.EXENAME, *start.namedArchive)) {
        throw hvn::Error(U"The archive belongs to another program: its project names " +
                         ZT_ExpectedArchiveName(project.EXENAME) + U", the player reads " + *start.namedArchive);
    }
    return QD_ReadInt(root, "QDDVER", 0);
}

std::int32_t ZT_StartSettings(ZT_PLAYER_SETTINGS& settings, QD_PROJECT& project) {
    settings.FullScreen = 0;
    settings.NoVSync = 1;
    settings.SizeScale = 0;
    settings.VolBgm = 40;
    settings.VolSe = 40;
    settings.Lang = -1;
    // Runs last, so whatever the project's defaults set wins over the values above.
    return ZT_ResetSettings(settings, project, false);
}
