#include "QD/runtime/zt_capture_images.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_texture.hpp"

ZT_CAPTURE_IMAGES::ZT_CAPTURE_IMAGES()
    : m_load([](std::int32_t number) {
          auto image = std::make_shared<QD_TEXTURE>();
          image->LoadCapture(number);
          return image;
      }) {}

void ZT_CAPTURE_IMAGES::Refuse(std::int32_t number, const VERSION& version, std::int64_t pixels) {
    std::erase_if(m_refused, [number](const REFUSED& refused) { return refused.number == number; });
    if (m_refused.size() >= kMaxRefused) {
        m_refused.erase(m_refused.begin());
    }
    m_refused.push_back({number, version, pixels});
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
    for (auto it = m_refused.begin(); it != m_refused.end(); ++it) {
        if (it->number == number && it->version == version) {
            // The same file: its size is known, so it is decoded only once there is room.
            if (it->pixels <= 0 || !MakeRoom(it->pixels)) {
                return nullptr;
            }
            m_refused.erase(it);
            break;
        }
    }
    std::shared_ptr<QD_TEXTURE> image = m_load(number);
    const std::int64_t pixels =
        image != nullptr ? static_cast<std::int64_t>(image->SIZEX) * static_cast<std::int64_t>(image->SIZEY) : 0;
    if (pixels <= 0) {
        Refuse(number, version, 0);
        return nullptr;
    }
    // A newer file makes the older image of that number stale: kept only while objects show it.
    for (ENTRY& entry : m_entries) {
        if (entry.number == number) {
            entry.version = {};
        }
    }
    if (!MakeRoom(pixels)) {
        Refuse(number, version, pixels);
        if (!m_warned) {
            m_warned = true;
            QD_LogArchive(hvn::LogKind::Warning, "A screen capture is not shown: the capture images held are at their limit");
        }
        return nullptr;
    }
    m_entries.push_back({number, version, pixels, image});
    return image;
}

bool ZT_CAPTURE_IMAGES::MakeRoom(std::int64_t pixels) {
    const auto unused = [](const ENTRY& entry) { return entry.image.use_count() == 1; };
    std::erase_if(m_entries, [&](const ENTRY& entry) { return unused(entry) && entry.version == VERSION{}; });
    const auto held = [&] {
        std::int64_t sum = 0;
        for (const ENTRY& entry : m_entries) {
            sum += entry.pixels;
        }
        return sum;
    };
    std::int64_t total = held();
    for (auto it = m_entries.begin(); it != m_entries.end() && (total + pixels > kMaxPixels || m_entries.size() >= kMaxImages);) {
        if (unused(*it)) {
            total -= it->pixels;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return total + pixels <= kMaxPixels && m_entries.size() < kMaxImages;
}
