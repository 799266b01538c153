#pragma once
// ZT_CAPTURE_IMAGES: the saved screen captures that capture characters show ("capture/cap" + the
// number in three digits + ".png"), one image per capture number and file version shared by every
// object that shows it. A capture written again since (a newer file) is loaded afresh for the
// objects made after it; those made before keep the image they have.
//
// Draw-side memory: the images held at once are bounded in count and pixels, whatever the game
// asks; past the bound an object shows no capture. The game step never depends on these images,
// so a file that appears within a step may be seen from the next one only.
// Application thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QD/qd_screen_size.hpp"

class QD_TEXTURE;

class ZT_CAPTURE_IMAGES {
public:
    // Images held at once (in use or kept for the next object) and their pixels: two captures of
    // the largest screen, 4096 x 2304 (72 MiB), or about sixty of 640 x 480.
    static constexpr std::size_t kMaxImages = 64;
    static constexpr std::int64_t kMaxPixels = QD_MAX_SCREEN_PIXELS * 2;
    // Refused capture files remembered, so that one is not decoded again until it changes or room
    // is made: a script may ask for it every step.
    static constexpr std::size_t kMaxRefused = 128;
    // Capture numbers found without a file in a step, remembered until the step ends: a script
    // may ask for one at every cell, and a capture the game asks for is written after its step.
    static constexpr std::size_t kMaxAbsent = 1024;

    // Decodes capture `number` (QD_TEXTURE::LoadCapture unless a test gives another).
    using LOADER = std::function<std::shared_ptr<QD_TEXTURE>(std::int32_t number)>;
    ZT_CAPTURE_IMAGES();
    explicit ZT_CAPTURE_IMAGES(LOADER load) : m_load(std::move(load)) {}

    // The image of capture `number` as its file is now; null when there is no such file, it does
    // not decode, or holding it would pass the bounds (logged once). A file refused before is
    // decoded again only when it has changed, or when its remembered size now fits.
    std::shared_ptr<const QD_TEXTURE> Get(std::int32_t number);
    // A new step: the numbers found without a file are looked for again.
    void BeginStep() noexcept { m_absent.clear(); }
    // Capture files looked for on the disk, over the images' life.
    std::int64_t Probes() const noexcept { return m_probes; }
    // Pixels of the images held.
    std::int64_t Pixels() const noexcept {
        std::int64_t sum = 0;
        for (const ENTRY& e : m_entries) {
            sum += e.pixels;
        }
        return sum;
    }

private:
    struct VERSION {
        std::int64_t writeTime = 0;
        std::uint64_t size = 0;
        bool operator==(const VERSION&) const = default;
    };
    struct ENTRY {
        std::int32_t number = 0;
        VERSION version;
        std::int64_t pixels = 0;
        std::shared_ptr<QD_TEXTURE> image;
    };

    // Drops the images only this list holds, stale versions first, then the oldest, until one of
    // `pixels` more fits; false when it cannot.
    bool MakeRoom(std::int64_t pixels);

    struct REFUSED {
        std::int32_t number = 0;
        VERSION version;
        std::int64_t pixels = 0; // 0: the file does not decode
    };
    void Refuse(std::int32_t number, const VERSION& version, std::int64_t pixels);

    LOADER m_load;
    std::vector<ENTRY> m_entries; // oldest first
    std::vector<REFUSED> m_refused; // oldest first, one per number
    std::vector<std::int32_t> m_absent; // sorted: the numbers without a file this step
    std::int64_t m_probes = 0;
    bool m_warned = false;
};
