#include "QD/runtime/zt_capture_images.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_game_arith.hpp"
#include "QD/qd_texture.hpp"
#include "framework/core/base/memory_ledger.hpp"

ZT_CAPTURE_IMAGES::ZT_CAPTURE_IMAGES()
    : m_load([](std::int32_t number) {
          auto image = std::make_shared<QD_TEXTURE>();
          image->LoadCapture(number);
          return image;
      }) {}

void ZT_CAPTURE_IMAGES::Refuse(std::int32_t number, const VERSION& version, std::int64_t bytes) {
    std::erase_if(m_refused, [number](const REFUSED& refused) { return refused.number == number; });
    if (m_refused.size() >= kMaxRefused) {
        m_refused.erase(m_refused.begin());
    }
    m_refused.push_back({number, version, bytes});
}

std::shared_ptr<QD_TEXTURE> ZT_CAPTURE_IMAGES::Load(std::int32_t number, std::int64_t& asked) {
    // The store hands back an empty picture for one the ledger refuses, counting what it asked
    // for. A refusal on another thread at the same time makes the figure larger, and the file waits
    // for more room than it needs.
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const std::int64_t refusedBefore = ledger.refusedBytes();
    std::shared_ptr<QD_TEXTURE> image = m_load(number);
    asked = ledger.refusedBytes() - refusedBefore;
    return image;
}

std::shared_ptr<const QD_TEXTURE> ZT_CAPTURE_IMAGES::Get(std::int32_t number) {
    const auto absent = std::lower_bound(m_absent.begin(), m_absent.end(), number);
    if (absent != m_absent.end() && *absent == number) {
        return nullptr;
    }
    const std::filesystem::path path = QD_TEXTURE::CapturePath(number);
    std::error_code error;
    ++m_probes;
    const auto writeTime = std::filesystem::last_write_time(path, error);
    if (error) {
        // Past the bound the step's other missing numbers are looked for at each request.
        if (m_absent.size() < kMaxAbsent) {
            m_absent.insert(absent, number);
        }
        return nullptr;
    }
    const std::uint64_t size = std::filesystem::file_size(path, error);
    if (error) {
        return nullptr;
    }
    const VERSION version{writeTime.time_since_epoch().count(), size};
    for (const ENTRY& entry : m_entries) {
        if (entry.number == number && entry.version == version) {
            return entry.image;
        }
    }
    const hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    for (auto it = m_refused.begin(); it != m_refused.end(); ++it) {
        if (it->number == number && it->version == version) {
            // The same file: decoded again only once the ledger has what it asked for.
            if (it->bytes <= 0) {
                return nullptr;
            }
            if (ledger.room() < it->bytes) {
                DropUnused();
            }
            if (ledger.room() < it->bytes) {
                return nullptr;
            }
            m_refused.erase(it);
            break;
        }
    }
    if (!MakeRoomForOne()) {
        if (!m_warned) {
            m_warned = true;
            QD_LogArchive(hvn::LogKind::Warning, "A screen capture is not shown: the capture images in use are at their "
                                                 "bound of " + std::to_string(kMaxImages));
        }
        return nullptr;
    }
    std::int64_t asked = 0;
    std::shared_ptr<QD_TEXTURE> image = Load(number, asked);
    const auto pixelsOf = [](const std::shared_ptr<QD_TEXTURE>& t) {
        return t != nullptr ? std::int64_t{QD_FloatToInt(t->SIZEX)} * QD_FloatToInt(t->SIZEY) : 0;
    };
    if (pixelsOf(image) <= 0 && asked > 0 && std::any_of(m_entries.begin(), m_entries.end(), Unused)) {
        // What is kept for later gives way to what is asked for now.
        DropUnused();
        image = Load(number, asked);
    }
    const std::int64_t pixels = pixelsOf(image);
    if (pixels <= 0) {
        Refuse(number, version, asked);
        return nullptr;
    }
    // A newer file makes the older image of that number stale: kept only while objects show it.
    for (ENTRY& entry : m_entries) {
        if (entry.number == number) {
            entry.version = {};
        }
    }
    m_entries.push_back({number, version, pixels, image});
    return image;
}

bool ZT_CAPTURE_IMAGES::Unused(const ENTRY& entry) noexcept { return entry.image.use_count() == 1; }

bool ZT_CAPTURE_IMAGES::MakeRoomForOne() {
    std::erase_if(m_entries, [](const ENTRY& entry) { return Unused(entry) && entry.version == VERSION{}; });
    for (auto it = m_entries.begin(); it != m_entries.end() && m_entries.size() >= kMaxImages;) {
        it = Unused(*it) ? m_entries.erase(it) : it + 1;
    }
    return m_entries.size() < kMaxImages;
}

void ZT_CAPTURE_IMAGES::DropUnused() { std::erase_if(m_entries, Unused); }
