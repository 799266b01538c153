#include "shell/zt_game_need.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "QD/qd_archive.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_texture.hpp"
#include "QD/runtime/zt_sound.hpp"
#include "framework/core/api/log_hold.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image_format.hpp"
#include "shell/zt_se_voice.hpp"

namespace {

// Enough for any header the picture formats state their size in before the pixels (a JPEG's
// frame after its tables and a large EXIF block).
constexpr std::size_t kPictureHead = std::size_t{256} << 10;
// A picture whose codec decodes from a copy of its file is read whole to be counted, up to this;
// past it, it counts as unknown.
constexpr std::uint64_t kMostWholePicture = std::uint64_t{16} << 20;
// A sound effect's file is short; one past this is counted as unknown rather than read whole.
constexpr std::size_t kMostSoundFile = std::size_t{8} << 20;

// The head of a file, read as the whole of it: its size is the file's, and what lies past the head
// reads as the end of the file. A codec tests what a header states against the size before it
// reads on.
class HEAD_READER final : public hvn::IReader {
public:
    HEAD_READER(std::span<const std::uint8_t> head, std::int64_t size) : m_head(head), m_size(size) {}
    bool isOpen() const override { return true; }
    hvn::int64 size() const override { return m_size; }
    hvn::int64 getPos() const override { return m_pos; }
    bool setPos(hvn::int64 pos) override {
        if (pos < 0 || pos > m_size) {
            return false;
        }
        m_pos = pos;
        return true;
    }
    hvn::int64 skip(hvn::int64 offset) override {
        m_pos = std::clamp<hvn::int64>(m_pos + offset, 0, m_size);
        return m_pos;
    }
    hvn::int64 read(void* dst, hvn::int64 pos, hvn::int64 size) override {
        const hvn::int64 got = lookahead(dst, pos, size);
        m_pos = pos + got;
        return got;
    }
    hvn::int64 read(void* dst, hvn::int64 size) override { return read(dst, m_pos, size); }
    bool supportsLookahead() const override { return true; }
    hvn::int64 lookahead(void* dst, hvn::int64 pos, hvn::int64 size) const override {
        const auto held = static_cast<hvn::int64>(m_head.size());
        if (pos < 0 || pos >= held || size <= 0) {
            return 0;
        }
        const hvn::int64 got = std::min(size, held - pos);
        std::memcpy(dst, m_head.data() + pos, static_cast<std::size_t>(got));
        return got;
    }
    hvn::int64 lookahead(void* dst, hvn::int64 size) const override { return lookahead(dst, m_pos, size); }

private:
    std::span<const std::uint8_t> m_head;
    hvn::int64 m_size;
    hvn::int64 m_pos = 0;
};

// What a picture file's decode asks for its pixels, asked for nothing but its file's copy (which
// its codec tests its headers and tables in, as a decode does, when it decodes from a copy): the
// decode stops at its pixel charge, which a file that never decodes never reaches, and asks it at
// the size it decodes to. Its log lines are the decode's own, not the count's.
struct PICTURE_ASK {
    bool pixels = false;    // the pixels were asked for, `bytes` of them
    bool wholeFile = false; // the codec asked for a copy of more of the file than it was given
    std::uint64_t bytes = 0;
};

PICTURE_ASK AskedPixels(const hvn::IHalvernImageFormat& registry, std::span<const std::uint8_t> held,
                        std::int64_t fileSize, const std::string& name) {
    using Holding = hvn::ImageDecodeLimit::Holding;
    PICTURE_ASK asked;
    hvn::ImageDecodeLimit asksNothing;
    asksNothing.reserve = [&](std::uint64_t bytes, Holding what) {
        if (what == Holding::FileCopy) {
            asked.wholeFile = bytes > held.size();
            return !asked.wholeFile;
        }
        if (what == Holding::Pixels) {
            asked.pixels = true;
            asked.bytes = bytes;
        }
        return false;
    };
    HEAD_READER file(held, fileSize);
    hvn::LogHold log;
    {
        const hvn::LogHold::Scope scope(log);
        (void)registry.decode(file, QD_TEXTURE::FormatOfFile(&registry, name), asksNothing);
    }
    log.discard();
    return asked;
}

// A picture's pixels as its texture holds them, at the size its decode asks for when it gets that
// far (nothing when it does not: it never decodes), from the file's first bytes `head` of its
// `size`; `readWhole` reads all of it into `head`, where the codec decodes from a copy. Nothing
// known when the part of the file the count read cannot tell.
bool CountPicture(const hvn::IHalvernImageFormat& registry, const std::string& name, std::vector<std::uint8_t>& head,
                  std::int64_t size, const std::function<bool(std::vector<std::uint8_t>&)>& readWhole,
                  std::int64_t& bytes) {
    size = std::max<std::int64_t>(size, static_cast<std::int64_t>(head.size()));
    PICTURE_ASK asked = AskedPixels(registry, head, size, name);
    if (asked.wholeFile && static_cast<std::uint64_t>(size) <= kMostWholePicture && readWhole(head) &&
        head.size() == static_cast<std::uint64_t>(size)) {
        asked = AskedPixels(registry, head, size, name);
    }
    if (asked.pixels) {
        bytes = static_cast<std::int64_t>(asked.bytes); // sides within Image::MaxSide: no overflow
        return true;
    }
    // A decode that stopped where the count's bytes ended may have gone on in the whole file.
    bytes = 0;
    return !asked.wholeFile && static_cast<std::uint64_t>(size) <= head.size();
}

bool PictureBytes(const hvn::IHalvernImageFormat* registry, const std::string& name, std::int64_t& bytes) {
    std::vector<std::uint8_t> head;
    std::uint64_t whole = 0;
    if (!QD_ARCHIVE::ReadHead(name.c_str(), kPictureHead, head, &whole) || head.empty()) {
        return false;
    }
    if (registry == nullptr) {
        bytes = 0; // nothing decodes here
        return true;
    }
    // The whole file is held while its decode is asked, as the game's memory: the notice counts
    // when the game is at its limit already.
    hvn::LedgerCharge held;
    const auto readWhole = [&](std::vector<std::uint8_t>& file) {
        held = hvn::LedgerCharge::Try(static_cast<std::int64_t>(whole));
        return held.ok() && QD_ARCHIVE::ReadHead(name.c_str(), kMostWholePicture, file);
    };
    return CountPicture(*registry, name, head, static_cast<std::int64_t>(whole), readWhole, bytes);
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

bool ZT_PictureNeed(const hvn::IHalvernImageFormat& pictures, const std::string& name,
                    std::span<const std::uint8_t> file, std::int64_t& bytes) {
    std::vector<std::uint8_t> head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), kPictureHead)));
    const auto readWhole = [&](std::vector<std::uint8_t>& whole) {
        whole.assign(file.begin(), file.end());
        return true;
    };
    return CountPicture(pictures, name, head, static_cast<std::int64_t>(file.size()), readWhole, bytes);
}

