#pragma once
// ZT_CAPTURE_IMAGES: the saved screen captures that capture characters show ("capture/cap" + the
// number in three digits + ".png"), one image per capture number and file version shared by every
// object that shows it. A capture written again since (a newer file) is loaded afresh for the
// objects made after it; those made before keep the image they have.
//
// Draw-side memory: the pictures are charged to the process's memory ledger by the image store
// that decodes them (QD_IMAGE_STORE::Load), which hands back an empty picture, and names the file,
// when the ledger refuses it; the images held are bounded in count. Past either an object shows no
// capture. The game step never depends on these images, so a file that appears within a step may
// be seen from the next one only.
// Application thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QD_TEXTURE;

class ZT_CAPTURE_IMAGES {
public:
    // Images held at once, in use or kept for the next object: a bound on this list's book-keeping
    // (each look-up walks it), the pictures' memory being the ledger's.
    static constexpr std::size_t kMaxImages = 64;
    // Refused capture files remembered, so that one is not decoded again until it changes or the
    // ledger has the room it asked for: a script may ask for it every step.
    static constexpr std::size_t kMaxRefused = 128;
    // Capture numbers found without a file in a step, remembered until the step ends: a script
    // may ask for one at every cell, and a capture the game asks for is written after its step.
    static constexpr std::size_t kMaxAbsent = 1024;

    // Decodes capture `number` (QD_TEXTURE::LoadCapture unless a test gives another).
    using LOADER = std::function<std::shared_ptr<QD_TEXTURE>(std::int32_t number)>;
    ZT_CAPTURE_IMAGES();
    explicit ZT_CAPTURE_IMAGES(LOADER load) : m_load(std::move(load)) {}

    // The image of capture `number` as its file is now; null when there is no such file, it does
    // not decode, the ledger refuses it, or kMaxImages are in use (logged once). Images kept only
    // for the next object are let go to make room. A file refused before is decoded again only
    // when it has changed, or when the ledger has the room it asked for.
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

    // Drops the stale images only this list holds, then the oldest such until one more may be
    // held; false when kMaxImages are in use.
    bool MakeRoomForOne();
    // Drops every image only this list holds: the ledger needs their memory.
    void DropUnused();
    // Held by this list alone.
    static bool Unused(const ENTRY& entry) noexcept;
    // Decodes capture `number`; `asked` the bytes the ledger refused it (0 when it did not).
    std::shared_ptr<QD_TEXTURE> Load(std::int32_t number, std::int64_t& asked);

    struct REFUSED {
        std::int32_t number = 0;
        VERSION version;
        std::int64_t bytes = 0; // what the ledger refused; 0: the file does not decode
    };
    void Refuse(std::int32_t number, const VERSION& version, std::int64_t bytes);

    LOADER m_load;
    std::vector<ENTRY> m_entries; // oldest first
    std::vector<REFUSED> m_refused; // oldest first, one per number
    std::vector<std::int32_t> m_absent; // sorted: the numbers without a file this step
    std::int64_t m_probes = 0;
    bool m_warned = false;
};
