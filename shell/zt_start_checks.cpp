#include "shell/zt_start_checks.hpp"

#include <string>

#include "framework/core/text/unicode.hpp"
#include "ruk/sjis.hpp"

hvn::String ZT_DataVersionText(std::int32_t v) {
    const std::int32_t major = (v >> 12) & 0xFFF;
    const std::int32_t minor = (v >> 16) & 0x7F;
    const std::int32_t patch = v & 0xFFF;
    return hvn::Unicode::FromUTF8("Ver " + std::to_string(major) + "." + std::to_string(minor) + "." +
                                  std::to_string(patch));
}

hvn::String ZT_ExpectedArchiveName(const std::string& exeNameSjis) {
    const hvn::String name = exeNameSjis.empty() ? hvn::String(U"GAME") : ruk::SjisToString(exeNameSjis);
    return name + U".DAT";
}

bool ZT_ArchiveNameMatches(const std::string& exeNameSjis, const hvn::String& archivePath) {
    return ZT_ExpectedArchiveName(exeNameSjis) == archivePath;
}
