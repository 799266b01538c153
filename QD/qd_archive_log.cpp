/*
 * Joins a UTF-8 message and an optional path into one line, handed to the logger in one write.
 */
#include "QD/qd_archive_log.hpp"

#include "framework/core/text/unicode.hpp"

void QD_LogArchive(hvn::LogKind kind, std::string_view text, std::string_view path) {
    hvn::String line = hvn::Unicode::FromUTF8(text);
    if (!path.empty()) {
        line.append(U": ");
        line.append(hvn::Unicode::FromUTF8(path));
    }
    hvn::Logger.write(kind, line);
}
