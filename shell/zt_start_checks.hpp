#pragma once
// What Main checks and derives from the project data before it starts the game.
#include <cstdint>
#include <string>

#include "framework/core/text/string.hpp"

// The player's own names (its string table): the archive and the splash image, in the current folder.
inline constexpr const char32_t* ZT_ARCHIVE_PATH = U"kortemvalise.DAT";
inline constexpr const char32_t* ZT_SPLASH_PATH = U"kortemvalise.BIN";

// "Ver a.b.c" of QDDVER: a = bits 12-23, b = bits 16-22, c = bits 0-11 (a and b share bits).
hvn::String ZT_DataVersionText(std::int32_t qddver);

// The archive name the project belongs to: EXENAME (Shift-JIS), or "GAME" when empty, + ".DAT".
hvn::String ZT_ExpectedArchiveName(const std::string& exeNameSjis);

// The archive path must equal the expected name exactly: case-sensitive, no path folding.
bool ZT_ArchiveNameMatches(const std::string& exeNameSjis, const hvn::String& archivePath);
