#include "shell/zt_game_need.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "QD/qd_archive.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_sound.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image_format.hpp"
#include "shell/zt_se_voice.hpp"

namespace {

// Enough for any header the picture formats state their size in before the pixels (a JPEG's
// frame after its tables and a large EXIF block).
constexpr std::size_t kPictureHead = std::size_t{256} << 10;
// A sound effect's file is short; one past this is counted as unknown rather than read whole.
constexpr std::size_t kMostSoundFile = std::size_t{8} << 20;

// A picture's pixels as its texture holds them; nothing known when its header does not tell.
bool PictureBytes(const hvn::IHalvernImageFormat* registry, const std::string& name, std::int64_t& bytes) {
    std::vector<std::uint8_t> head;
    if (!QD_ARCHIVE::ReadHead(name.c_str(), kPictureHead, head) || head.empty()) {
        return false;
    }
    if (registry == nullptr) {
        bytes = 0; // nothing decodes here
        return true;
    }
    const hvn::ReaderView reader(head.data(), head.size());
    const hvn::FilePath path = hvn::Unicode::FromUTF8(name);
    const hvn::Point size = registry->getSize(reader, path);
    if (size.x <= 0 || size.y <= 0) {
        return false;
    }
    bytes = std::int64_t{size.x} * size.y * 4;
    return true;
}

bool SoundBytes(const std::string& name, std::int64_t& bytes) {
    std::vector<std::uint8_t> file;
    std::uint64_t whole = 0;
    if (!QD_ARCHIVE::ReadHead(name.c_str(), kMostSoundFile, file, &whole) || whole > file.size()) {
        return false;
    }
    const ZT_SE_STATED stated = ZT_StatedSe(file.data(), file.size());
    if (!stated.known) {
        return false;
    }
    // A sound past the bound never plays, at any limit.
    bytes = stated.samplesBytes <= ZT_MAX_SE_BYTES ? static_cast<std::int64_t>(stated.samplesBytes) : 0;
    return true;
}

} // namespace

ZT_GAME_NEED ZT_WholeGameNeed(const QD_PROJECT& project, std::int64_t fixedBytes,
                              const hvn::IHalvernImageFormat* pictures) {
    ZT_GAME_NEED need{fixedBytes, true};
    std::set<std::string> counted;
    for (const QD_MNG* mng : project.managers) {
        if (QD_MngCast<QD_MUSIC>(mng) != nullptr) {
            continue; // streamed: its buffers are in the fixed holdings
        }
        const bool sound = QD_MngCast<QD_SOUND>(mng) != nullptr;
        QD_FILE_LIST files;
        mng->CollectFiles(files);
        for (const std::string& name : files) {
            if (!counted.insert(name).second) {
                continue;
            }
            std::int64_t bytes = 0;
            if (sound ? SoundBytes(name, bytes) : PictureBytes(pictures, name, bytes)) {
                need.bytes += bytes;
            } else {
                need.complete = false;
            }
        }
    }
    return need;
}