ZT_GAME_NEED ZT_WholeGameNeed(const QD_PROJECT& project, std::int64_t fixedBytes,
                              const hvn::IHalvernImageFormat* pictures) {
    ZT_GAME_NEED need{fixedBytes, true};
    std::set<std::string> counted;
    // The pictures in the order they are made: pixels, and their file's bytes.
    std::vector<std::pair<std::int64_t, std::int64_t>> made;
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
                if (!sound && bytes > 0) {
                    made.emplace_back(bytes, std::max(QD_ARCHIVE::GetFileSize(name.c_str()), 0));
                }
            } else {
                need.complete = false;
            }
        }
    }
    // While a picture is made, its pixels are held beside its texture, its file beside the
    // codec's copy of it, and the files of the pictures after it (each goes once its picture is
    // made) in place of their textures to come. What a decode ahead holds of those is let go
    // before a picture in its turn is refused, so it is no part of a peak that refuses nothing.
    // The most of that over the pictures, past the textures, bounds the peak.
    std::int64_t filesPastTextures = 0; // of the pictures after this one
    for (auto picture = made.rbegin(); picture != made.rend(); ++picture) {
        const auto [pixels, file] = *picture;
        need.peak = std::max(need.peak, pixels + 2 * file + std::max<std::int64_t>(filesPastTextures, 0));
        filesPastTextures += file - pixels;
    }
    need.bytes += need.peak;
    return need;
}
