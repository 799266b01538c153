#pragma once
// Log lines of the archive layer: a fixed text, then ": " and the file's path when one is given.
#include <string_view>

#include "framework/core/api/logger.hpp"

void QD_LogArchive(hvn::LogKind kind, std::string_view text, std::string_view path = {});
