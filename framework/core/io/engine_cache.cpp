/*
 * Sorts a look at a cache path into three answers with the error-code form of FileSystem::Exists:
 * true is Present, false without an error is Absent, and false with an error is logged as a
 * warning and returned as Unusable.
 */
#include "framework/core/io/engine_cache.hpp"

#include <system_error>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/path_failure.hpp"

namespace hvn {

CachedFile FindCachedFile(FilePathView path, StringView without) {
    std::error_code error;
    if (FileSystem::Exists(path, error)) return CachedFile::Present;
    if (!error) return CachedFile::Absent;
    Logger.write(LogKind::Warning, U"⚠️ The engine cache folder " + FileSystem::ShownPath(EngineCacheDirectory()) +
                                       U" cannot be used: " + FileSystem::DescribeFailure(path, error) + U"; " +
                                       String(without));
    return CachedFile::Unusable;
}

} // namespace hvn
