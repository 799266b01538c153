#pragma once
// A replay's file name in the save folder, from its player type and number (Part of the replay
// files' naming: "replay%02d%02d.bin" below 100, "replay%02d_%010d.bin" from 100 on), and a name
// read back as the replay it is. Names are compared as a case-insensitive folder (an NTFS, exFAT
// or CIFS share, ext4 with casefold) compares them: ASCII letters folded, so "REPLAY0000.BIN" is
// replay 0 of type 0 there.
#include <optional>
#include <string>
#include <string_view>

#include "shell/save_folder/zt_listed_replays.hpp"

std::string ZT_ReplayFileName(const ZT_REPLAY_KEY& key);
// The replay whose file name is name (ASCII case folded); nothing for any other name.
std::optional<ZT_REPLAY_KEY> ZT_ReplayOfName(std::string_view name);

// name with its ASCII letters in lower case.
std::string ZT_FoldedName(std::string_view name);
