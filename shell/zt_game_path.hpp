#pragma once
// A path a game's data names (its SAVEFOLDER), as the file system takes it. Its author wrote it for
// the game's own platform, where a backslash separates as a slash does: it is read so here, by the
// check and the write alike. The path stays inside the game's folder (the folder the player runs
// in): one that would leave it by any spelling ("..", an absolute path, a drive, a link on the way)
// is refused, with the reason, and nothing is read or written at it.
#include <filesystem>
#include <string>
#include <string_view>

// What a path and a part of it may be on Linux (PATH_MAX, NAME_MAX), in bytes of UTF-8: a name
// past them is refused before it is decoded, so that a stranger's megabytes of name cost nothing
// at each use.
inline constexpr std::size_t ZT_GAME_PATH_MOST_BYTES = 4096;
inline constexpr std::size_t ZT_GAME_PATH_MOST_PART_BYTES = 255;
// What a line shows of a game's name: its first bytes, then its length.
inline constexpr std::size_t ZT_GAME_PATH_SHOWN_BYTES = 80;

struct ZT_GAME_PATH {
    // Relative to the game's folder, UTF-8, parts joined by '/', none of them empty, "." or "..";
    // "." for the folder itself. Empty when refused.
    std::filesystem::path path;
    // Why the path is refused (UTF-8, for a log line); empty when it is taken.
    std::string refusal;
    bool Refused() const noexcept { return !refusal.empty(); }
};

// The file-system path for `named`, a game's text (code page 932 bytes), inside `base`, the game's
// folder. The parts of the path already there are looked at without following links (lstat), from
// base: a link among them is refused. A part that cannot be looked at ends the look: whatever then
// uses the path meets that failure itself.
ZT_GAME_PATH ZT_GamePath(std::string_view named, const std::filesystem::path& base = ".");

// named as text for a line: decoded from code page 932, quoted; past ZT_GAME_PATH_SHOWN_BYTES,
// its first characters and its length ("\"savesaves... (8388608 bytes)\"").
std::string ZT_GamePathText(std::string_view named);
