#pragma once
// The start the player and the headless runner share, so that what the runner plays is what the
// player would: the archive mounted and unmounted under one name, the project read from the
// archive's first entry, parsed, loaded and checked, and the settings given their start-up values.
// Application thread; one archive at a time.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/text/string.hpp"
#include "shell/zt_player_settings.hpp"

class QD_PROJECT;

// An archive mounted while this lives, under the path's bytes as the caller has them: the player's
// Shift-JIS constant, the runner's command line as the system gave it. The file is opened by
// those bytes and the registry keys the archive by them, so the unmount gives the same ones.
class ZT_MOUNTED_ARCHIVE {
public:
    // Throws hvn::Error holding QD_ARCHIVE::Mount's reason ("file not found", "CRC error", ...)
    // when the archive does not mount.
    explicit ZT_MOUNTED_ARCHIVE(std::string path);
    ~ZT_MOUNTED_ARCHIVE();
    ZT_MOUNTED_ARCHIVE(const ZT_MOUNTED_ARCHIVE&) = delete;
    ZT_MOUNTED_ARCHIVE& operator=(const ZT_MOUNTED_ARCHIVE&) = delete;

    // The bytes the archive is mounted under.
    const std::string& Name() const noexcept { return m_name; }

private:
    std::string m_name;
};

struct ZT_PROJECT_START {
    // The archive as the error texts name it.
    std::string archiveShown;
    // The player's rule: when set, the project's EXENAME must name exactly this archive path
    // (ZT_ArchiveNameMatches).
    std::optional<hvn::String> namedArchive;
    // When not empty, the project data read in place of the first entry of the first mounted
    // archive (crafted and fuzzed games); the archive still gives the media.
    std::span<const std::uint8_t> projectData;
};

// With the loader running and the archive mounted: reads the project data into `image` (the
// project reads parts of it in place, so it must live as long), parses it and loads `project` in
// run-time mode; returns the data's version word (the root's QDDVER, 0 when absent). Throws
// hvn::Error, with the text the player logs, when the archive holds no project data, the data is
// damaged, the project holds no assets, or it belongs to another archive.
std::int32_t ZT_StartProject(QD_PROJECT& project, std::vector<std::uint32_t>& image, const ZT_PROJECT_START& start);

// The settings as the game starts with them, before score.bin's options come over them: Main's
// first values (windowed, no v-sync, the project's window ratio, volumes 40, the system's
// language), then the project's defaults (ZT_ResetSettings). Scripts read these words
// (ZT_HOST::SettingWord), so the player and the runner give them alike. Returns the v-sync flag.
std::int32_t ZT_StartSettings(ZT_PLAYER_SETTINGS& settings, QD_PROJECT& project);
